#include <imagefile/measurement/v_arrow.h>

#include <imagefile/system_image/visual_marker_instr.h>

CVArrow::CVArrow() = default;

CVArrow::CVArrow(VEXO::CServerResource* kindFolder, CSystemImageContainer* container, SYSIMG_PART_NAME_T part,
                 SYSIMG_TYPE_T imageType, unsigned id, unsigned short x1, unsigned short y1,
                 unsigned short x2, unsigned short y2, bool end1, bool end2, const VEXO::CVexoRect& frame) {
    VEXO::CServerResource* folder = kindFolder;
    InitFunc(VMARKER_ARROW, &folder, container, part, imageType, id, frame);
    SetPos(x1, y1, x2, y2, end1, end2);
    AddVMarkerLeaves(folder, VMARKER_ARROW, id, container, part, imageType, frame);
}

CVArrow::~CVArrow() = default;

VEXO::RESULT CVArrow::SetPos(unsigned x1, unsigned y1, unsigned x2, unsigned y2, unsigned end1,
                             unsigned end2) {
    VEXO::RESULT answer = VEXO::ERR_NO_CHANGE;
    PlaceCoord(x1, mX1, XLimit(), answer);
    PlaceCoord(y1, mY1, YLimit(), answer);
    PlaceCoord(x2, mX2, XLimit(), answer);
    PlaceCoord(y2, mY2, YLimit(), answer);
    if (end1 != kKeep) {
        mEnd1 = end1 != 0;
    }
    if (end2 != kKeep) {
        mEnd2 = end2 != 0;
    }
    return answer;
}

void CVArrow::GetPos(unsigned short& x1, unsigned short& y1, unsigned short& x2, unsigned short& y2,
                     bool& end1, bool& end2) const {
    x1 = mX1;
    y1 = mY1;
    x2 = mX2;
    y2 = mY2;
    end1 = mEnd1;
    end2 = mEnd2;
}

void CVArrow::CopyContent(const CMarkerBase* other) {
    const auto* arrow = dynamic_cast<const CVArrow*>(other);
    if (arrow == nullptr || arrow == this) {
        return;
    }
    CopyVisual(*arrow);
    mX1 = arrow->mX1;
    mY1 = arrow->mY1;
    mX2 = arrow->mX2;
    mY2 = arrow->mY2;
    mEnd1 = arrow->mEnd1;
    mEnd2 = arrow->mEnd2;
}

std::unique_ptr<CMarkerBase> CVArrow::AllocCopy() const {
    return CopyOf(*this);
}

VEXO::RESULT CVArrow::SetRescaleFactor(double factor, int dx, int dy) {
    const double x1 = ScaleCoord(mX1, factor, dx);
    const double y1 = ScaleCoord(mY1, factor, dy);
    const double x2 = ScaleCoord(mX2, factor, dx);
    const double y2 = ScaleCoord(mY2, factor, dy);
    if (!Fits(x1, XLimit()) || !Fits(y1, YLimit()) || !Fits(x2, XLimit()) || !Fits(y2, YLimit())) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mX1 = static_cast<std::uint16_t>(x1);
    mY1 = static_cast<std::uint16_t>(y1);
    mX2 = static_cast<std::uint16_t>(x2);
    mY2 = static_cast<std::uint16_t>(y2);
    return VEXO::RES_OK;
}
