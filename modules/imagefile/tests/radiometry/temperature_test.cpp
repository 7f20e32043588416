#include <imagefile/radiometry/temperature.h>

#include <gtest/gtest.h>

namespace {

using VEXO::CTemperature;

constexpr auto kKelvin = CTemperature::TEMP_UNIT_KELVIN;
constexpr auto kCelsius = CTemperature::TEMP_UNIT_CELSIUS;
constexpr auto kFahrenheit = CTemperature::TEMP_UNIT_FAHRENHEIT;
constexpr auto kOwn = CTemperature::TEMP_UNIT_OWN;

CTemperature::TEMP_UNIT_T Unlisted(int unit) {
    return static_cast<CTemperature::TEMP_UNIT_T>(unit);
}

TEST(Temperature, AbsoluteValuesConvertBetweenUnits) {
    const CTemperature boiling(100.0, kCelsius);
    EXPECT_DOUBLE_EQ(static_cast<double>(boiling), 373.15);
    EXPECT_DOUBLE_EQ(boiling.Value(kFahrenheit), 212.0);
    EXPECT_DOUBLE_EQ(boiling.Value(kOwn), 100.0);
    EXPECT_FALSE(boiling.GetIsDiff());

    const CTemperature body(98.6, kFahrenheit);
    EXPECT_NEAR(body.Value(kCelsius), 37.0, 1e-12);
    EXPECT_DOUBLE_EQ(CTemperature(300.0).Value(kKelvin), 300.0);
    EXPECT_EQ(CTemperature(300.0).GetUnit(), kKelvin);
}

TEST(Temperature, DifferencesScaleWithoutShift) {
    CTemperature diff(kCelsius, true);
    diff.Set(10.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(diff), 10.0);
    EXPECT_DOUBLE_EQ(diff.Value(kFahrenheit), 18.0);
    EXPECT_DOUBLE_EQ(diff.Value(kKelvin), 10.0);

    diff.Set(9.0, kFahrenheit);
    EXPECT_DOUBLE_EQ(static_cast<double>(diff), 5.0);
    EXPECT_EQ(diff.GetUnit(), kFahrenheit);
}

TEST(Temperature, UnlistedUnitsConvertNothing) {
    const CTemperature odd(20.0, Unlisted(7));
    EXPECT_EQ(odd.GetUnit(), Unlisted(7));
    EXPECT_EQ(static_cast<double>(odd), 0.0);
    EXPECT_EQ(odd.Value(kOwn), 0.0);
    EXPECT_EQ(odd.Value(Unlisted(7)), 0.0);
    EXPECT_EQ(odd.Value(kKelvin), 0.0);

    CTemperature kept(300.0);
    kept.Set(25.0, Unlisted(9));
    EXPECT_EQ(static_cast<double>(kept), 300.0);
    EXPECT_EQ(kept.GetUnit(), Unlisted(9));
    // The own-unit marker is no unit of its own.
    kept.SetUnit(kOwn);
    kept.Set(1.0);
    EXPECT_EQ(static_cast<double>(kept), 300.0);
    EXPECT_EQ(kept.Value(kOwn), 0.0);
}

TEST(Temperature, AssignmentKeepsTheTargetsUnit) {
    CTemperature display(kFahrenheit, false);
    display = CTemperature(300.0);
    EXPECT_EQ(display.GetUnit(), kFahrenheit);
    EXPECT_DOUBLE_EQ(static_cast<double>(display), 300.0);
    EXPECT_NEAR(display.Value(kOwn), 80.33, 1e-9);

    CTemperature diff(kCelsius, true);
    display = diff;
    EXPECT_TRUE(display.GetIsDiff());
    EXPECT_EQ(display.GetUnit(), kFahrenheit);

    CTemperature widened(kCelsius, false);
    widened = 293.15f;
    EXPECT_EQ(static_cast<double>(widened), 293.1499938964844);
    widened = 293.15;
    EXPECT_EQ(static_cast<double>(widened), 293.15);
    EXPECT_EQ(widened.GetUnit(), kCelsius);
}

TEST(Temperature, SetUnitOnlyChangesTheReading) {
    CTemperature t(300.0);
    t.SetUnit(kCelsius);
    EXPECT_DOUBLE_EQ(t.Value(kKelvin), 300.0);
    EXPECT_NEAR(t.Value(kOwn), 26.85, 1e-12);
    t.SetIsDiff(true);
    EXPECT_TRUE(t.GetIsDiff());
    EXPECT_DOUBLE_EQ(t.Value(kOwn), 300.0);
}

}  // namespace
