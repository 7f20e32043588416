#include <image/thermal_value.h>

#include <cstddef>

namespace morva::image {

// The C record {double value; int32 unit; int32 state} is converted member-wise, so keep the same shape.
static_assert(sizeof(TemperatureUnit) == 4);
static_assert(offsetof(ThermalValue, value) == 0);
static_assert(offsetof(ThermalValue, unit) == 8);
static_assert(offsetof(ThermalValue, state) == 12);
static_assert(sizeof(ThermalValue) == 16);

}  // namespace morva::image
