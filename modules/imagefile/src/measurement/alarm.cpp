#include <imagefile/measurement/alarm.h>

#include <cmath>
#include <cstring>

#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource.h>

#include "m_mirror.h"
#include "marker_node.h"

using VEXO::RESULT;

namespace {

// Reads the three children named into values as reals; true when any was there (the others keep theirs).
bool ReadAlarmParams(VEXO::CResource* node, const char* const (&names)[3], float (&values)[3]) {
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (VEXO::CResourceValue value; ReadChild(node, names[i], value)) {
            values[i] = static_cast<float>(value.GetDouble());
            any = true;
        }
    }
    return any;
}

}  // namespace

CAlarm::~CAlarm() {
    VEXO::CloseServerResource(mNode);
}

RESULT CAlarm::InitFunc(ALARM_TYPE_T type, VEXO::CServerResource** node, CSystemImageContainer* container,
                        SYSIMG_TYPE_T imageType, unsigned id, AM_ALARM_CONDITION condition,
                        unsigned isoIndicatorId, std::uint16_t flags) {
    SetIdentity(type, id);
    mContainer = container;
    mImageType = imageType;
    mFlags = 0;
    mAudioBeep = false;
    mVisualBeep = true;
    mDuration = 0;
    mHysteresis = 1.0f;
    CMarkerBase::SetActive(false);
    mTrig = false;
    VEXO::CloseServerResource(mNode);
    SetNext(nullptr);
    mCondition = condition;
    mIsoIndicatorId = isoIndicatorId;
    SetIdLabel(kMaxIdLabel);
    RESULT result = VEXO::RES_OK;
    if (node != nullptr) {
        result = BindMarkerNode(node, id, mNode);
    }
    SetFlags(flags);
    return result;
}

bool CAlarm::SetActive(bool active) {
    if (active == IsActive()) {
        return false;
    }
    CMarkerBase::SetActive(active);
    SetFlags(mFlags);
    return true;
}

RESULT CAlarm::Trig(bool status) {
    mTrig = status;
    return VEXO::RES_OK;
}

RESULT CAlarm::SetAlarmCondition(AM_ALARM_CONDITION condition) {
    if (condition > AM_COND_MATCH) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (condition == mCondition) {
        return VEXO::ERR_NO_CHANGE;
    }
    mCondition = condition;
    SetFlags(mFlags);
    return VEXO::RES_OK;
}

RESULT CAlarm::SetIsoIndicatorId(unsigned id) {
    if (id == mIsoIndicatorId) {
        return VEXO::ERR_NO_CHANGE;
    }
    const std::uint16_t flags = mFlags;
    SetFlags(static_cast<std::uint16_t>(flags & ~kIsoIndication));
    mIsoIndicatorId = id;
    return SetFlags(flags);
}

RESULT CAlarm::SetFlags(std::uint16_t flags) {
    return StoreFlags(flags);
}

RESULT CAlarm::StoreFlags(std::uint16_t flags) {
    if (flags == mFlags) {
        return VEXO::ERR_NO_CHANGE;
    }
    mFlags = flags;
    return VEXO::RES_OK;
}

RESULT CAlarm::SetBeep(bool audio, bool visual) {
    if (audio == mAudioBeep && visual == mVisualBeep) {
        return VEXO::ERR_NO_CHANGE;
    }
    mAudioBeep = audio;
    mVisualBeep = visual;
    return VEXO::RES_OK;
}

RESULT CAlarm::SetDuration(unsigned duration) {
    if (duration == mDuration) {
        return VEXO::ERR_NO_CHANGE;
    }
    mDuration = duration;
    return VEXO::RES_OK;
}

RESULT CAlarm::SetHysteresis(float hysteresis) {
    if (!std::isfinite(hysteresis) || hysteresis < 0.0f) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    if (hysteresis == mHysteresis) {
        return VEXO::ERR_NO_CHANGE;
    }
    mHysteresis = hysteresis;
    return VEXO::RES_OK;
}

RESULT CAlarm::SetIsoCoverage(unsigned boxId, float threshold) {
    if (!std::isfinite(threshold)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    StoreCoverage(boxId, threshold);
    return VEXO::RES_OK;
}

void CAlarm::CopyAlarm(const CAlarm& other) {
    if (&other == this) {
        return;
    }
    ShareMarkerNode(mNode, other.mNode);
    CopyMarker(other);
    mContainer = other.mContainer;
    mImageType = other.mImageType;
    mCondition = other.mCondition;
    mIsoIndicatorId = other.mIsoIndicatorId;
    mFlags = other.mFlags;
    mAudioBeep = other.mAudioBeep;
    mVisualBeep = other.mVisualBeep;
    mDuration = other.mDuration;
    mHysteresis = other.mHysteresis;
    mCoverageBoxId = other.mCoverageBoxId;
    mCoverageThreshold = other.mCoverageThreshold;
    mTrig = other.mTrig;
}

CMeasureData* CAlarm::MeasureData() const {
    CSystemImage* image = mContainer != nullptr ? mContainer->GetSystemImage(mImageType) : nullptr;
    return image != nullptr ? image->GetMeasureData() : nullptr;
}

CBasicImageData* CAlarm::BasicImage() const {
    return mContainer != nullptr ? mContainer->GetBasicImageData(mImageType) : nullptr;
}

RESULT CAlarm::ApplyAreaFlags(std::uint16_t flags, bool below, float threshold) {
    CMeasureData* data = MeasureData();
    if (data != nullptr) {
        bool active = false;
        if (CMIsotherm* iso = data->GetMIsotherm(mIsoIndicatorId, active); iso != nullptr) {
            if (IsActive() && (flags & kIsoIndication) != 0) {
                // A threshold that is not a number would turn the isotherm's level into one.
                if (std::isfinite(threshold)) {
                    iso->SetIsothermT(below ? MFISO_BELOW : MFISO_ABOVE, MFISO_TRANSPARENT, MFISO_COLOR_KEEP,
                                      nullptr, threshold, CMIsotherm::kKeepTemp, true);
                    iso->SetActive(true, nullptr);
                }
            } else if ((mFlags & kIsoIndication) != 0) {
                iso->SetActive(false, nullptr);
            }
        }
        if (CMBox* box = data->GetMBox(mCoverageBoxId, active); box != nullptr) {
            const CBasicImageData* basic = BasicImage();
            if (IsActive() && (flags & kIsoCoverage) != 0 && basic != nullptr) {
                // The whole image: every pixel counts towards the coverage.
                const GEOMETRIC_INFO_T* info = basic->GetGeometricInfo();
                box->SetPos(0, 0, info->imageWidth, info->imageHeight);
                box->SetCalcMask(static_cast<std::uint16_t>(box->GetCalcMask() | (1u << MFR_ISO)));
                box->SetActive(true, nullptr);
            } else if ((mFlags & kIsoCoverage) != 0) {
                box->SetActive(false, nullptr);
            }
        }
    }
    return StoreFlags(flags);
}

RESULT CAlarm::SyncAreaContent(const VEXO::CResourcePath& prefix, const char* const (&names)[3],
                               float (&params)[3], void (*store)(CAlarm& alarm, const float* params)) {
    if (mNode == nullptr) {
        return VEXO::ERR_UNINITIALIZED;
    }
    VEXO::OpenedNode mirror;
    if (OpenNodeMirror(mNode, prefix, mirror)) {
        if (ReadAlarmParams(mirror.get(), names, params)) {
            store(*this, params);
        }
        if (VEXO::CResourceValue value; ReadChild(mirror.get(), "active", value) && value.GetBool()) {
            SetActive(true);
        }
    }
    return CAlarm::SyncContent(prefix);
}

RESULT CAlarm::SyncContent(const VEXO::CResourcePath& prefix) {
    if (!IsActive()) {
        return VEXO::RES_OK;
    }
    VEXO::OpenedNode mirror;
    if (!OpenNodeMirror(mNode, prefix, mirror)) {
        return VEXO::RES_OK;
    }
    VEXO::CResource* node = mirror.get();
    VEXO::CResourceValue value;
    if (ReadChild(node, "type", value)) {
        const char* const names[] = {"BELOW", "ABOVE", "MATCH"};
        for (unsigned i = 0; i < 3; ++i) {
            if (std::strcmp(value.GetAscii(), names[i]) == 0) {
                SetAlarmCondition(static_cast<AM_ALARM_CONDITION>(i));
            }
        }
    }
    for (const auto& [name, bit] :
         {std::pair{"isoIndicationActive", kIsoIndication}, std::pair{"isoCoverageActive", kIsoCoverage}}) {
        if (ReadChild(node, name, value)) {
            SetFlags(static_cast<std::uint16_t>(value.GetBool() ? (mFlags | bit) : (mFlags & ~bit)));
        }
    }
    if (ReadChild(node, "isoIndicatorId", value)) {
        SetIsoIndicatorId(static_cast<unsigned>(value.GetInt()));
    }
    if (ReadChild(node, "audioBeep", value)) {
        SetBeep(value.GetBool(), mVisualBeep);
    }
    if (ReadChild(node, "visualBeep", value)) {
        SetBeep(mAudioBeep, value.GetBool());
    }
    if (ReadChild(node, "duration", value)) {
        SetDuration(static_cast<unsigned>(value.GetInt()));
    }
    if (ReadChild(node, "hysteresis", value)) {
        SetHysteresis(static_cast<float>(value.GetDouble()));
    }
    if (ReadChild(node, "isoCoverageMBoxId", value)) {
        SetIsoCoverage(static_cast<unsigned>(value.GetInt()), mCoverageThreshold);
    }
    if (ReadChild(node, "isoCoverageThreshold", value)) {
        SetIsoCoverage(mCoverageBoxId, static_cast<float>(value.GetDouble()));
    }
    if (ReadChild(node, "label", value)) {
        SetLabel(value.GetUnicode());
    }
    return VEXO::RES_OK;
}
