// SysImg lookups of single parts for the facets: palette, external sensors, isotherms and the alarms that
// show themselves through an isotherm.

#include <formats/alpha/sysimg.h>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/system_image/ext_sensor_data.h>
#include <imagefile/system_image/palette_data.h>

namespace morva::formats::alpha {

namespace {

constexpr unsigned kLastIsothermId = 14;
// The alarms an isotherm id is looked up in, in this order.
constexpr unsigned kIndicatorAlarms[] = {1, 2};

template <typename Alarm>
using AlarmGetter = Alarm* (CAlarmData::*)(unsigned, bool&) const;

template <typename Alarm>
std::pair<Alarm*, bool> alarmOf(const CAlarmData* alarms, AlarmGetter<Alarm> get, unsigned n) {
    if (alarms == nullptr) {
        return {nullptr, false};
    }
    bool found = false;
    auto* alarm = (alarms->*get)(n, found);
    return {alarm, found};
}

template <typename Alarm>
std::pair<Alarm*, bool> alarmShowing(const CAlarmData* alarms, AlarmGetter<Alarm> get, unsigned isothermId) {
    for (const auto n : kIndicatorAlarms) {
        if (const auto [alarm, found] = alarmOf(alarms, get, n);
            alarm != nullptr && alarm->GetIsoIndicatorId() == isothermId) {
            return {alarm, found};
        }
    }
    return {nullptr, false};
}

}  // namespace

PALETTE_DATA_T* SysImg::getPaletteData() const {
    auto* palette = dynamic_cast<CPaletteData*>(part(SYSIMG_PALETTE_DATA));
    return palette != nullptr ? palette->GetPaletteData() : nullptr;
}

unsigned char* SysImg::getPaletteColors() const {
    auto* palette = dynamic_cast<CPaletteData*>(part(SYSIMG_PALETTE_DATA));
    return palette != nullptr ? palette->GetPaletteColors() : nullptr;
}

CExternalSensorData* SysImg::getExternalSensorData() const {
    return dynamic_cast<CExternalSensorData*>(part(SYSIMG_EXTERNAL_SENSOR_DATA));
}

std::pair<CMIsotherm*, bool> SysImg::getIsotherm(unsigned id) const {
    auto* measure = getMeasureData();
    if (measure == nullptr) {
        return {nullptr, false};
    }
    bool found = false;
    auto* isotherm = measure->GetMIsotherm(id, found);
    return {isotherm, isotherm != nullptr && found};
}

unsigned SysImg::getIsothermCount() const {
    unsigned count = 0;
    for (unsigned id = 1; id <= kLastIsothermId; ++id) {
        count += getIsotherm(id).second ? 1 : 0;
    }
    return count;
}

std::pair<unsigned, bool> SysImg::getFirst() const {
    return getNext(0);
}

std::pair<unsigned, bool> SysImg::getNext(unsigned id) const {
    for (unsigned next = id + 1; next <= kLastIsothermId && next > id; ++next) {
        if (getIsotherm(next).second) {
            return {next, true};
        }
    }
    return {0, false};
}

CAlarmData* SysImg::alarmPart() const {
    return dynamic_cast<CAlarmData*>(part(SYSIMG_ALARM_DATA));
}

std::pair<CAHumidity*, bool> SysImg::getHumidityAlarm(unsigned n) const {
    return alarmOf(alarmPart(), &CAlarmData::GetHumidityAlarm, n);
}

std::pair<CAInsulation*, bool> SysImg::getInsulationAlarm(unsigned n) const {
    return alarmOf(alarmPart(), &CAlarmData::GetInsulationAlarm, n);
}

std::pair<CAHumidity*, bool> SysImg::getHumidityAlarmFromIsoId(unsigned isothermId) const {
    return alarmShowing(alarmPart(), &CAlarmData::GetHumidityAlarm, isothermId);
}

std::pair<CAInsulation*, bool> SysImg::getInsulationAlarmFromIsoId(unsigned isothermId) const {
    return alarmShowing(alarmPart(), &CAlarmData::GetInsulationAlarm, isothermId);
}

}  // namespace morva::formats::alpha
