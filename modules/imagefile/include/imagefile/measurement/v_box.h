#pragma once
// CVBox: a visual marker on a rectangle with inclusive corners.

#include <cstdint>
#include <memory>

#include <imagefile/measurement/visual_marker.h>
#include <imagefile/vexo_rect.h>

class CVBox : public CVisualMarker {
public:
    // Inactive, id 0, no folder, an empty frame and an empty box at (0, 0).
    CVBox();
    // A box of the kind folder kindFolder (may be null) from an empty box at (0, 0) through SetPos: left x,
    // top y, right x + width - 1, bottom y + height - 1 when all fit; a refused value keeps its zero.
    CVBox(VEXO::CServerResource* kindFolder, CSystemImageContainer* container, SYSIMG_PART_NAME_T part,
          SYSIMG_TYPE_T imageType, unsigned id, unsigned short x, unsigned short y, unsigned short width,
          unsigned short height, const VEXO::CVexoRect& frame);
    ~CVBox() override;
    CVBox(const CVBox&) = delete;
    CVBox& operator=(const CVBox&) = delete;

    // In this order, each skipped when kKeep or unchanged: x moves the box (width kept), refused when
    // x + width passes the frame's right; y alike with the height and the frame's bottom; width resizes
    // from the left, refused when 0 or when left + width passes the frame's right; height alike. Answers the
    // first refusal (the values that fit are still stored), else 0 when anything changed, else ERR_NO_CHANGE.
    VEXO::RESULT SetPos(unsigned x, unsigned y, unsigned width, unsigned height);
    // Left, top, width and height.
    void GetPos(unsigned short& x, unsigned short& y, unsigned short& width, unsigned short& height) const;
    const VEXO::CVexoRect& GetBox() const { return mBox; }

    // CMarkerBase slots. CopyContent takes other only when it is a box.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    // left dx + trunc(left * factor), top dy + trunc(top * factor), width trunc(width * factor), height
    // trunc(height * factor); ERR_OUT_OF_RANGE (nothing changes) when that box fails the checks of SetPos.
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;

private:
    // One axis of SetPos. MoveAxis: value becomes low, the extent kept, when value + extent stays within
    // limit. SizeAxis: size becomes the extent from low when it is above 0 and low + size stays within limit.
    // Skipped for kKeep and for the current value.
    static void MoveAxis(unsigned value, std::int32_t& low, std::int32_t& high, double limit,
                         VEXO::RESULT& answer);
    static void SizeAxis(unsigned size, std::int32_t low, std::int32_t& high, double limit,
                         VEXO::RESULT& answer);
    // True when a box at left, top of that size passes the checks of SetPos.
    bool FitsBox(double left, double top, double width, double height) const;

    VEXO::CVexoRect mBox;
};
