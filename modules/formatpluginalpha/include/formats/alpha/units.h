#pragma once
// Units and measurement results between the image records and the thermal image API: the records' own
// temperature units and the results of a measurement function as the API's thermal values.

#include <image/thermal_value.h>
#include <imagefile/measurement/measure_func_types.h>
#include <imagefile/radiometry/temperature.h>

class CMeasureFunc;

namespace morva::formats::alpha {

// Celsius 2, Fahrenheit 3, Kelvin 1; another value throws std::invalid_argument("Invalid temperature unit").
VEXO::CTemperature::TEMP_UNIT_T morvaToDrzTemperature(image::TemperatureUnit unit);
// The inverse; the records' "own unit" (4) throws std::invalid_argument("Unsupported temperature unit"),
// another value "Invalid temperature unit".
image::TemperatureUnit drzToMorvaTemperature(VEXO::CTemperature::TEMP_UNIT_T unit);

// A result of the function in unit; the state is the result's when it is 1 to 7, else 0.
image::ThermalValue getAbsoluteResult(const CMeasureFunc& function, MFRidEnum result,
                                      VEXO::CTemperature::TEMP_UNIT_T unit);
// The same for a result that is a temperature difference.
image::ThermalDelta getDeltaResult(const CMeasureFunc& function, MFRidEnum result,
                                   VEXO::CTemperature::TEMP_UNIT_T unit);

}  // namespace morva::formats::alpha
