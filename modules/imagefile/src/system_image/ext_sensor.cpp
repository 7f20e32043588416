// External-sensor objects: the name tables, the shared sensor base and the general reading.

#include <imagefile/system_image/ext_sensor.h>

#include <array>
#include <cstring>
#include <string>

#include <imagefile/system_image/ext_sensor_instr.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr std::array<const char*, 93> kQuantityNames{
    "",
    "CURRENT",
    "VOLTAGE",
    "RESISTANCE",
    "REACTANCE",
    "IMPEDANCE",
    "CONDUCTANCE",
    "CAPACITANCE",
    "INDUCTANCE",
    "EL_FIELD",
    "MAG_FIELD",
    "MAG_FLUX",
    "CHARGE",
    "TEMPERATURE",
    "",
    "TIME",
    "FREQUENCY",
    "MASS",
    "FORCE",
    "PRESSURE",
    "MOMENTUM",
    "TORQUE",
    "SPEED",
    "ACCELERATION",
    "ENERGY",
    "POWER",
    "ENTHALPY",
    "RELHUMIDITY",
    "ABSHUMIDITY",
    "RELMOISTURE",
    "DISTANCE",
    "ANGLE",
    "RADIOACTIVITY",
    "RAD_EXPOSURE",
    "RAD_ABS_DOSE",
    "RAD_EQ_DOSE",
    "MASS-MASSFRAC",
    "MASS-VOLFRAC",
    "VOL-VOLFRAC",
    "RAD_FLUX",
    "LUM_FLUX",
    "LUM_INTENSITY",
    "ILLUMINANCE",
    "POWER FACTOR",
    "",
    "",
    "ADMITTANCE",
    "RPM",
    "DUTYCYCLE",
    "TEST VOLTAGE",
    "POLAR_INDEX",
    "DAR",
    "EBOND_TEST_VOLT",
    "EBOND_TEST",
    "20MA",
    "PHASE",
    "HARMONIC LEV",
    "HARMONIC THD",
    "CREST",
    "QUALITY FACTOR",
    "DISSIPATION",
    "ESR",
    "AC_TESTER_LOAD",
    "AC_TESTER_UNLOAD_VOLT",
    "AC_TESTER_LOAD_VOLT",
    "AC_TESTER_DROP",
    "RECEPTACLE_TEST",
    "AFCI",
    "GFCI",
    "GFCI_TRIP_CURR",
    "GFCI_TRIP_TIME",
    "EDP_TRIP_CURR",
    "NEUTRAL_GROUND",
    "HOT_IMPEDANCE",
    "NEUTRAL_IMPEDANCE",
    "GROUND_IMPEDANCE",
    "SHORT_CIRC_CURRENT",
    "EMISSIVITY",
    "RESMOISTURE",
    "GROUP",
    "CAPMOISTURE",
    "SOILMOISTURE",
    "AREA",
    "VOLUME",
    "EMFFREQ",
    "EMFSTRENGTH",
    "WEIGHT",
    "IRRADIANCE",
    "BEARING",
    "PITCH",
    "LATITUDE",
    "LONGITUDE",
    "ALTITUDE",
};
constexpr std::array<const char*, 20> kAuxNames{"",    "DC",    "AC",  "INT", "EXT",  "",    "",
                                                "DEW", "AIR",   "IR",  "K",   "COND", "DB",  "WB",
                                                "WME", "AC+DC", "VFD", "THD", "PF",   "WGBT"};
constexpr std::array<const char*, 12> kMeasNames{"",     "MIN", "MAX",    "PEAKMIN", "PEAKMAX", "PEAKTOPEAK",
                                                 "MEAN", "RMS", "MEDIAN", "ALARM",   "HOLD",    "ERROR"};

template <std::size_t N>
const char* NameOf(const std::array<const char*, N>& table, unsigned index) {
    return index < N ? table[index] : table[0];
}

template <std::size_t N>
unsigned IndexOf(const std::array<const char*, N>& table, const char* text) {
    if (text == nullptr) {
        return 0;
    }
    for (unsigned i = 0; i < N; ++i) {
        if (std::strcmp(table[i], text) == 0) {
            return i;
        }
    }
    return 0;
}

template <typename T>
RESULT StoreCompared(T& field, T value) {
    if (field == value) {
        return VEXO::ERR_NO_CHANGE;
    }
    field = value;
    return VEXO::RES_OK;
}

}  // namespace

const char* CExtSensor::ESQuantityToString(ES_QUANTITY quantity) {
    return NameOf(kQuantityNames, quantity);
}
const char* CExtSensor::ESAuxToString(ES_AUX_INFO aux) {
    return NameOf(kAuxNames, aux);
}
const char* CExtSensor::ESMeasInfoToString(ES_MEAS_INFO meas) {
    return NameOf(kMeasNames, meas);
}
ES_QUANTITY CExtSensor::ESStringToQuantity(const char* text) {
    return IndexOf(kQuantityNames, text);
}
ES_AUX_INFO CExtSensor::ESStringToAux(const char* text) {
    return IndexOf(kAuxNames, text);
}
ES_MEAS_INFO CExtSensor::ESStringToMeasInfo(const char* text) {
    return IndexOf(kMeasNames, text);
}

CExtSensor::CExtSensor(EXT_SENSOR_TYPE_T type, unsigned id)
    : mType(type), mId(id), mLabel(std::to_wstring(id)) {}

CExtSensor::~CExtSensor() {
    VEXO::CloseServerResource(mNode);
}

int CExtSensor::SetActive(bool active) {
    if (mActive == active) {
        return 0;
    }
    mActive = active;
    return 1;
}

void CExtSensor::SetLabel(const std::wstring& label) {
    mLabel = label.substr(0, kMaxLabel);
}

bool CExtSensor::InitFunc(VEXO::CServerResource* parent) {
    if (parent == nullptr) {
        return false;
    }
    const std::string name = std::to_string(mId);
    VEXO::CResource* existing = nullptr;
    if (parent->OpenChild(VEXO::CResourcePath(name.c_str()), &existing) == VEXO::RES_OK) {
        mNode = static_cast<VEXO::CServerResource*>(existing);
        return false;
    }
    auto* node = new VEXO::CServerResource(
        name.c_str(), VEXO::CResource::RES_INDEX,
        VEXO::CResource::RES_DEFAULT | VEXO::CResource::RES_NOTIFY_PARENT | VEXO::CResource::RES_SUBSCR);
    if (VEXO::AddChildAndOpen(parent, node) != VEXO::RES_OK) {
        return false;
    }
    mNode = node;
    return true;
}

void CExtSensor::CopyBase(const CExtSensor& other) {
    mContainer = other.mContainer;
    mImageType = other.mImageType;
    mType = other.mType;
    mId = other.mId;
    mLabel = other.mLabel;
    mActive = other.mActive;
}

void CExtSensor::ShareNode(VEXO::CServerResource* node) {
    CSystemImagePart::CheckedOpen(node);
    VEXO::CloseServerResource(mNode);
    mNode = node;
}

CEGeneral::CEGeneral(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
                     unsigned slot, const Fields& fields, const CResourceValue& value)
    : CExtSensor(EXT_SENSOR_GENERAL, slot), mFields(fields), mValue(value) {
    mContainer = container;
    mImageType = imageType;
    mFields.name.resize(std::min<std::size_t>(mFields.name.size(), kMaxName));
    if (InitFunc(parent)) {
        AddExtSensorGeneralLeaves(GetNode(), slot, container, imageType);
    }
}

void CEGeneral::GetTime(std::uint32_t& seconds, std::uint32_t& milliseconds) const {
    seconds = mFields.time;
    milliseconds = mFields.timeMs;
}

void CEGeneral::GetMeasFunc(unsigned& type, unsigned& id) const {
    type = mFields.measFuncType;
    id = mFields.measFuncId;
}

void CEGeneral::GetSensor(std::string& name, std::uint64_t& id) const {
    name = mFields.name;
    id = mFields.sensorId;
}

void CEGeneral::GetPos(std::uint16_t& x, std::uint16_t& y) const {
    x = mFields.x;
    y = mFields.y;
}

RESULT CEGeneral::GetValue(CResourceValue& value) const {
    return value.Set(mValue, true);
}

RESULT CEGeneral::SetQuantity(ES_QUANTITY quantity) {
    return StoreCompared(mFields.quantity, quantity);
}
RESULT CEGeneral::SetAuxInfo(ES_AUX_INFO aux) {
    return StoreCompared(mFields.auxInfo, aux);
}
RESULT CEGeneral::SetMeasInfo(ES_MEAS_INFO meas) {
    return StoreCompared(mFields.measInfo, meas);
}
RESULT CEGeneral::SetState(ES_GENERAL_STATE state) {
    return StoreCompared(mFields.state, state);
}
RESULT CEGeneral::SetValuePrec(std::uint16_t precision) {
    return StoreCompared(mFields.precision, precision);
}
RESULT CEGeneral::SetIsDiff(bool isDiff) {
    return StoreCompared(mFields.isDiff, isDiff);
}
RESULT CEGeneral::SetPos(std::uint16_t x, std::uint16_t y) {
    if (mFields.x == x && mFields.y == y) {
        return VEXO::ERR_NO_CHANGE;
    }
    mFields.x = x;
    mFields.y = y;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetMeasFunc(unsigned type, unsigned id) {
    if (mFields.measFuncType == type && mFields.measFuncId == id) {
        return VEXO::ERR_NO_CHANGE;
    }
    mFields.measFuncType = type;
    mFields.measFuncId = id;
    return VEXO::RES_OK;
}

RESULT CEGeneral::SetSensor(const std::string& name, std::uint64_t id) {
    mFields.name = name.substr(0, kMaxName);
    mFields.sensorId = id;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetTime(std::uint32_t seconds, std::uint32_t milliseconds) {
    mFields.time = seconds;
    mFields.timeMs = milliseconds;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetCount(std::uint32_t count) {
    mFields.count = count;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetValueValid(bool valid) {
    mFields.valueValid = valid;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetProtocolVer(int version) {
    mFields.protocolVersion = version;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetUnitPrefix(int prefix) {
    mFields.unitPrefix = prefix;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetChannelIndex(unsigned index) {
    mFields.channelIndex = index;
    return VEXO::RES_OK;
}
RESULT CEGeneral::SetValue(const CResourceValue& value) {
    return mValue.Set(value, true);
}

void CEGeneral::CopyContent(const CExtSensor& other) {
    const auto* general = dynamic_cast<const CEGeneral*>(&other);
    if (general == nullptr || general == this) {
        return;
    }
    CopyBase(*general);
    mFields = general->mFields;
    mValue.Set(general->mValue, true);
}

std::unique_ptr<CExtSensor> CEGeneral::AllocCopy() const {
    auto copy = std::make_unique<CEGeneral>(nullptr, mContainer, mImageType, GetId(), mFields, mValue);
    copy->CopyContent(*this);
    copy->ShareNode(GetNode());
    return copy;
}

unsigned CEGeneral::GetValueSize() const {
    char* bytes = nullptr;
    unsigned size = 0;
    if (mValue.GetAsTransparent(&bytes, size, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK) {
        return mValue.Type() == CResourceValue::RES_VAL_DOUBLE ? 8u : 0u;
    }
    return size;
}

unsigned CEGeneral::GetDataSize() const {
    return kRecordSize + GetValueSize();
}
