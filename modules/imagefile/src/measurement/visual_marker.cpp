#include <imagefile/measurement/visual_marker.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <vexo/server_resource.h>

#include "marker_node.h"

namespace {

constexpr double kMaxCoord = 0xFFFF;

}  // namespace

CVisualMarker::~CVisualMarker() {
    VEXO::CloseServerResource(mFolder);
}

VEXO::RESULT CVisualMarker::InitFunc(VMARKER_TYPE_T kind, VEXO::CServerResource** folder,
                                     CSystemImageContainer* /*container*/, SYSIMG_PART_NAME_T /*part*/,
                                     SYSIMG_TYPE_T /*imageType*/, unsigned id, const VEXO::CVexoRect& frame) {
    CMarkerBase::SetActive(false);
    VEXO::CloseServerResource(mFolder);
    SetNext(nullptr);
    SetIdentity(kind, id);
    mFrame = frame;
    // A ten-digit id keeps its first nine digits.
    SetIdLabel(kMaxIdLabel);
    mRed = mGreen = mBlue = 0;
    return BindMarkerNode(folder, id, mFolder);
}

VEXO::RESULT CVisualMarker::SetColor(unsigned red, unsigned green, unsigned blue) {
    const auto take = [](unsigned value, std::uint8_t& channel) {
        if (value != kKeep) {
            channel = static_cast<std::uint8_t>(value & 0xFFu);
        }
    };
    take(red, mRed);
    take(green, mGreen);
    take(blue, mBlue);
    return VEXO::RES_OK;
}

void CVisualMarker::GetColor(unsigned char& red, unsigned char& green, unsigned char& blue) const {
    red = mRed;
    green = mGreen;
    blue = mBlue;
}

void CVisualMarker::CopyVisual(const CVisualMarker& other) {
    if (&other == this) {
        return;
    }
    ShareMarkerNode(mFolder, other.mFolder);
    CopyMarker(other);
    mRed = other.mRed;
    mGreen = other.mGreen;
    mBlue = other.mBlue;
    mFrame = other.mFrame;
}

double CVisualMarker::XLimit() const {
    return std::min<double>(mFrame.right, kMaxCoord);
}

double CVisualMarker::YLimit() const {
    return std::min<double>(mFrame.bottom, kMaxCoord);
}

void CVisualMarker::NoteStep(VEXO::RESULT& answer, bool accepted) {
    if (answer != VEXO::ERR_OUT_OF_RANGE) {
        answer = accepted ? VEXO::RES_OK : VEXO::ERR_OUT_OF_RANGE;
    }
}

void CVisualMarker::PlaceCoord(unsigned value, std::uint16_t& field, double limit, VEXO::RESULT& answer) {
    if (value == kKeep || value == field) {
        return;
    }
    const bool fits = Fits(value, limit);
    if (fits) {
        field = static_cast<std::uint16_t>(value);
    }
    NoteStep(answer, fits);
}

double CVisualMarker::ScaleCoord(std::uint16_t value, double factor, int shift) {
    return std::trunc(value * factor + shift);
}
