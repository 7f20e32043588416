// Thermal values and differences cross the C interface member by member.
#include <tkv/tkv.h>
#include "internal/convert.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace tkv::internal {
namespace {

static_assert(sizeof(TKV_ThermalDelta_) == sizeof(morva::image::ThermalDelta));
static_assert(offsetof(TKV_ThermalDelta_, unit) == 8 && offsetof(TKV_ThermalDelta_, state) == 12);
static_assert(sizeof(TKV_ThermalValue_) == sizeof(morva::image::ThermalValue));

TEST(ConvertThermal, ValuesAndDifferencesRoundTripWithUnknownUnitsAndStates) {
    const morva::image::ThermalValue values[] = {
        {23.5, morva::image::TemperatureUnit::Fahrenheit, 2},
        {-1.0, static_cast<morva::image::TemperatureUnit>(9), -3},
    };
    for (const auto& value : values) {
        const TKV_ThermalValue_ cValue = wrap(value);
        EXPECT_EQ(cValue.value, value.value);
        EXPECT_EQ(cValue.unit, static_cast<int32_t>(value.unit));
        EXPECT_EQ(cValue.state, value.state);
        EXPECT_EQ(unwrap(cValue), value);

        const morva::image::ThermalDelta delta{value.value, value.unit, value.state};
        const TKV_ThermalDelta_ cDelta = wrap(delta);
        EXPECT_EQ(cDelta.unit, static_cast<int32_t>(value.unit));
        EXPECT_EQ(unwrap(cDelta), delta);
    }
}

}  // namespace
}  // namespace tkv::internal
