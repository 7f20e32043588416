#include <imagefile/measurement/m_spot.h>

#include <cmath>
#include <limits>

#include <imagefile/measurement/local_obj_par.h>
#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>

#include "m_held_nodes.h"
#include "m_mirror.h"
#include "m_shape_nodes.h"

using VEXO::CResourceValue;
using VEXO::CVexoRect;
using VEXO::RESULT;

namespace {

const char* const kDefNodeNames[] = {"active",      "rawActive",     "emissivity",   "objectDistance",
                                     "ambTemp",     "parMask",       "calcMask",     "label",
                                     "isReference", "referenceType", "referenceTemp"};

bool FitsInt16(double v) {
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

CMSpot::CMSpot() {
    InitFunc(MFUNC_SPOT, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 0);
}

CMSpot::CMSpot(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               IMeasureRecord* record, unsigned id, int x, int y, const CBasicImageData* image) {
    VEXO::CServerResource* node = parent;
    InitFunc(MFUNC_SPOT, &node, container, imageType, record, id);
    mX = mDefaultX = static_cast<std::int16_t>(x);
    mY = mDefaultY = static_cast<std::int16_t>(y);
    SetDefault(image);
    if (node != nullptr) {
        const MFuncNodeRef ref{MFUNC_SPOT, id, record, container, imageType};
        const CVexoRect valid = ValidArea(image);
        AddMSpotCoordNodes(node, ref, valid);
        AddMFuncDefNodes(node, ref, kDefNodeNames, std::size(kDefNodeNames));
        if (!IsEmbedded()) {
            AddMFuncControlNodes(node, ref);
            AddNodes(node);
            AddMFuncRectNodes(node, ref);
        }
    } else if (GetNode() != nullptr) {
        BindNodes(GetNode());
    }
}

CMSpot::~CMSpot() {
    CloseNodes();
}

void CMSpot::AddNodes(VEXO::CServerResource* node) {
    mNodes[kValueValid] = AddResultNode(node, new CResMFuncUnicodeFilter(kResultNames[kValueValid]));
    mNodes[kValueT] =
        AddResultNode(node, new CResMFuncTempResult(kResultNames[kValueT], GetContainer(), GetImageType()));
    mNodes[kValueS] = AddResultNode(node, new CResMFuncIntFilter(kResultNames[kValueS]));
    mNodes[kRawValid] = AddResultNode(node, new CResMFuncUnicodeFilter(kResultNames[kRawValid]));
    mNodes[kRawS] = AddResultNode(node, new CResMFuncIntFilter(kResultNames[kRawS]));
}

void CMSpot::BindNodes(VEXO::CResource* node) {
    BindHeldNodes(node, kResultNames, mNodes);
}

void CMSpot::CloseNodes() {
    CloseHeldNodes(mNodes);
}

VEXO::RESULT CMSpot::Place(int x, int y, const CVexoRect& rect) {
    if (!rect.Contains(x, y)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (x == mX && y == mY) {
        return VEXO::ERR_NO_CHANGE;
    }
    mX = static_cast<std::int16_t>(x);
    mY = static_cast<std::int16_t>(y);
    return VEXO::RES_OK;
}

VEXO::RESULT CMSpot::SetPos(int x, int y) {
    return Place(x == kKeep ? mX : x, y == kKeep ? mY : y, FrameRect());
}

VEXO::RESULT CMSpot::GetPos(int& x, int& y) const {
    x = mX;
    y = mY;
    return VEXO::RES_OK;
}

VEXO::RESULT CMSpot::SetRotate(int angle) {
    // The record turns its frame after its functions: the spot lands in the turned frame.
    const CVexoRect frame = FrameRect();
    CVexoRect turned;
    turned.Set(frame.top, frame.left, frame.top + frame.Height() - 1, frame.left + frame.Width() - 1);
    int x = 0;
    int y = 0;
    if (angle == 90) {
        x = static_cast<std::int16_t>(frame.bottom - mY);
        y = mX;
    } else if (angle == -90) {
        x = mY;
        y = static_cast<std::int16_t>(frame.right - mX);
    } else {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT placed = Place(x, y, turned);
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

VEXO::RESULT CMSpot::SetFlip(int flip) {
    if (flip < 1 || flip > 3) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const CVexoRect frame = FrameRect();
    const int x = (flip & 1) != 0 ? static_cast<std::int16_t>(frame.right - mX) : mX;
    const int y = (flip & 2) != 0 ? static_cast<std::int16_t>(frame.bottom - mY) : mY;
    const RESULT placed = Place(x, y, frame);
    return placed == VEXO::ERR_NO_CHANGE ? VEXO::RES_OK : placed;
}

VEXO::RESULT CMSpot::SetCrop(const CVexoRect& crop) {
    if (!crop.Contains(mX, mY)) {
        return VEXO::ERR_BAD_OFFSET;
    }
    const RESULT placed = Place(mX - crop.left, mY - crop.top, CVexoRect(crop.Width(), crop.Height()));
    return placed == VEXO::ERR_OUT_OF_RANGE ? VEXO::ERR_BAD_OFFSET : VEXO::RES_OK;
}

VEXO::RESULT CMSpot::SetRescaleFactor(double factor, int dx, int dy) {
    const double x = std::trunc(mX * factor + dx);
    const double y = std::trunc(mY * factor + dy);
    if (!FitsInt16(x) || !FitsInt16(y) || x < 0 || y < 0) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mX = static_cast<std::int16_t>(x);
    mY = static_cast<std::int16_t>(y);
    return VEXO::RES_OK;
}

int CMSpot::PreCalc(CBasicImageData* image, VEXO::CMeasureConv* /*conv*/, const unsigned short* pixels,
                    const CMarkerBaseList* /*functions*/) {
    mRaw = 0;
    mRawValid = false;
    // Only pixels of the valid area that the pixel array really holds are read.
    const CVexoRect readable = ReadableRect(image);
    mInImage = pixels != nullptr && readable.Contains(mX, mY);
    SetGeometryValid(mInImage);
    if (mInImage) {
        const CVexoRect frame = FrameRect();
        mPixel = pixels[GetPixelOffset(static_cast<std::uint16_t>(mX - frame.left),
                                       static_cast<std::uint16_t>(mY - frame.top),
                                       static_cast<std::uint32_t>(frame.Width()))];
    }
    return 2;
}

VEXO::RESULT CMSpot::FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) {
    if (!mInImage) {
        mState = MFR_STATE_OUTSIDE;
        return VEXO::RES_OK;
    }
    mSignal = mPixel;
    if (conv != nullptr) {
        const CLocalObjParScope local(conv, GetLocalParams());
        int clip = 0;
        const double power = conv->ClipPow(conv->ImgToPow(mPixel), &clip);
        mTemp = conv->ObjSigToTemp(conv->PowToObjSig(power));
        mState = ConvMCVvalState(clip);
    } else {
        mState = MFR_STATE_UNDEF;
    }
    return CMeasureFunc::FinalCalc(conv, functions);
}

MFR_RES_STATE_T CMSpot::ValueState(double& kelvin) const {
    if (!IsReference()) {
        const IMeasureRecord* record = FindRecord();
        const double delta = record != nullptr ? static_cast<double>(record->GetReferenceTempDelta()) : 0.0;
        if (delta != 0.0) {
            kelvin += delta;
            return MFR_STATE_DELTA;
        }
    }
    const MFR_RES_STATE_T override = GetMFROverride();
    if (override != MFR_STATE_UNDEF &&
        (mState == MFR_STATE_VALID ||
         (override == MFR_STATE_APPROX && (mState == MFR_STATE_OVER || mState == MFR_STATE_UNDER)))) {
        return override;
    }
    return mState;
}

MFR_RES_STATE_T CMSpot::GetResult(MFRidEnum id, double& value, bool kelvin) const {
    if (id == MFR_VALUE && (GetCalcMask() & (1u << MFR_VALUE)) != 0) {
        if (!kelvin) {
            value = mSignal;
            const MFR_RES_STATE_T override = GetMFROverride();
            return override != MFR_STATE_UNDEF && mState == MFR_STATE_VALID ? override : mState;
        }
        double t = static_cast<double>(mTemp);
        const MFR_RES_STATE_T state = ValueState(t);
        value = t;
        return state;
    }
    if (id == MFR_RAW && !kelvin && (GetCalcMask() & (1u << MFR_RAW)) != 0 && mRawValid) {
        value = mRaw;
        return GetMFROverride() != MFR_STATE_UNDEF ? GetMFROverride() : MFR_STATE_VALID;
    }
    return MFR_STATE_UNDEF;
}

MFR_RES_STATE_T CMSpot::GetResult(MFRidEnum id, VEXO::CTemperature& value) const {
    if (id != MFR_VALUE || (GetCalcMask() & (1u << MFR_VALUE)) == 0) {
        return MFR_STATE_UNDEF;
    }
    double t = static_cast<double>(mTemp);
    const MFR_RES_STATE_T state = ValueState(t);
    value = t;
    return state;
}

VEXO::RESULT CMSpot::CommitResult(bool notify) {
    WriteResult(mNodes[kValueS], CResourceValue(static_cast<int>(mSignal)), notify);
    VEXO::CTemperature temp(0.0);
    const MFR_RES_STATE_T state = GetResult(MFR_VALUE, temp);
    if (mNodes[kValueValid] != nullptr) {
        mNodes[kValueValid]->Set(CResourceValue(GetStatusWChar(state)));
    }
    WriteResult(mNodes[kValueT], CResourceValue(static_cast<double>(temp), CResourceValue::HINT_KELVIN),
                notify);
    double raw = mRaw;
    const MFR_RES_STATE_T rawState = GetResult(MFR_RAW, raw, false);
    WriteResult(mNodes[kRawValid], CResourceValue(GetStatusWChar(rawState)), notify);
    WriteResult(mNodes[kRawS], CResourceValue(static_cast<int>(raw)), notify);
    return VEXO::RES_OK;
}

VEXO::RESULT CMSpot::CommitInactive() {
    if (mNodes[kValueValid] != nullptr) {
        SetQuietly(mNodes[kValueValid], CResourceValue(GetStatusWChar(MFR_STATE_UNDEF)));
    }
    return VEXO::RES_OK;
}

VEXO::RESULT CMSpot::GetMinCalcRect(CVexoRect& rect) const {
    rect.Set(mX, mY, mX, mY);
    return VEXO::RES_OK;
}

VEXO::RESULT CMSpot::SetDefault(const CBasicImageData* image) {
    CMeasureFunc::SetDefault(image);
    mX = mDefaultX;
    mY = mDefaultY;
    CMeasureFunc::SetCalcMask(kDefaultCalcMask);
    SetPrioFunc(MFR_VALUE);
    mSignal = 0;
    mTemp = VEXO::CTemperature(0.0);
    mState = MFR_STATE_UNDEF;
    mRaw = 0;
    mRawValid = false;
    return VEXO::RES_OK;
}

VEXO::RESULT CMSpot::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (OpenMirror(*this, prefix, mirror)) {
        static constexpr const char* kNames[] = {"x", "y"};
        int xy[] = {mX, mY};
        ReadIntChildren(mirror.get(), kNames, xy);
        // A file's position goes through the same checks as SetPos: outside the frame keeps the old one.
        SetPos(xy[0], xy[1]);
    }
    return CMeasureFunc::SyncContent(prefix);
}

VEXO::RESULT CMSpot::SysimgTypeChanged() {
    return RebindHeldNodes(*this, kResultNames, mNodes);
}

void CMSpot::PassResources(const CMeasureFunc* other) {
    CMeasureFunc::PassResources(other);
    if (const auto* spot = dynamic_cast<const CMSpot*>(other); spot != nullptr) {
        PassHeldNodes(mNodes, spot->mNodes);
    }
}

void CMSpot::CopyContent(const CMarkerBase* other) {
    const auto& spot = dynamic_cast<const CMSpot&>(*other);
    CopyFunc(spot);
    mX = spot.mX;
    mY = spot.mY;
    mSignal = spot.mSignal;
    mTemp = spot.mTemp;
    mState = spot.mState;
    mRaw = spot.mRaw;
    mRawValid = spot.mRawValid;
    mPixel = spot.mPixel;
    mInImage = spot.mInImage;
    for (int i = 0; i < kResultNodes; ++i) {
        mNodes[i] = spot.mNodes[i];
    }
}

std::unique_ptr<CMarkerBase> CMSpot::AllocCopy() const {
    return CopyOfMarker(*this);
}
