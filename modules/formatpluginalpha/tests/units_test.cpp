// Unit conversions between the image records and the API, and measurement results as thermal values.

#include <formats/alpha/sysimg.h>
#include <formats/alpha/units.h>
#include <gtest/gtest.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/measurement/measure_data.h>

namespace morva::formats::alpha {
namespace {

using Drz = VEXO::CTemperature;

TEST(AlphaUnits, TemperatureUnitsMapBothWays) {
    const std::pair<image::TemperatureUnit, Drz::TEMP_UNIT_T> pairs[] = {
        {image::TemperatureUnit::Celsius, Drz::TEMP_UNIT_CELSIUS},
        {image::TemperatureUnit::Fahrenheit, Drz::TEMP_UNIT_FAHRENHEIT},
        {image::TemperatureUnit::Kelvin, Drz::TEMP_UNIT_KELVIN},
    };
    for (const auto& [morva, drz] : pairs) {
        EXPECT_EQ(morvaToDrzTemperature(morva), drz);
        EXPECT_EQ(drzToMorvaTemperature(drz), morva);
    }
    const auto expectThrow = [](auto call, const char* text) {
        try {
            call();
            ADD_FAILURE() << "no exception for " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), text);
        }
    };
    expectThrow([] { morvaToDrzTemperature(static_cast<image::TemperatureUnit>(3)); },
                "Invalid temperature unit");
    expectThrow([] { drzToMorvaTemperature(Drz::TEMP_UNIT_OWN); }, "Unsupported temperature unit");
    expectThrow([] { drzToMorvaTemperature(static_cast<Drz::TEMP_UNIT_T>(0)); }, "Invalid temperature unit");
}

TEST(AlphaUnits, UncalculatedResultIsZeroKelvinWithoutState) {
    SysImg image;
    bool active = false;
    const auto* spot = image.getMeasureData()->GetMSpot(1, active);
    ASSERT_NE(spot, nullptr);
    const auto value = getAbsoluteResult(*spot, static_cast<MFRidEnum>(1), Drz::TEMP_UNIT_CELSIUS);
    EXPECT_DOUBLE_EQ(value.value, -273.15);
    EXPECT_EQ(value.unit, image::TemperatureUnit::Celsius);
    EXPECT_EQ(value.state, 0);
    // A difference has no offset.
    const auto delta = getDeltaResult(*spot, static_cast<MFRidEnum>(7), Drz::TEMP_UNIT_FAHRENHEIT);
    EXPECT_DOUBLE_EQ(delta.value, 0.0);
    EXPECT_EQ(delta.unit, image::TemperatureUnit::Fahrenheit);
}

}  // namespace
}  // namespace morva::formats::alpha
