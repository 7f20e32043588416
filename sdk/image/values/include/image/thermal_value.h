#pragma once
// A temperature as the SDK hands it out: a number, the unit it is expressed in and a validity state.
// The C interface mirrors this record member by member, so its layout is fixed.

#include <cstdint>

namespace morva::image {

enum class TemperatureUnit : std::int32_t { Celsius = 0, Fahrenheit = 1, Kelvin = 2 };

struct ThermalValue {
    double value = 0.0;
    TemperatureUnit unit = TemperatureUnit::Celsius;
    // 0 undefined, 1 valid; higher values mark values outside the calibrated range and the like.
    std::int32_t state = 0;
};

}  // namespace morva::image
