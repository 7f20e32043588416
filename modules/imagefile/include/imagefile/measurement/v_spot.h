#pragma once
// CVSpot: a visual marker on one point.

#include <cstdint>
#include <memory>

#include <imagefile/measurement/visual_marker.h>

class CVSpot : public CVisualMarker {
public:
    // Inactive, id 0, no folder, an empty frame, at (0, 0).
    CVSpot();
    // A spot of the kind folder kindFolder (may be null); the position passes SetPos, so a coordinate
    // outside the frame stays 0.
    CVSpot(VEXO::CServerResource* kindFolder, CSystemImageContainer* container, SYSIMG_PART_NAME_T part,
           SYSIMG_TYPE_T imageType, unsigned id, unsigned short x, unsigned short y,
           const VEXO::CVexoRect& frame);
    ~CVSpot() override;
    CVSpot(const CVSpot&) = delete;
    CVSpot& operator=(const CVSpot&) = delete;

    // x then y, each skipped when kKeep or unchanged, refused above the frame's right (bottom). Answers the
    // first refusal (ERR_OUT_OF_RANGE; the other coordinate is still stored when it fits), else 0 when a
    // coordinate changed, else ERR_NO_CHANGE.
    VEXO::RESULT SetPos(unsigned x, unsigned y);
    void GetPos(unsigned short& x, unsigned short& y) const;

    // CMarkerBase slots. CopyContent takes other only when it is a spot.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    // (trunc(x * factor + dx), trunc(y * factor + dy)); ERR_OUT_OF_RANGE (nothing changes) when that point
    // fails the checks of SetPos. The frame stays.
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;

private:
    std::uint16_t mX = 0;
    std::uint16_t mY = 0;
};
