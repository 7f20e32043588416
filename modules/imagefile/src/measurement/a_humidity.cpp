#include <imagefile/measurement/a_humidity.h>

#include <cmath>

#include <imagefile/measurement/alarm_instr.h>

using VEXO::RESULT;

namespace {

constexpr double kZeroCelsius = 273.15;
// Magnus formula over water: saturation pressure 0.611 kPa x exp(17.27 t / (t + 237.3)).
constexpr double kMagnusA = 17.27;
constexpr double kMagnusB = 237.3;
constexpr double kMagnusP0 = 0.611;

// The temperature at which water vapour of pressure kPa saturates (reaches the level) again.
double SaturationTemp(double pressure, double level) {
    return kMagnusB / (kMagnusA / std::log(pressure / (level * kMagnusP0)) - 1.0) + kZeroCelsius;
}

bool Fraction(float value) {
    return std::isfinite(value) && value > 0.0f && value <= 1.0f;
}

}  // namespace

CAHumidity::CAHumidity() {
    InitFunc(ALARM_HUMIDITY, nullptr, nullptr, SYSIMG_TYPE_T{}, 0, AM_COND_BELOW, 1, 0);
}

CAHumidity::CAHumidity(VEXO::CServerResource* kindNode, CSystemImageContainer* container,
                       SYSIMG_TYPE_T imageType, unsigned id, AM_ALARM_CONDITION condition,
                       unsigned isoIndicatorId, std::uint16_t flags, float atmTemp, float relAirHumidity,
                       float humidityLevel, unsigned coverageBoxId, float coverageThreshold) {
    InitFunc(ALARM_HUMIDITY, &kindNode, container, imageType, id, condition, isoIndicatorId, flags);
    if (kindNode != nullptr) {
        AddAlarmLeaves(kindNode, ALARM_HUMIDITY, id, container, imageType);
    }
    StoreCoverage(coverageBoxId, coverageThreshold);
    SetAirParams(atmTemp, relAirHumidity, humidityLevel, false);
}

bool CAHumidity::Derive(float atmTemp, float relAirHumidity, float level, float& dewpoint, float& threshold) {
    if (!std::isfinite(atmTemp) || atmTemp <= 0.0f || !Fraction(relAirHumidity) || !Fraction(level)) {
        return false;
    }
    const double t = static_cast<double>(atmTemp) - kZeroCelsius;
    const double pressure =
        (static_cast<double>(relAirHumidity) * kMagnusP0) * std::exp(kMagnusA * t / (t + kMagnusB));
    // Near -237.3 degrees C the vapour pressure runs to 0 or infinity: no saturation point.
    if (!std::isfinite(pressure) || pressure <= 0.0) {
        return false;
    }
    const double thresholdK = SaturationTemp(pressure, level);
    const double dewpointK = SaturationTemp(pressure, 1.0);
    if (!std::isfinite(thresholdK) || !std::isfinite(dewpointK)) {
        return false;
    }
    threshold = static_cast<float>(thresholdK);
    dewpoint = static_cast<float>(dewpointK);
    return std::isfinite(threshold) && std::isfinite(dewpoint);
}

RESULT CAHumidity::SetAirParams(float atmTemp, float relAirHumidity, float level, bool apply) {
    float dewpoint = 0.0f;
    float threshold = 0.0f;
    if (!Derive(atmTemp, relAirHumidity, level, dewpoint, threshold)) {
        return VEXO::ERR_OUT_OF_RANGE;
    }
    mAtmTemp = atmTemp;
    mRelAirHumidity = relAirHumidity;
    mLevel = level;
    mDewpoint = dewpoint;
    mThreshold = threshold;
    return apply ? SetFlags(GetFlags()) : VEXO::RES_OK;
}

RESULT CAHumidity::SetFlags(std::uint16_t flags) {
    return ApplyAreaFlags(flags, GetAlarmCondition() == AM_COND_BELOW, mThreshold);
}

void CAHumidity::CopyContent(const CMarkerBase* other) {
    const auto* alarm = dynamic_cast<const CAHumidity*>(other);
    if (alarm == nullptr || alarm == this) {
        return;
    }
    CopyAlarm(*alarm);
    mAtmTemp = alarm->mAtmTemp;
    mRelAirHumidity = alarm->mRelAirHumidity;
    mLevel = alarm->mLevel;
    mDewpoint = alarm->mDewpoint;
    mThreshold = alarm->mThreshold;
}

std::unique_ptr<CMarkerBase> CAHumidity::AllocCopy() const {
    return CopyOf(*this);
}

RESULT CAHumidity::SyncContent(const VEXO::CResourcePath& prefix) {
    float params[3] = {mAtmTemp, mRelAirHumidity, mLevel};
    return SyncAreaContent(prefix, {"atmTemp", "relAirHumidity", "relAirHumidityLevel"}, params,
                           [](CAlarm& alarm, const float* p) {
                               static_cast<CAHumidity&>(alarm).SetAirParams(p[0], p[1], p[2], false);
                           });
}
