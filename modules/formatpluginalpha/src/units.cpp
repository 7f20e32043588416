// Units and measurement results between the image records and the thermal image API.

#include <formats/alpha/units.h>

#include <stdexcept>

#include <imagefile/measurement/measure_func.h>

namespace morva::formats::alpha {

namespace {

constexpr unsigned kLastResultState = 7;

template <typename Thermal>
Thermal result(const CMeasureFunc& function, MFRidEnum id, VEXO::CTemperature::TEMP_UNIT_T unit,
               bool isDiff) {
    VEXO::CTemperature temperature(VEXO::CTemperature::TEMP_UNIT_KELVIN, isDiff);
    const unsigned state = function.GetResult(id, temperature);
    Thermal value;
    value.unit = drzToMorvaTemperature(unit);
    value.value = temperature.Value(unit);
    value.state = state >= 1 && state <= kLastResultState ? static_cast<std::int32_t>(state) : 0;
    return value;
}

}  // namespace

VEXO::CTemperature::TEMP_UNIT_T morvaToDrzTemperature(image::TemperatureUnit unit) {
    switch (unit) {
        case image::TemperatureUnit::Celsius:
            return VEXO::CTemperature::TEMP_UNIT_CELSIUS;
        case image::TemperatureUnit::Fahrenheit:
            return VEXO::CTemperature::TEMP_UNIT_FAHRENHEIT;
        case image::TemperatureUnit::Kelvin:
            return VEXO::CTemperature::TEMP_UNIT_KELVIN;
    }
    throw std::invalid_argument("Invalid temperature unit");
}

image::TemperatureUnit drzToMorvaTemperature(VEXO::CTemperature::TEMP_UNIT_T unit) {
    switch (unit) {
        case VEXO::CTemperature::TEMP_UNIT_KELVIN:
            return image::TemperatureUnit::Kelvin;
        case VEXO::CTemperature::TEMP_UNIT_CELSIUS:
            return image::TemperatureUnit::Celsius;
        case VEXO::CTemperature::TEMP_UNIT_FAHRENHEIT:
            return image::TemperatureUnit::Fahrenheit;
        case VEXO::CTemperature::TEMP_UNIT_OWN:
            throw std::invalid_argument("Unsupported temperature unit");
    }
    throw std::invalid_argument("Invalid temperature unit");
}

image::ThermalValue getAbsoluteResult(const CMeasureFunc& function, MFRidEnum id,
                                      VEXO::CTemperature::TEMP_UNIT_T unit) {
    return result<image::ThermalValue>(function, id, unit, false);
}

image::ThermalDelta getDeltaResult(const CMeasureFunc& function, MFRidEnum id,
                                   VEXO::CTemperature::TEMP_UNIT_T unit) {
    return result<image::ThermalDelta>(function, id, unit, true);
}

}  // namespace morva::formats::alpha
