// The measurement data part: its functions, their lookup by type and id, the reference and the
// process-wide settings. Whole-image operations are in measure_data_transform.cpp, Init in
// measure_data_init.cpp, the grid in measure_data_grid.cpp.

#include <imagefile/measurement/measure_data.h>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_script.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/image_colorizer_source.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image.h>
#include <vexo/server_resource.h>

#include "../system_image/configured_count.h"

using VEXO::RESULT;

namespace {

// Record revision and data size by type.
constexpr std::uint16_t kFuncRev[CMeasureData::kTypeCount] = {
    0, 0x0100, 0x0100, 0x0100, 0x0100, 0x0200, 0x0103, 0x0100, 0x0100, 0x0100, 0, 0x0101, 0x0100, 0x0100};
constexpr std::uint16_t kDataSize[CMeasureData::kTypeCount] = {0, 4, 8, 12, 8, 4, 16, 4, 12, 8, 0, 32, 8, 8};

}  // namespace

// A free-form mask chunk is always one record of its own.
std::array<std::atomic<std::uint16_t>, CMeasureData::kTypeCount> CMeasureData::sNumFun{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
std::atomic<bool> CMeasureData::sUseEllipse{false};
std::atomic<std::uint16_t> CMeasureData::sDefCalcMask{0};
std::atomic<unsigned> CMeasureData::sAllowedIsoTypes{0};
std::atomic<bool> CMeasureData::sRunAddConfig{true};

CMeasureData::CMeasureData(bool measureSet) : mMeasureSet(measureSet) {
    mFramebuf.SetEmpty();
}

CMeasureData::~CMeasureData() {
    if (IsInitialized()) {
        Unload();
    }
}

RESULT CMeasureData::Unload() {
    CSystemImagePart::Unload();
    // Functions close their own nodes before the type nodes they live under are released.
    mFuncs.reset();
    mPushed.reset();
    for (VEXO::CServerResource*& node : mTypeNodes) {
        VEXO::CloseServerResource(node);
    }
    mTypeNodes.clear();
    mGridMask.clear();
    mGridMap.clear();
    mGridValid = false;
    return VEXO::RES_OK;
}

void CMeasureData::GetReferenceFunc(MFUNC_TYPE_T& type, unsigned& id) const {
    type = mRefType;
    id = mRefId;
}

RESULT CMeasureData::SetReferenceFunc(MFUNC_TYPE_T type, unsigned id) {
    mRefType = type;
    mRefId = id;
    return VEXO::RES_OK;
}

VEXO::CTemperature CMeasureData::GetReferenceTempDelta() const {
    return mRefType != MFUNC_NONE ? mRefDelta : VEXO::CTemperature(0.0);
}

RESULT CMeasureData::SetReferenceTempDelta(const VEXO::CTemperature& delta) {
    mRefDelta = delta;
    return VEXO::RES_OK;
}

RESULT CMeasureData::SetFramebufRect(const VEXO::CVexoRect& rect) {
    mFramebuf = rect;
    return VEXO::RES_OK;
}

void CMeasureData::TakeFramebufFromImage() {
    CSystemImage* image = GetSystemImage();
    const CBasicImageData* basic = image != nullptr ? image->GetBasicImageData() : nullptr;
    const GEOMETRIC_INFO_T* geometry = basic != nullptr ? basic->GetGeometricInfo() : nullptr;
    if (geometry == nullptr || geometry->imageWidth == 0 || geometry->imageHeight == 0) {
        mFramebuf.SetEmpty();
    } else {
        mFramebuf = VEXO::CVexoRect(geometry->imageWidth, geometry->imageHeight);
    }
}

std::span<const std::uint8_t> CMeasureData::GetGridMap() const {
    if (!mGridValid) {
        return {};
    }
    return mGridMap;
}

CMeasureFunc* CMeasureData::GetMFunc(MFUNC_TYPE_T type, unsigned id, bool& active) const {
    // The part made ids 1 to the type's count: nothing else is worth a walk.
    if (mFuncs == nullptr || type >= kTypeCount || id == 0 || id > GetMFuncCount(type)) {
        return nullptr;
    }
    return dynamic_cast<CMeasureFunc*>(mFuncs->GetMarker(type, id, active));
}

CMeasureFunc* CMeasureData::GetMFunc(MFUNC_TYPE_T type, unsigned id) const {
    bool active = false;
    return GetMFunc(type, id, active);
}

template <typename T>
T* CMeasureData::Find(MFUNC_TYPE_T type, unsigned id, bool& active) const {
    bool found = false;
    T* func = dynamic_cast<T*>(GetMFunc(type, id, found));
    if (func != nullptr) {
        active = found;
    }
    return func;
}

CMSpot* CMeasureData::GetMSpot(unsigned id, bool& active) const {
    return Find<CMSpot>(MFUNC_SPOT, id, active);
}
CMBox* CMeasureData::GetMBox(unsigned id, bool& active) const {
    return Find<CMBox>(MFUNC_BOX, id, active);
}
CMCircle* CMeasureData::GetMCircle(unsigned id, bool& active) const {
    return dynamic_cast<CMCircle*>(GetMFunc(MFUNC_CIRCLE, id, active));
}
CMEllipse* CMeasureData::GetMEllipse(unsigned id, bool& active) const {
    return Find<CMEllipse>(MFUNC_CIRCLE, id, active);
}
CMLine* CMeasureData::GetMLine(unsigned id, bool& active) const {
    return Find<CMLine>(MFUNC_LINE, id, active);
}
CMIsotherm* CMeasureData::GetMIsotherm(unsigned id, bool& active) const {
    return Find<CMIsotherm>(MFUNC_ISOTHERM, id, active);
}
CMRef* CMeasureData::GetMRef(unsigned id, bool& active) const {
    return Find<CMRef>(MFUNC_REFTEMP, id, active);
}
CMDiff* CMeasureData::GetMDiff(unsigned id, bool& active) const {
    return Find<CMDiff>(MFUNC_DIFF, id, active);
}
CMPolyLine* CMeasureData::GetMPolyLine(unsigned id, bool& active) const {
    return Find<CMPolyLine>(MFUNC_POLYLINE, id, active);
}
CMScript* CMeasureData::GetMScript(unsigned id, bool& active) const {
    return Find<CMScript>(MFUNC_SCRIPT, id, active);
}

bool CMeasureData::GetColorizerIsotherm(unsigned number, VEXO::ColorizerIsotherm& out) const {
    bool active = false;
    const CMIsotherm* iso = number <= kMaxColorizerIsotherms ? GetMIsotherm(number, active) : nullptr;
    if (iso == nullptr) {
        return false;
    }
    iso->GetColorizerIsotherm(out);
    return true;
}

CMeasureFunc* CMeasureData::AsFunc(CMarkerBase* marker) {
    return dynamic_cast<CMeasureFunc*>(marker);
}

RESULT CMeasureData::GetMinCalcRect(VEXO::CVexoRect& rect) const {
    rect.SetEmpty();
    bool first = true;
    ForEachFunc(
        [&](const CMeasureFunc& func) {
            VEXO::CVexoRect own;
            own.SetEmpty();
            func.GetMinCalcRect(own);
            if (first || rect.IsEmpty()) {
                rect = own;
                first = false;
            } else if (!own.IsEmpty()) {
                rect.Bound(own);
            }
        },
        false);
    return VEXO::RES_OK;
}

unsigned CMeasureData::GetMFuncRev(unsigned type, unsigned id) const {
    if (type != MFUNC_ISOTHERM) {
        return RecordRevision(type);
    }
    bool active = false;
    const CMIsotherm* iso = GetMIsotherm(id, active);
    if (iso == nullptr) {
        return 0;
    }
    return iso->GetColor() == MFISO_YCBCR ? 0x0103 : 0x0102;
}

RESULT CMeasureData::SetMFROverride(MFR_RES_STATE_T state) {
    ForEachFunc([state](CMeasureFunc& func) { func.SetMFROverride(state); }, false);
    return VEXO::RES_OK;
}

void CMeasureData::SetMFuncCount(MFUNC_TYPE_T type, std::uint16_t count) {
    sysimg::RaiseCount(sNumFun, type, count);
}

std::uint16_t CMeasureData::GetMFuncCount(unsigned type) {
    return sysimg::CountOf(sNumFun, type);
}

bool CMeasureData::AcceptsCount(unsigned type, unsigned count) {
    return type < kTypeCount && count <= GetMFuncCount(type);
}

void CMeasureData::ResetProcessSettings() {
    for (auto& count : sNumFun) {
        count = 0;
    }
    sNumFun[MFUNC_FREEFORM_CHUNK] = 1;
    sUseEllipse = false;
    sDefCalcMask = 0;
    sAllowedIsoTypes = 0;
    sRunAddConfig = true;
}

unsigned CMeasureData::RecordRevision(unsigned type) {
    return type < kTypeCount ? kFuncRev[type] : 0;
}

unsigned CMeasureData::RecordDataSize(unsigned type) {
    return type < kTypeCount ? kDataSize[type] : 0;
}
