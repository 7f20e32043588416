// The alarm part's life: the configuration entries (once per process), the counts from the capabilities,
// every alarm the image can hold below the folder of its kind, the lookups, push and pop. The record is read
// and written in alarm_data_record.cpp.

#include <imagefile/measurement/alarm_data.h>

#include <algorithm>
#include <string>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/system_image/system_image.h>
#include <vexo/platform/syslog.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/system_config.h>

using VEXO::RESULT;

std::array<std::atomic<std::uint16_t>, kAlarmTypeCount> CAlarmData::sNumFun{};

namespace {

constexpr char kRoot[] = "image.sysimg.alarms";
constexpr char kRegistry[] = "registry";
constexpr unsigned kKindNodeAttr = VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT;
// Indexed by type; type 0 has no kind.
constexpr const char* kKindNames[kAlarmTypeCount] = {nullptr, "measfunc", "humidity", "insulation"};

std::string KindPath(unsigned type, const char* leaf = nullptr) {
    std::string path = std::string(kRoot) + "." + kKindNames[type];
    if (leaf != nullptr) {
        path += ".";
        path += leaf;
    }
    return path;
}

std::atomic<bool> sRunAddConfig{true};

}  // namespace

CAlarmData* GetAlarmData(CSystemImage* image) {
    return image != nullptr ? dynamic_cast<CAlarmData*>(image->GetPart(SYSIMG_ALARM_DATA)) : nullptr;
}

CAlarmData::CAlarmData() = default;

CAlarmData::~CAlarmData() {
    if (IsInitialized()) {
        Unload();
    }
}

void CAlarmData::SetAlarmCount(ALARM_TYPE_T type, std::uint16_t count) {
    if (type < kAlarmTypeCount) {
        sNumFun[type].store(count);
    }
}

std::uint16_t CAlarmData::GetAlarmCount(unsigned type) {
    return type < kAlarmTypeCount ? sNumFun[type].load() : 0;
}

unsigned CAlarmData::GetAlarmDataSize(unsigned /*unused*/, unsigned type) {
    constexpr unsigned kSizes[kAlarmTypeCount] = {0, 16, 24, 24};
    return type < kAlarmTypeCount ? kSizes[type] : 0;
}

void CAlarmData::ResetProcessSettings() {
    for (auto& count : sNumFun) {
        count.store(0);
    }
    sRunAddConfig = true;
}

RESULT CAlarmData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                        const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                        CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    mAlarms = std::make_unique<CMarkerBaseList>();
    mPushed.reset();
    if (image != nullptr && !image->GetIgnoreConfig() && sRunAddConfig) {
        AddConfigEntries();
    }
    ApplyCapabilities();
    MakeAlarms();
    return CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
}

void CAlarmData::AddConfigEntries() const {
    VEXO::CSystemConfig config;
    config.AddConfig(VEXO::CResourcePath(kRoot), false);
    for (unsigned type = ALARM_MEASFUNC; type < kAlarmTypeCount; ++type) {
        config.AddConfig(VEXO::CResourcePath(KindPath(type).c_str()), false);
        config.AddConfigValue(VEXO::CResourcePath(KindPath(type, "maxCount").c_str()),
                              VEXO::CResourceValue(0));
    }
    sRunAddConfig = false;
}

void CAlarmData::ApplyCapabilities() {
    const VEXO::CSystemCapability caps;
    if (!caps.CapabilityExist(VEXO::CResourcePath(kRoot))) {
        return;
    }
    for (unsigned type = ALARM_MEASFUNC; type < kAlarmTypeCount; ++type) {
        VEXO::CResourceValue value;
        if (GetAlarmCount(type) != 0 || !caps.CapabilityExist(VEXO::CResourcePath(KindPath(type).c_str())) ||
            caps.GetCapabilityValue(VEXO::CResourcePath(KindPath(type, "maxCount").c_str()), value) !=
                VEXO::RES_OK) {
            continue;
        }
        // Measurement-function alarm 1 is the camera's own; the capability counts the others.
        const int extra = type == ALARM_MEASFUNC ? 1 : 0;
        const int count = std::max(0, std::min(value.GetInt(), 0xFFFF - extra)) + extra;
        SetAlarmCount(static_cast<ALARM_TYPE_T>(type), static_cast<std::uint16_t>(count));
    }
}

void CAlarmData::MakeAlarms() {
    CSystemImageContainer* container = GetContainer();
    const SYSIMG_TYPE_T imageType = GetImageType();
    for (unsigned type = ALARM_MEASFUNC; type < kAlarmTypeCount; ++type) {
        const unsigned n = GetAlarmCount(type);
        if (n == 0) {
            continue;
        }
        VEXO::CServerResource* kindNode = nullptr;
        if (GetPartNode() != nullptr) {
            VEXO::CResource* existing = nullptr;
            if (GetPartNode()->OpenChild(VEXO::CResourcePath(kKindNames[type]), &existing) == VEXO::RES_OK &&
                existing != nullptr) {
                kindNode = static_cast<VEXO::CServerResource*>(existing);
            } else {
                kindNode =
                    new VEXO::CServerResource(kKindNames[type], VEXO::CResource::RES_ENTRY, kKindNodeAttr);
                if (VEXO::AddChildAndOpen(GetPartNode(), kindNode) !=
                    VEXO::RES_OK) {  // deletes it on failure
                    kindNode = nullptr;
                }
            }
        }
        mKindNodes[type] = kindNode;
        for (unsigned id = 1; id <= n; ++id) {
            std::unique_ptr<CAlarm> alarm;
            if (type == ALARM_MEASFUNC) {
                alarm = std::make_unique<CAMeasFunc>(kindNode, container, imageType, id, AM_COND_BELOW, 1, 0,
                                                     MFUNC_SPOT, 1, MFR_VALUE, 273.15f);
            } else if (type == ALARM_HUMIDITY) {
                alarm = std::make_unique<CAHumidity>(kindNode, container, imageType, id, AM_COND_BELOW, 1,
                                                     CAlarm::kIsoIndication, 293.15f, 0.5f, 1.0f, 1, 0.5f);
            } else {
                alarm =
                    std::make_unique<CAInsulation>(kindNode, container, imageType, id, 1,
                                                   CAlarm::kIsoIndication, 293.15f, 283.15f, 0.8f, 1, 0.5f);
            }
            alarm->SyncContent(VEXO::CResourcePath(kRegistry));
            mAlarms->InsertMarker(std::move(alarm));
        }
    }
}

RESULT CAlarmData::Unload() {
    CSystemImagePart::Unload();
    mAlarms.reset();
    mPushed.reset();
    for (VEXO::CServerResource*& node : mKindNodes) {
        VEXO::CloseServerResource(node);
        node = nullptr;
    }
    return VEXO::RES_OK;
}

CAlarm* CAlarmData::GetAlarm(ALARM_TYPE_T type, unsigned id, bool& active) const {
    if (mAlarms == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CAlarm*>(mAlarms->GetMarker(type, id, active));
}

CAMeasFunc* CAlarmData::GetMeasFuncAlarm(unsigned id, bool& active) const {
    return dynamic_cast<CAMeasFunc*>(GetAlarm(ALARM_MEASFUNC, id, active));
}

CAHumidity* CAlarmData::GetHumidityAlarm(unsigned id, bool& active) const {
    return dynamic_cast<CAHumidity*>(GetAlarm(ALARM_HUMIDITY, id, active));
}

CAInsulation* CAlarmData::GetInsulationAlarm(unsigned id, bool& active) const {
    return dynamic_cast<CAInsulation*>(GetAlarm(ALARM_INSULATION, id, active));
}

RESULT CAlarmData::SetInvalid() {
    for (CMarkerBase* marker = mAlarms != nullptr ? mAlarms->GetMarkerList() : nullptr; marker != nullptr;
         marker = marker->GetNext()) {
        marker->SetActive(false);
    }
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CAlarmData::Push() {
    if (mAlarms == nullptr) {
        UpdatePushCount();
        return VEXO::RES_OK;
    }
    if (mPushed == nullptr) {
        mPushed = std::make_unique<CMarkerBaseList>();
    }
    const RESULT result = mPushed->SyncActive(mAlarms.get());
    if (result == VEXO::RES_OK) {
        UpdatePushCount();
    } else {
        VEXO::SysLogExt::ResultF(result, 4, "< %s[%p](): 0x%X", "virtual ULONG CAlarmData::Push()",
                                 static_cast<void*>(this), result);
    }
    return result;
}

RESULT CAlarmData::Pop() {
    // A pending push without a copy (pushed before Init) keeps the alarms: the part never loses its list.
    if (!IsPushed() || mPushed == nullptr) {
        VEXO::SysLogExt::ResultF(VEXO::ERR_WRONG_STATE, 4, "< %s[%p](): 0x%X",
                                 "virtual ULONG CAlarmData::Pop()", static_cast<void*>(this),
                                 VEXO::ERR_WRONG_STATE);
        return VEXO::ERR_WRONG_STATE;
    }
    mAlarms = std::move(mPushed);
    Updated(nullptr);
    return VEXO::RES_OK;
}
