#include <image/distance_unit.h>
#include <image/thermal_value.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace morva::image {
namespace {

constexpr auto C = TemperatureUnit::Celsius;
constexpr auto F = TemperatureUnit::Fahrenheit;
constexpr auto K = TemperatureUnit::Kelvin;
constexpr auto badUnit = static_cast<TemperatureUnit>(7);

struct FormatCase {
    ThermalValue value;
    TemperatureUnit unit;
    const char* text;
};

TEST(ThermalValueFormat, WritesSymbolAndNumberInTheRequestedUnit) {
    const FormatCase cases[] = {
        {{23.46, C, 1}, C, "23.5C"},
        {{20.0, C, 2}, C, ">20.0C"},
        {{20.0, C, 3}, C, "<20.0C"},
        {{20.0, C, 4}, C, "O20.0C"},
        {{20.0, C, 5}, C, "*20.0C"},
        {{20.0, C, 6}, C, "~20.0C"},
        {{20.0, C, 7}, C, "d20.0C"},
        {{123.0, K, 0}, C, "U"},
        {{123.0, C, 9}, C, "123.0C"},
        {{123.0, C, -1}, C, "123.0C"},
        // 273.15 is stored just below its decimal form.
        {{0.0, C, 1}, K, "273.1K"},
        {{100.0, C, 1}, F, "212.0F"},
        {{373.15, K, 1}, F, "212.0F"},
        {{212.0, F, 1}, C, "100.0C"},
        {{32.0, F, 1}, K, "273.1K"},
        {{300.0, K, 1}, C, "26.9C"},
        // A unit outside the enumeration: no conversion and no letter.
        {{300.0, K, 1}, badUnit, "300.0"},
        {{300.0, badUnit, 1}, C, "300.0C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatValue(c.value, c.unit), c.text) << c.value.value << " state " << c.value.state;
    }
}

TEST(ThermalValueFormat, DifferencesScaleWithoutOffset) {
    const FormatCase cases[] = {
        {{10.0, C, 1}, F, "18.0F"}, {{10.0, C, 1}, K, "10.0K"},  {{10.0, K, 1}, F, "18.0F"},
        {{18.0, F, 1}, C, "10.0C"}, {{18.0, F, 2}, K, ">10.0K"}, {{18.0, F, 0}, K, "U"},
    };
    for (const auto& c : cases) {
        const ThermalDelta delta{c.value.value, c.value.unit, c.value.state};
        EXPECT_EQ(formatValue(delta, c.unit), c.text) << c.value.value;
    }
}

TEST(ThermalValueFormat, StreamsUseTheValuesOwnUnitAndTagsKeepFixedNotation) {
    std::ostringstream out;
    out << ThermalValue{23.46, C, 1} << ' ' << ThermalDelta{1.0, F, 1} << ' ' << Kelvin{1.25} << ' ' << 2.0;
    // The tag leaves the stream in fixed notation with one decimal.
    EXPECT_EQ(out.str(), "23.5C 1.0F 1.2K 2.0");
    EXPECT_EQ(formatValue(ThermalValue{-40.0, F, 1}), "-40.0F");
}

TEST(ThermalValueConversion, FollowsTheRecordsOrderOfOperations) {
    EXPECT_EQ(convertTemperature(0.0, C, K), 273.15);
    EXPECT_EQ(convertTemperature(300.0, K, F), (300.0 - 273.15) * 9 / 5 + 32);
    EXPECT_EQ(convertTemperature(50.0, F, K), (50.0 - 32) * 5 / 9 + 273.15);
    EXPECT_EQ(convertTemperature(-40.0, C, F), -40.0);
    EXPECT_EQ(convertTemperature(12.5, K, K), 12.5);
    EXPECT_EQ(convertTemperature(12.5, badUnit, K), 12.5);
    EXPECT_EQ(convertTemperatureDifference(10.0, K, C), 10.0);
    EXPECT_EQ(convertTemperatureDifference(9.0, F, K), 5.0);
}

TEST(ThermalValueStatus, SymbolsMapToStatesButNotAllOfThemBack) {
    const std::pair<char, std::int32_t> cases[] = {
        {'=', 1},
        {'>', 2},
        {'<', 3},
        {'O', 4},
        {'~', 6},
        // '*' and 'd' are written for states 5 and 7 but read back as undefined.
        {'*', 0},
        {'d', 0},
        {'U', 0},
        {'x', 0},
        {'\0', 0},
    };
    for (const auto& [symbol, state] : cases) {
        EXPECT_EQ(getStatusStateFromSymbol(symbol), state) << symbol;
    }
}

TEST(DistanceUnitConversion, ConvertsBetweenMetersAndFeet) {
    constexpr double feetPerMeter = 3.2808398950131235;
    EXPECT_EQ(convertDistance(DistanceUnit::meter, 1.0, DistanceUnit::feet), feetPerMeter);
    EXPECT_EQ(convertDistance(DistanceUnit::feet, feetPerMeter, DistanceUnit::meter), 1.0);
    EXPECT_EQ(convertDistance(DistanceUnit::feet, 2.5, DistanceUnit::feet), 2.5);
    EXPECT_EQ(convertDistance(DistanceUnit::meter, 2.5, DistanceUnit::meter), 2.5);
}

TEST(DistanceUnitConversion, RefusesUnitsOutsideTheEnumeration) {
    const auto bad = static_cast<DistanceUnit>(2);
    for (const auto& [from, to] : {std::pair{bad, DistanceUnit::meter}, std::pair{DistanceUnit::feet, bad}}) {
        try {
            convertDistance(from, 1.0, to);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Invalid distance unit conversion");
        }
    }
}

}  // namespace
}  // namespace morva::image
