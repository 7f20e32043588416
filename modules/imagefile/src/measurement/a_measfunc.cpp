#include <imagefile/measurement/a_measfunc.h>

#include <strings.h>
#include <cmath>

#include <imagefile/measurement/alarm_instr.h>

#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>

#include "m_mirror.h"

using VEXO::RESULT;

namespace {

template <typename Value>
struct Named {
    const char* name;
    Value value;
};

constexpr Named<MFUNC_TYPE_T> kFuncTypes[] = {
    {"spot", MFUNC_SPOT},  {"mbox", MFUNC_BOX},           {"mcircle", MFUNC_CIRCLE},
    {"mline", MFUNC_LINE}, {"mpolyline", MFUNC_POLYLINE}, {"reftemp", MFUNC_REFTEMP},
    {"diff", MFUNC_DIFF},  {"script", MFUNC_SCRIPT},
};
constexpr Named<MFRidEnum> kResults[] = {
    {"valueT", MFR_VALUE}, {"maxT", MFR_MAX},       {"minT", MFR_MIN},        {"avgT", MFR_AVG},
    {"sdevT", MFR_SDEV},   {"medianT", MFR_MEDIAN}, {"isoCoverage", MFR_ISO},
};
constexpr const char* kFuncTypeNames[] = {"spot",    "mbox", "mcircle", "mline", "mpolyline",
                                          "reftemp", "diff", "script",  nullptr};
constexpr const char* kResultNames[] = {"valueT", "maxT",    "minT",        "avgT",
                                        "sdevT",  "medianT", "isoCoverage", nullptr};

template <typename Value, std::size_t N>
Value ValueOf(const Named<Value> (&table)[N], const char* name, Value none) {
    for (const auto& entry : table) {
        if (name != nullptr && strcasecmp(entry.name, name) == 0) {
            return entry.value;
        }
    }
    return none;
}

template <typename Value, std::size_t N>
const char* NameOf(const Named<Value> (&table)[N], Value value) {
    for (const auto& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

}  // namespace

MFUNC_TYPE_T CAMeasFunc::FuncTypeOf(const char* name) {
    return ValueOf(kFuncTypes, name, MFUNC_NONE);
}

const char* CAMeasFunc::FuncTypeName(MFUNC_TYPE_T type) {
    return NameOf(kFuncTypes, type);
}

MFRidEnum CAMeasFunc::ResultOf(const char* name) {
    return ValueOf(kResults, name, MFR_NONE);
}

const char* CAMeasFunc::ResultName(MFRidEnum result) {
    return NameOf(kResults, result);
}

const char* const* CAMeasFunc::FuncTypeNames() {
    return kFuncTypeNames;
}

const char* const* CAMeasFunc::ResultNames() {
    return kResultNames;
}

CAMeasFunc::CAMeasFunc() {
    InitFunc(ALARM_MEASFUNC, nullptr, nullptr, SYSIMG_TYPE_T{}, 0, AM_COND_BELOW, 1, 0);
}

CAMeasFunc::CAMeasFunc(VEXO::CServerResource* kindNode, CSystemImageContainer* container,
                       SYSIMG_TYPE_T imageType, unsigned id, AM_ALARM_CONDITION condition,
                       unsigned isoIndicatorId, std::uint16_t flags, MFUNC_TYPE_T funcType, unsigned funcId,
                       MFRidEnum resultId, float thresholdTemp) {
    InitFunc(ALARM_MEASFUNC, &kindNode, container, imageType, id, condition, isoIndicatorId, flags);
    if (kindNode != nullptr) {
        AddAlarmLeaves(kindNode, ALARM_MEASFUNC, id, container, imageType);
    }
    mFuncType = funcType;
    mFuncId = funcId;
    mResultId = resultId;
    mThresholdTemp = thresholdTemp;
}

float CAMeasFunc::IsothermLevel() const {
    float level = mThresholdTemp;
    CMeasureData* data = MeasureData();
    bool active = false;
    const CMDiff* diff =
        mFuncType == MFUNC_DIFF && data != nullptr ? data->GetMDiff(mFuncId, active) : nullptr;
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum result = MFR_NONE;
    if (diff != nullptr && diff->GetTerm(1, type, id, result)) {
        if (const CMeasureFunc* term = data->GetMFunc(type, id, active); term != nullptr) {
            double value = 0.0;
            term->GetResult(result, value, true);
            level += static_cast<float>(value);
        }
    }
    return level;
}

RESULT CAMeasFunc::SetFlags(std::uint16_t flags) {
    CMeasureData* data = MeasureData();
    bool active = false;
    CMIsotherm* iso = (flags & kIsoIndication) != 0 && data != nullptr
                          ? data->GetMIsotherm(GetIsoIndicatorId(), active)
                          : nullptr;
    if (iso != nullptr && !IsActive()) {
        iso->SetActive(false, nullptr);
    } else if (iso != nullptr) {
        CBasicImageData* basic = BasicImage();
        VEXO::CMeasureConv* conv = basic != nullptr ? basic->GetMeasureConv() : nullptr;
        const float level = IsothermLevel();
        int clip = VEXO::CMeasureConv::CLIP_NO_LIMITS;
        if (conv != nullptr && std::isfinite(level)) {
            conv->ImgToDblTemp(conv->TempToImg(static_cast<double>(level)), &clip);
        }
        // Only a threshold the converter takes unclipped moves the isotherm.
        if (clip == VEXO::CMeasureConv::CLIP_IN_RANGE || clip == VEXO::CMeasureConv::CLIP_WARNING) {
            iso->SetIsothermT(GetAlarmCondition() == AM_COND_BELOW ? MFISO_BELOW : MFISO_ABOVE,
                              MFISO_TRANSPARENT, MFISO_RED, nullptr, level, CMIsotherm::kKeepTemp, true);
            iso->SetActive(true, nullptr);
            iso->RecalcLatchedLimits(conv);
        }
    }
    return StoreFlags(flags);
}

RESULT CAMeasFunc::SetThresholdTemp(float kelvin) {
    if (!std::isfinite(kelvin)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mThresholdTemp = kelvin;
    SetFlags(GetFlags());
    return VEXO::RES_OK;
}

RESULT CAMeasFunc::SetMeasFunc(MFUNC_TYPE_T type, unsigned id, MFRidEnum result) {
    if (type == mFuncType && id == mFuncId && result == mResultId) {
        return VEXO::ERR_NO_CHANGE;
    }
    mFuncType = type;
    mFuncId = id;
    mResultId = result;
    SetFlags(GetFlags());
    return VEXO::RES_OK;
}

void CAMeasFunc::CopyContent(const CMarkerBase* other) {
    const auto* alarm = dynamic_cast<const CAMeasFunc*>(other);
    if (alarm == nullptr || alarm == this) {
        return;
    }
    CopyAlarm(*alarm);
    mFuncType = alarm->mFuncType;
    mFuncId = alarm->mFuncId;
    mResultId = alarm->mResultId;
    mThresholdTemp = alarm->mThresholdTemp;
    mReserved = alarm->mReserved;
}

std::unique_ptr<CMarkerBase> CAMeasFunc::AllocCopy() const {
    return CopyOf(*this);
}

RESULT CAMeasFunc::SyncContent(const VEXO::CResourcePath& prefix) {
    if (GetNode() == nullptr) {
        return VEXO::ERR_UNINITIALIZED;
    }
    VEXO::OpenedNode mirror;
    if (OpenNodeMirror(GetNode(), prefix, mirror)) {
        VEXO::CResource* node = mirror.get();
        VEXO::CResourceValue value;
        if (ReadChild(node, "active", value) && value.GetBool()) {
            SetActive(true);
        }
        if (IsActive()) {
            if (ReadChild(node, "measFuncType", value)) {
                SetMeasFunc(FuncTypeOf(value.GetAscii()), mFuncId, mResultId);
            }
            if (ReadChild(node, "measFuncId", value)) {
                SetMeasFunc(mFuncType, static_cast<unsigned>(value.GetInt()), mResultId);
            }
            if (ReadChild(node, "measFuncResType", value)) {
                SetMeasFunc(mFuncType, mFuncId, ResultOf(value.GetAscii()));
            }
            if (ReadChild(node, "measFuncThresholdTemp", value)) {
                SetThresholdTemp(static_cast<float>(value.GetDouble()));
            }
        }
    }
    return CAlarm::SyncContent(prefix);
}
