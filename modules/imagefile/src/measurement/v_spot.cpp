#include <imagefile/measurement/v_spot.h>

#include <imagefile/system_image/visual_marker_instr.h>

CVSpot::CVSpot() = default;

CVSpot::CVSpot(VEXO::CServerResource* kindFolder, CSystemImageContainer* container, SYSIMG_PART_NAME_T part,
               SYSIMG_TYPE_T imageType, unsigned id, unsigned short x, unsigned short y,
               const VEXO::CVexoRect& frame) {
    VEXO::CServerResource* folder = kindFolder;
    InitFunc(VMARKER_SPOT, &folder, container, part, imageType, id, frame);
    SetPos(x, y);
    AddVMarkerLeaves(folder, VMARKER_SPOT, id, container, part, imageType, frame);
}

CVSpot::~CVSpot() = default;

VEXO::RESULT CVSpot::SetPos(unsigned x, unsigned y) {
    VEXO::RESULT answer = VEXO::ERR_NO_CHANGE;
    PlaceCoord(x, mX, XLimit(), answer);
    PlaceCoord(y, mY, YLimit(), answer);
    return answer;
}

void CVSpot::GetPos(unsigned short& x, unsigned short& y) const {
    x = mX;
    y = mY;
}

void CVSpot::CopyContent(const CMarkerBase* other) {
    const auto* spot = dynamic_cast<const CVSpot*>(other);
    if (spot == nullptr || spot == this) {
        return;
    }
    CopyVisual(*spot);
    mX = spot->mX;
    mY = spot->mY;
}

std::unique_ptr<CMarkerBase> CVSpot::AllocCopy() const {
    return CopyOf(*this);
}

VEXO::RESULT CVSpot::SetRescaleFactor(double factor, int dx, int dy) {
    const double x = ScaleCoord(mX, factor, dx);
    const double y = ScaleCoord(mY, factor, dy);
    if (!Fits(x, XLimit()) || !Fits(y, YLimit())) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mX = static_cast<std::uint16_t>(x);
    mY = static_cast<std::uint16_t>(y);
    return VEXO::RES_OK;
}
