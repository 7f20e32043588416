// The external-sensor leaves: the lock-and-look-up frame and the conversion of each field.

#include <imagefile/system_image/ext_sensor_instr.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <imagefile/system_image/ext_sensor_data.h>
#include <imagefile/system_image/system_image_container.h>

#include "sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

// Names of the measurement-function types (index = type); only some are accepted as input.
constexpr const char* kMeasFuncNames[] = {"none", "spot",     "mbox",    "mcircle", "mline",
                                          " ",    "isotherm", "reftemp", "diff",    "mpolyline",
                                          " ",    "script",   nullptr,   "none"};
constexpr bool kMeasFuncAccepted[] = {false, true, true, true,  true,  false, true,
                                      true,  true, true, false, false, false, false};

const char* MeasFuncName(unsigned type) {
    if (type >= std::size(kMeasFuncNames) || kMeasFuncNames[type] == nullptr) {
        return "none";
    }
    return kMeasFuncNames[type];
}

unsigned MeasFuncType(const char* text) {
    for (unsigned type = 0; type < std::size(kMeasFuncNames); ++type) {
        if (kMeasFuncAccepted[type] && std::strcmp(kMeasFuncNames[type], text) == 0) {
            return type;
        }
    }
    return 0;
}

const char* StateName(unsigned state) {
    switch (state) {
        case ES_STATE_LIVE:
            return "LIVE";
        case ES_STATE_GRABBED:
            return "GRABBED";
        case ES_STATE_RECALL_LIVE:
            return "RECALL_LIVE";
        case ES_STATE_RECALL_GRABBED:
            return "RECALL_GRABBED";
        default:
            return "(error)";
    }
}

// Stores through setter when the value differs; reports the change.
template <typename T, typename Set>
void SetIfDiffers(T current, T wanted, bool& changed, bool& mark, Set set) {
    if (current != wanted) {
        set(wanted);
        changed = true;
        mark = true;
    }
}

CExternalSensorData* DataOf(CSystemImageContainer* container, SYSIMG_TYPE_T type) {
    if (container == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CExternalSensorData*>(
        container->GetSystemImagePart(type, SYSIMG_EXTERNAL_SENSOR_DATA));
}

}  // namespace

CResExtSensorBase::CResExtSensorBase(const VEXO::CResourcePath& path, CResourceValue::VALUE_TYPE_T type,
                                     EXT_SENSOR_TYPE_T sensorType, unsigned sensorId,
                                     CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                     unsigned attributes)
    : CResSysimgBase(path, type, attributes),
      mSensorType(sensorType),
      mSensorId(sensorId),
      mContainer(container),
      mImageType(imageType) {}

CResExtSensorBase::CResExtSensorBase(const VEXO::CResourcePath& path, const CResourceValue& value,
                                     EXT_SENSOR_TYPE_T sensorType, unsigned sensorId,
                                     CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                                     unsigned attributes)
    : CResSysimgBase(path, value, attributes),
      mSensorType(sensorType),
      mSensorId(sensorId),
      mContainer(container),
      mImageType(imageType) {}

CExtSensor* CResExtSensorBase::Find(CExternalSensorData& data) const {
    bool active = false;
    return data.GetExtSensor(mSensorType, mSensorId, active);
}

RESULT CResExtSensorBase::GetImpl(CResourceValue& value) const {
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kRead, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    CExternalSensorData* data = DataOf(mContainer, mImageType);
    CExtSensor* sensor = data != nullptr ? Find(*data) : nullptr;
    if (sensor == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    return Read(*sensor, value);
}

RESULT CResExtSensorBase::SetImpl(CResourceValue& value, bool& changed) {
    if (Compares()) {
        changed = false;
    }
    const SysimgNodeLock lock(mContainer, mImageType, SysimgNodeLock::kWrite, true);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    CExternalSensorData* data = DataOf(mContainer, mImageType);
    CExtSensor* sensor = data != nullptr ? Find(*data) : nullptr;
    if (sensor == nullptr) {
        return VEXO::ERR_NOT_FOUND;
    }
    bool mark = !Compares();
    const RESULT result = Write(*sensor, value, changed, mark);
    if (result == VEXO::RES_OK && mark) {
        data->Updated(this);
    }
    return result;
}

CResExtSensorGeneralBase::CResExtSensorGeneralBase(const VEXO::CResourcePath& path,
                                                   CResourceValue::VALUE_TYPE_T type, unsigned sensorId,
                                                   CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResExtSensorBase(path, type, EXT_SENSOR_GENERAL, sensorId, container, imageType, kAttributes) {}

CResExtSensorGeneralBase::CResExtSensorGeneralBase(const VEXO::CResourcePath& path,
                                                   const CResourceValue& value, unsigned sensorId,
                                                   CSystemImageContainer* container, SYSIMG_TYPE_T imageType)
    : CResExtSensorBase(path, value, EXT_SENSOR_GENERAL, sensorId, container, imageType, kAttributes) {}

CExtSensor* CResExtSensorGeneralBase::Find(CExternalSensorData& data) const {
    bool active = false;
    return data.GetGeneralExtSens(mSensorId, active);
}

RESULT CResExtSensorGeneralBase::Read(const CExtSensor& sensor, CResourceValue& value) const {
    return ReadGeneral(static_cast<const CEGeneral&>(sensor), value);
}

RESULT CResExtSensorGeneralBase::Write(CExtSensor& sensor, CResourceValue& value, bool& changed, bool& mark) {
    return WriteGeneral(static_cast<CEGeneral&>(sensor), value, changed, mark);
}

CResExtSensorActive::CResExtSensorActive(const VEXO::CResourcePath& path, EXT_SENSOR_TYPE_T sensorType,
                                         unsigned sensorId, CSystemImageContainer* container,
                                         SYSIMG_TYPE_T imageType)
    : CResExtSensorBase(path, CResourceValue::RES_VAL_BOOL, sensorType, sensorId, container, imageType,
                        kAttributes) {}

RESULT CResExtSensorActive::Read(const CExtSensor& sensor, CResourceValue& value) const {
    return value.Set(sensor.IsActive());
}

RESULT CResExtSensorActive::Write(CExtSensor& sensor, CResourceValue& value, bool& changed, bool& mark) {
    if (sensor.SetActive(value.GetBool()) != 0) {
        changed = true;
        mark = true;
    }
    return VEXO::RES_OK;
}

CResExtSensorLabel::CResExtSensorLabel(const VEXO::CResourcePath& path, EXT_SENSOR_TYPE_T sensorType,
                                       unsigned sensorId, CSystemImageContainer* container,
                                       SYSIMG_TYPE_T imageType)
    : CResExtSensorBase(path, CResourceValue(L"", CExtSensor::kMaxLabel, CResourceValue::HINT_NONE),
                        sensorType, sensorId, container, imageType, kAttributes) {}

RESULT CResExtSensorLabel::Read(const CExtSensor& sensor, CResourceValue& value) const {
    return value.Set(sensor.GetLabel().c_str());
}

RESULT CResExtSensorLabel::Write(CExtSensor& sensor, CResourceValue& value, bool& /*changed*/,
                                 bool& /*mark*/) {
    sensor.SetLabel(value.GetUnicode());
    return VEXO::RES_OK;
}

RESULT CResExtSensorState::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(StateName(sensor.GetState()));
}

RESULT CResExtSensorState::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed, bool& mark) {
    const char* text = value.GetAscii();
    ES_GENERAL_STATE wanted = sensor.GetState();
    if (std::strcmp(text, "LIVE") == 0) {
        wanted = ES_STATE_LIVE;
    } else if (std::strcmp(text, "GRABBED") == 0) {
        wanted = ES_STATE_GRABBED;
    }
    SetIfDiffers(sensor.GetState(), wanted, changed, mark, [&](ES_GENERAL_STATE s) { sensor.SetState(s); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorQuantity::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(CExtSensor::ESQuantityToString(sensor.GetQuantity()));
}

RESULT CResExtSensorQuantity::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                           bool& mark) {
    const ES_QUANTITY wanted = CExtSensor::ESStringToQuantity(value.GetAscii());
    if (wanted != 0) {
        SetIfDiffers(sensor.GetQuantity(), wanted, changed, mark,
                     [&](ES_QUANTITY q) { sensor.SetQuantity(q); });
    }
    return VEXO::RES_OK;
}

RESULT CResExtSensorAuxInfo::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(CExtSensor::ESAuxToString(sensor.GetAuxInfo()));
}

RESULT CResExtSensorAuxInfo::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                          bool& mark) {
    SetIfDiffers(sensor.GetAuxInfo(), CExtSensor::ESStringToAux(value.GetAscii()), changed, mark,
                 [&](ES_AUX_INFO a) { sensor.SetAuxInfo(a); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorMeasInfo::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(CExtSensor::ESMeasInfoToString(sensor.GetMeasInfo()));
}

RESULT CResExtSensorMeasInfo::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                           bool& mark) {
    SetIfDiffers(sensor.GetMeasInfo(), CExtSensor::ESStringToMeasInfo(value.GetAscii()), changed, mark,
                 [&](ES_MEAS_INFO m) { sensor.SetMeasInfo(m); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorName::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(sensor.GetFields().name.c_str());
}

RESULT CResExtSensorName::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& /*changed*/,
                                       bool& /*mark*/) {
    return sensor.SetSensor(value.GetAscii(), sensor.GetFields().sensorId);
}

RESULT CResExtSensorId::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    const std::uint64_t id = sensor.GetFields().sensorId;
    char text[24];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x",
                  static_cast<unsigned>((id >> 56) & 0xFF), static_cast<unsigned>((id >> 48) & 0xFF),
                  static_cast<unsigned>((id >> 40) & 0xFF), static_cast<unsigned>((id >> 32) & 0xFF),
                  static_cast<unsigned>((id >> 24) & 0xFF), static_cast<unsigned>((id >> 16) & 0xFF),
                  static_cast<unsigned>((id >> 8) & 0xFF), static_cast<unsigned>(id & 0xFF));
    return value.Set(text);
}

RESULT CResExtSensorId::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed, bool& mark) {
    unsigned long bytes[8] = {};
    if (std::sscanf(value.GetAscii(), "%02lx:%02lx:%02lx:%02lx:%02lx:%02lx:%02lx:%02lx", &bytes[0], &bytes[1],
                    &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7]) != 8) {
        return VEXO::ERR_BAD_DATA;
    }
    std::uint64_t id = 0;
    for (unsigned long byte : bytes) {
        id = (id << 8) | (byte & 0xFF);
    }
    sensor.SetSensor(sensor.GetFields().name, id);
    changed = true;
    mark = true;
    return VEXO::RES_OK;
}

RESULT CResExtSensorTime::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    std::uint32_t seconds = 0;
    std::uint32_t milliseconds = 0;
    sensor.GetTime(seconds, milliseconds);
    return value.Set(static_cast<double>(seconds) + static_cast<double>(milliseconds) / 1000.0);
}

RESULT CResExtSensorTime::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& /*changed*/,
                                       bool& /*mark*/) {
    const double time = value.GetDouble();
    const double whole = std::trunc(time);
    const auto seconds = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
    const auto milliseconds = static_cast<std::uint32_t>(static_cast<std::int64_t>((time - whole) * 1000.0));
    return sensor.SetTime(seconds, milliseconds);
}

RESULT CResExtSensorCount::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(static_cast<int>(sensor.GetCount()));
}

RESULT CResExtSensorCount::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& /*changed*/,
                                        bool& /*mark*/) {
    return sensor.SetCount(static_cast<std::uint32_t>(value.GetInt()));
}

RESULT CResExtSensorDValue::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(sensor.Value().GetDouble());
}

RESULT CResExtSensorDValue::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                         bool& mark) {
    const double current = sensor.Value().GetDouble();
    const double wanted = value.GetDouble();
    if (current != wanted || std::isnan(current) || std::isnan(wanted)) {
        sensor.SetValue(CResourceValue(wanted));
        changed = true;
        mark = true;
    }
    return VEXO::RES_OK;
}

RESULT CResExtSensorDValueValid::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(sensor.GetValueValid());
}

RESULT CResExtSensorDValueValid::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                              bool& mark) {
    SetIfDiffers(sensor.GetValueValid(), value.GetBool(), changed, mark,
                 [&](bool v) { sensor.SetValueValid(v); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorPrec::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(static_cast<int>(sensor.GetValuePrec()));
}

RESULT CResExtSensorPrec::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed, bool& mark) {
    SetIfDiffers(static_cast<int>(sensor.GetValuePrec()), value.GetInt(), changed, mark,
                 [&](int p) { sensor.SetValuePrec(static_cast<std::uint16_t>(p)); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorProtoVer::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(sensor.GetProtocolVer());
}

RESULT CResExtSensorProtoVer::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                           bool& mark) {
    SetIfDiffers(sensor.GetProtocolVer(), value.GetInt(), changed, mark,
                 [&](int v) { sensor.SetProtocolVer(v); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorUnitPrefix::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(sensor.GetUnitPrefix());
}

RESULT CResExtSensorUnitPrefix::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                             bool& mark) {
    SetIfDiffers(sensor.GetUnitPrefix(), value.GetInt(), changed, mark,
                 [&](int v) { sensor.SetUnitPrefix(v); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorChannelIndex::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(static_cast<int>(sensor.GetChannelIndex()));
}

RESULT CResExtSensorChannelIndex::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                               bool& mark) {
    SetIfDiffers(sensor.GetChannelIndex(), static_cast<unsigned>(value.GetInt()), changed, mark,
                 [&](unsigned v) { sensor.SetChannelIndex(v); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorIsDiff::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(sensor.GetIsDiff());
}

RESULT CResExtSensorIsDiff::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                         bool& mark) {
    SetIfDiffers(sensor.GetIsDiff(), value.GetBool(), changed, mark, [&](bool v) { sensor.SetIsDiff(v); });
    return VEXO::RES_OK;
}

RESULT CResExtSensorXPos::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(static_cast<int>(sensor.GetFields().x));
}

RESULT CResExtSensorXPos::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& /*changed*/,
                                       bool& /*mark*/) {
    sensor.SetPos(static_cast<std::uint16_t>(value.GetInt()), sensor.GetFields().y);
    return VEXO::RES_OK;
}

RESULT CResExtSensorYPos::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(static_cast<int>(sensor.GetFields().y));
}

RESULT CResExtSensorYPos::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& /*changed*/,
                                       bool& /*mark*/) {
    sensor.SetPos(sensor.GetFields().x, static_cast<std::uint16_t>(value.GetInt()));
    return VEXO::RES_OK;
}

RESULT CResExtSensorMeasFuncType::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(MeasFuncName(sensor.GetFields().measFuncType));
}

RESULT CResExtSensorMeasFuncType::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& changed,
                                               bool& /*mark*/) {
    VEXO::CServerResource::SetImpl(value, changed);
    sensor.SetMeasFunc(MeasFuncType(value.GetAscii()), sensor.GetFields().measFuncId);
    return VEXO::RES_OK;
}

RESULT CResExtSensorMeasFuncId::ReadGeneral(const CEGeneral& sensor, CResourceValue& value) const {
    return value.Set(static_cast<int>(sensor.GetFields().measFuncId));
}

RESULT CResExtSensorMeasFuncId::WriteGeneral(CEGeneral& sensor, CResourceValue& value, bool& /*changed*/,
                                             bool& /*mark*/) {
    sensor.SetMeasFunc(sensor.GetFields().measFuncType, static_cast<unsigned>(value.GetInt()));
    return VEXO::RES_OK;
}

void AddExtSensorGeneralLeaves(VEXO::CServerResource* node, unsigned id, CSystemImageContainer* container,
                               SYSIMG_TYPE_T type) {
    using V = CResourceValue;
    VEXO::CServerResource* leaves[] = {
        new CResExtSensorActive("active", EXT_SENSOR_GENERAL, id, container, type),
        new CResExtSensorLabel("label", EXT_SENSOR_GENERAL, id, container, type),
        new CResExtSensorState("state", V::RES_VAL_ASCII, id, container, type),
        new CResExtSensorQuantity("quantity", V::RES_VAL_ASCII, id, container, type),
        new CResExtSensorAuxInfo("auxInfo", V::RES_VAL_ASCII, id, container, type),
        new CResExtSensorMeasInfo("measInfo", V::RES_VAL_ASCII, id, container, type),
        new CResExtSensorName("name", V("", CEGeneral::kMaxName, V::HINT_NONE), id, container, type),
        new CResExtSensorId("id", V::RES_VAL_ASCII, id, container, type),
        new CResExtSensorTime("time", V::RES_VAL_DOUBLE, id, container, type),
        new CResExtSensorCount("count", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorDValue("dValue", V::RES_VAL_DOUBLE, id, container, type),
        new CResExtSensorDValueValid("dValueValid", V::RES_VAL_BOOL, id, container, type),
        new CResExtSensorPrec("prec", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorProtoVer("protocolVersion", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorUnitPrefix("unitPrefix", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorChannelIndex("channelIndex", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorIsDiff("isDiff", V::RES_VAL_BOOL, id, container, type),
        new CResExtSensorXPos("x", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorYPos("y", V::RES_VAL_INT32, id, container, type),
        new CResExtSensorMeasFuncType("measFuncType", V::RES_VAL_ASCII, id, container, type),
        new CResExtSensorMeasFuncId("measFuncId", V::RES_VAL_INT32, id, container, type),
    };
    for (VEXO::CServerResource* leaf : leaves) {
        VEXO::AddChild(node, leaf);
    }
}
