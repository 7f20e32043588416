// Calculation and marker switches, labels and local thermal parameters of the measurement facet.
#include <formats/alpha/measurement_internal.h>

#include <formats/alpha/sysimg.h>
#include <imagefile/measurement/measure_func.h>

#include <image/distance_unit.h>
#include <morva/utf.h>

#include <stdexcept>

namespace morva::formats::alpha {

bool MeasurementInternal::getMaskBit(MeasureType type, int id, std::uint16_t bit) const {
    const auto* function = GetMeasureFunc(type, id);
    return function != nullptr && (function->GetCalcMask() & bit) != 0;
}

// Takes effect at the next recalculation another change starts.
void MeasurementInternal::setMaskBit(MeasureType type, int id, std::uint16_t bit, bool on) {
    if (auto* function = GetMeasureFunc(type, id)) {
        const auto mask = function->GetCalcMask();
        function->SetCalcMask(static_cast<std::uint16_t>(on ? mask | bit : mask & ~bit));
    }
}

void MeasurementInternal::setMaxMarker(MeasureType type, int id, bool on) {
    setMaskBit(type, id, 0x08, on);
}
void MeasurementInternal::setMinMarker(MeasureType type, int id, bool on) {
    setMaskBit(type, id, 0x20, on);
}
bool MeasurementInternal::getAvgCalc(MeasureType type, int id) const {
    return getMaskBit(type, id, 0x40);
}
void MeasurementInternal::setAvgCalc(MeasureType type, int id, bool on) {
    setMaskBit(type, id, 0x40, on);
}
bool MeasurementInternal::getMinCalc(MeasureType type, int id) const {
    return getMaskBit(type, id, 0x10);
}
void MeasurementInternal::setMinCalc(MeasureType type, int id, bool on) {
    setMaskBit(type, id, 0x10, on);
}
bool MeasurementInternal::getMaxCalc(MeasureType type, int id) const {
    return getMaskBit(type, id, 0x04);
}
void MeasurementInternal::setMaxCalc(MeasureType type, int id, bool on) {
    setMaskBit(type, id, 0x04, on);
}
void MeasurementInternal::setAreaCalc(MeasureType type, int id, bool on) {
    setMaskBit(type, id, 0x2000, on);
}
bool MeasurementInternal::getAreaCalc(MeasureType type, int id) const {
    return getMaskBit(type, id, 0x2000);
}

std::string MeasurementInternal::getLabel(MeasureType type, int id) const {
    bool active = false;
    const auto* function = GetMeasureFunc(type, id, active);
    return function != nullptr && active ? wstringToUtf8(function->GetLabel()) : std::string();
}

void MeasurementInternal::setLabel(MeasureType type, int id, const std::string& label) {
    const auto wide = utf8ToWstring(label);
    if (wide.size() > CMarkerBase::kMaxLabel) {
        throw std::invalid_argument("label too long");
    }
    bool active = false;
    if (auto* function = GetMeasureFunc(type, id, active); function != nullptr && active) {
        function->SetLabel(wide.c_str());
    }
}

bool MeasurementInternal::getLocalParamEnabled(MeasureType type, int id, MFLOPmskEnum bit) const {
    return (RequireMeasureFunc(type, id).GetLocalParamMask() & bit) != 0;
}

void MeasurementInternal::setLocalParamEnabled(MeasureType type, int id, MFLOPmskEnum bit, bool on) {
    auto& function = RequireMeasureFunc(type, id);
    const auto mask = function.GetLocalParamMask();
    function.SetLocalParamMask(static_cast<std::uint16_t>(on ? mask | bit : mask & ~bit));
    mImage.recalcMeasure();
}

double MeasurementInternal::getLocalEmissivity(MeasureType type, int id) const {
    return RequireMeasureFunc(type, id).GetLocalEmissivity();
}

void MeasurementInternal::setLocalEmissivity(MeasureType type, int id, double emissivity) {
    if (!(emissivity > 0.0 && emissivity <= 1.0)) {
        throw std::invalid_argument("Emissivity must be in the range (0.0, 1.0]");
    }
    RequireMeasureFunc(type, id).SetLocalEmissivity(static_cast<float>(emissivity));
    mImage.recalcMeasure();
}

bool MeasurementInternal::getLocalEmissivityEnabled(MeasureType type, int id) const {
    return getLocalParamEnabled(type, id, MFLOP_EMISSIVITY);
}
void MeasurementInternal::setLocalEmissivityEnabled(MeasureType type, int id, bool on) {
    setLocalParamEnabled(type, id, MFLOP_EMISSIVITY, on);
}

double MeasurementInternal::getLocalDistance(MeasureType type, int id) const {
    return image::convertDistance(image::DistanceUnit::meter, RequireMeasureFunc(type, id).GetLocalDistance(),
                                  mBasic.getDistanceUnit());
}

void MeasurementInternal::setLocalDistance(MeasureType type, int id, double distance) {
    if (!(distance > 0.0)) {
        throw std::invalid_argument("Distance must be a positive number");
    }
    const double metres =
        image::convertDistance(mBasic.getDistanceUnit(), distance, image::DistanceUnit::meter);
    RequireMeasureFunc(type, id).SetLocalDistance(static_cast<float>(metres));
    mImage.recalcMeasure();
}

bool MeasurementInternal::getLocalDistanceEnabled(MeasureType type, int id) const {
    return getLocalParamEnabled(type, id, MFLOP_DISTANCE);
}
void MeasurementInternal::setLocalDistanceEnabled(MeasureType type, int id, bool on) {
    setLocalParamEnabled(type, id, MFLOP_DISTANCE, on);
}

image::ThermalValue MeasurementInternal::getLocalReflectedTemp(MeasureType type, int id) const {
    const double kelvin = RequireMeasureFunc(type, id).GetLocalTAmb();
    const auto unit = imageUnit();
    switch (unit) {
        case image::TemperatureUnit::Celsius:
            return {kelvin - 273.15, unit, image::validState};
        case image::TemperatureUnit::Fahrenheit:
            return {(kelvin - 273.15) * 9 / 5 + 32, unit, image::validState};
        default:
            return {kelvin, image::TemperatureUnit::Kelvin, image::validState};
    }
}

void MeasurementInternal::setLocalReflectedTemp(MeasureType type, int id,
                                                const image::ThermalValue& temperature) {
    double kelvin = temperature.value;
    if (temperature.unit == image::TemperatureUnit::Celsius) {
        kelvin = temperature.value + 273.15;
    } else if (temperature.unit == image::TemperatureUnit::Fahrenheit) {
        kelvin = (temperature.value - 32) * 5 / 9 + 273.15;
    }
    if (!(kelvin > 0.0)) {
        throw std::invalid_argument("Reflected temperature must be larger than absolute zero");
    }
    RequireMeasureFunc(type, id).SetLocalTAmb(static_cast<float>(kelvin));
    mImage.recalcMeasure();
}

bool MeasurementInternal::getLocalReflectedTempEnabled(MeasureType type, int id) const {
    return getLocalParamEnabled(type, id, MFLOP_TAMB);
}
void MeasurementInternal::setLocalReflectedTempEnabled(MeasureType type, int id, bool on) {
    setLocalParamEnabled(type, id, MFLOP_TAMB, on);
}

}  // namespace morva::formats::alpha
