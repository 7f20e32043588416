#pragma once
// CVArrow: a visual marker between two end points, with a flag for each end.

#include <cstdint>
#include <memory>

#include <imagefile/measurement/visual_marker.h>

class CVArrow : public CVisualMarker {
public:
    // Inactive, id 0, no folder, an empty frame, both ends at (0, 0), both flags clear.
    CVArrow();
    // An arrow of the kind folder kindFolder (may be null); the points pass SetPos, so a coordinate outside
    // the frame stays 0.
    CVArrow(VEXO::CServerResource* kindFolder, CSystemImageContainer* container, SYSIMG_PART_NAME_T part,
            SYSIMG_TYPE_T imageType, unsigned id, unsigned short x1, unsigned short y1, unsigned short x2,
            unsigned short y2, bool end1, bool end2, const VEXO::CVexoRect& frame);
    ~CVArrow() override;
    CVArrow(const CVArrow&) = delete;
    CVArrow& operator=(const CVArrow&) = delete;

    // x1, y1, x2, y2 as CVSpot::SetPos handles its coordinates, with the same answer; then each end flag that
    // is not kKeep becomes (value != 0), which does not change the answer.
    VEXO::RESULT SetPos(unsigned x1, unsigned y1, unsigned x2, unsigned y2, unsigned end1, unsigned end2);
    void GetPos(unsigned short& x1, unsigned short& y1, unsigned short& x2, unsigned short& y2, bool& end1,
                bool& end2) const;

    // CMarkerBase slots. CopyContent takes other only when it is an arrow.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    // Both points as CVSpot rescales its point; ERR_OUT_OF_RANGE (nothing changes) when either fails.
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;

private:
    std::uint16_t mX1 = 0;
    std::uint16_t mY1 = 0;
    std::uint16_t mX2 = 0;
    std::uint16_t mY2 = 0;
    bool mEnd1 = false;
    bool mEnd2 = false;
};
