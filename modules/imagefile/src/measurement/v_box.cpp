#include <imagefile/measurement/v_box.h>

#include <algorithm>
#include <cmath>

#include <imagefile/system_image/visual_marker_instr.h>

CVBox::CVBox() = default;

CVBox::CVBox(VEXO::CServerResource* kindFolder, CSystemImageContainer* container, SYSIMG_PART_NAME_T part,
             SYSIMG_TYPE_T imageType, unsigned id, unsigned short x, unsigned short y, unsigned short width,
             unsigned short height, const VEXO::CVexoRect& frame) {
    VEXO::CServerResource* folder = kindFolder;
    InitFunc(VMARKER_BOX, &folder, container, part, imageType, id, frame);
    SetPos(x, y, width, height);
    AddVMarkerLeaves(folder, VMARKER_BOX, id, container, part, imageType, frame);
}

CVBox::~CVBox() = default;

namespace {

// The extent of one axis of a box; an empty box has none, its far side one short of its near side.
int Extent(int low, int high) {
    return std::max(high - low + 1, 0);
}

}  // namespace

void CVBox::MoveAxis(unsigned value, std::int32_t& low, std::int32_t& high, double limit,
                     VEXO::RESULT& answer) {
    if (value == kKeep || value == static_cast<unsigned>(low)) {
        return;
    }
    const int extent = Extent(low, high);
    const bool fits = Fits(static_cast<double>(value) + extent, limit);
    if (fits) {
        low = static_cast<int>(value);
        high = low + extent - 1;
    }
    NoteStep(answer, fits);
}

void CVBox::SizeAxis(unsigned size, std::int32_t low, std::int32_t& high, double limit,
                     VEXO::RESULT& answer) {
    if (size == kKeep || size == static_cast<unsigned>(Extent(low, high))) {
        return;
    }
    const bool fits = size > 0 && Fits(static_cast<double>(low) + size, limit);
    if (fits) {
        high = low + static_cast<int>(size) - 1;
    }
    NoteStep(answer, fits);
}

VEXO::RESULT CVBox::SetPos(unsigned x, unsigned y, unsigned width, unsigned height) {
    VEXO::RESULT answer = VEXO::ERR_NO_CHANGE;
    MoveAxis(x, mBox.left, mBox.right, XLimit(), answer);
    MoveAxis(y, mBox.top, mBox.bottom, YLimit(), answer);
    SizeAxis(width, mBox.left, mBox.right, XLimit(), answer);
    SizeAxis(height, mBox.top, mBox.bottom, YLimit(), answer);
    return answer;
}

void CVBox::GetPos(unsigned short& x, unsigned short& y, unsigned short& width,
                   unsigned short& height) const {
    x = static_cast<unsigned short>(mBox.left);
    y = static_cast<unsigned short>(mBox.top);
    width = static_cast<unsigned short>(Extent(mBox.left, mBox.right));
    height = static_cast<unsigned short>(Extent(mBox.top, mBox.bottom));
}

void CVBox::CopyContent(const CMarkerBase* other) {
    const auto* box = dynamic_cast<const CVBox*>(other);
    if (box == nullptr || box == this) {
        return;
    }
    CopyVisual(*box);
    mBox = box->mBox;
}

std::unique_ptr<CMarkerBase> CVBox::AllocCopy() const {
    return CopyOf(*this);
}

bool CVBox::FitsBox(double left, double top, double width, double height) const {
    return left >= 0.0 && top >= 0.0 && width >= 1.0 && height >= 1.0 && Fits(left + width, XLimit()) &&
           Fits(top + height, YLimit());
}

VEXO::RESULT CVBox::SetRescaleFactor(double factor, int dx, int dy) {
    const double left = dx + std::trunc(mBox.left * factor);
    const double top = dy + std::trunc(mBox.top * factor);
    const double width = std::trunc(Extent(mBox.left, mBox.right) * factor);
    const double height = std::trunc(Extent(mBox.top, mBox.bottom) * factor);
    if (!FitsBox(left, top, width, height)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mBox.Set(static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width) - 1,
             static_cast<int>(top + height) - 1);
    return VEXO::RES_OK;
}
