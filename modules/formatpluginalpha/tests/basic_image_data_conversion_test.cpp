// The basic-data facet's units, signal and temperature conversions and its temperature table.

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "basic_image_data_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using image::TemperatureUnit;

TEST_F(BasicImageDataTest, StartsInKelvinAndMetres) {
    EXPECT_EQ(data.getTemperatureUnit(), TemperatureUnit::Kelvin);
    EXPECT_EQ(data.getDistanceUnit(), image::DistanceUnit::meter);
    const auto reflected = data.getReflTemp();
    EXPECT_EQ(reflected.unit, TemperatureUnit::Kelvin);
    EXPECT_EQ(reflected.state, image::validState);
    EXPECT_EQ(reflected.value, image.getBasicImageData()->objectParams.ambTemp);
}

TEST_F(BasicImageDataTest, TableAgreesWithEveryPixelInEveryUnit) {
    for (const auto unit : {TemperatureUnit::Kelvin, TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit}) {
        SCOPED_TRACE(static_cast<int>(unit));
        data.setTemperatureUnit(unit);
        const auto& table = data.getTemperatureLut(false);
        ASSERT_EQ(table.getWidth(), 65536);
        ASSERT_EQ(table.getHeight(), 1);
        ASSERT_EQ(table.getPixelType(), filterChain::PixelType::f32c1);
        std::size_t mismatches = 0;
        for (const auto signal : pixels()) {
            const auto temperature = data.imageToTemp(signal);
            mismatches +=
                temperature.unit != unit || tableAt(table, signal) != static_cast<float>(temperature.value);
        }
        EXPECT_EQ(mismatches, 0u);
        const auto kelvin = image.imageToTemp(pixels()[0]).value;
        EXPECT_FLOAT_EQ(tableAt(table, pixels()[0]),
                        static_cast<float>(image::convertTemperature(kelvin, TemperatureUnit::Kelvin, unit)));
    }
}

TEST_F(BasicImageDataTest, TableIsComputedAgainOnlyAfterAChangeOrOnRequest) {
    const auto& table = data.getTemperatureLut(false);
    plant(table);
    EXPECT_EQ(&data.getTemperatureLut(false), &table);
    EXPECT_EQ(tableAt(table, 0), kSentinel);

    data.setDistanceUnit(image::DistanceUnit::feet);
    EXPECT_EQ(tableAt(data.getTemperatureLut(false), 0), kSentinel);

    EXPECT_NE(tableAt(data.getTemperatureLut(true), 0), kSentinel);
    plant(table);
    data.setTemperatureUnit(TemperatureUnit::Celsius);
    EXPECT_EQ(&data.getTemperatureLut(false), &table);
    EXPECT_NE(tableAt(table, 0), kSentinel);
    plant(table);
    data.setEmissivity(0.5);
    EXPECT_NE(tableAt(data.getTemperatureLut(false), 0), kSentinel);
}

TEST_F(BasicImageDataTest, TemperatureArgumentsConvertToSignals) {
    const std::uint16_t signal = 400;
    ASSERT_EQ(data.imageToTemp(signal).state, image::validState);
    const auto kelvin = data.imageToTemp(signal);
    const auto found = data.tempToImage(kelvin);
    EXPECT_LE(std::abs(int{found} - int{signal}), 1);
    data.setTemperatureUnit(TemperatureUnit::Fahrenheit);
    const auto fahrenheit = data.imageToTemp(signal);
    EXPECT_NEAR(fahrenheit.value, (kelvin.value - 273.15) * 9 / 5 + 32, 1e-9);
    EXPECT_EQ(data.tempToImage({kelvin.value - 273.15, TemperatureUnit::Celsius, 1}), found);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(data.tempToImage({nan, TemperatureUnit::Kelvin, 1}), std::invalid_argument);
    EXPECT_THROW(data.tempToImage({300.0, static_cast<TemperatureUnit>(3), 1}), std::invalid_argument);
}

TEST_F(BasicImageDataTest, UnitsOutsideTheirEnumerationsAreRefused) {
    data.setTemperatureUnit(TemperatureUnit::Celsius);
    data.setDistanceUnit(image::DistanceUnit::feet);
    const auto& table = data.getTemperatureLut(false);
    plant(table);
    for (const int unit : {-1, 3}) {
        EXPECT_THROW(
            {
                try {
                    data.setTemperatureUnit(static_cast<TemperatureUnit>(unit));
                } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(), "Invalid temperature unit");
                    throw;
                }
            },
            std::invalid_argument);
        EXPECT_THROW(
            {
                try {
                    data.setDistanceUnit(static_cast<image::DistanceUnit>(unit));
                } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(), "Invalid distance unit");
                    throw;
                }
            },
            std::invalid_argument);
    }
    EXPECT_EQ(data.getTemperatureUnit(), TemperatureUnit::Celsius);
    EXPECT_EQ(data.getDistanceUnit(), image::DistanceUnit::feet);
    EXPECT_EQ(tableAt(data.getTemperatureLut(false), 0), kSentinel);
}

TEST_F(BasicImageDataTest, StatisticsInTheFacetsUnit) {
    const auto kelvin = data.getImageStatistics();
    data.setTemperatureUnit(TemperatureUnit::Celsius);
    const auto celsius = data.getImageStatistics();
    EXPECT_EQ(celsius.max.unit, TemperatureUnit::Celsius);
    EXPECT_NEAR(celsius.max.value, kelvin.max.value - 273.15, 1e-3);
    EXPECT_NEAR(celsius.standardDeviation.value, kelvin.standardDeviation.value, 1e-3);
}

TEST(BasicImageDataColorSpace, RecordAndBufferSpacesMapBothWays) {
    const std::pair<int, ColorSpaceType> from[] = {
        {0, ColorSpaceType::ycbcr601},  {1, ColorSpaceType::rgb},  {2, ColorSpaceType::hsv},
        {3, ColorSpaceType::ycbcrJfif}, {4, ColorSpaceType::rgba}, {20, ColorSpaceType::undefined}};
    for (const auto& [record, space] : from) {
        EXPECT_EQ(fromDrzColorSpace(static_cast<COLOR_SPACE_T>(record)), space) << record;
        if (space != ColorSpaceType::undefined) {
            EXPECT_EQ(toDrzColorSpace(space), record) << record;
        }
    }
    for (const auto space : {ColorSpaceType::undefined, ColorSpaceType::bgr, ColorSpaceType::bgra,
                             ColorSpaceType::gray, ColorSpaceType::nv12}) {
        EXPECT_EQ(toDrzColorSpace(space), COLOR_SPACE_UNDEFINED) << static_cast<int>(space);
    }
    for (const int record : {-1, 5, 19, 21}) {
        EXPECT_THROW(fromDrzColorSpace(static_cast<COLOR_SPACE_T>(record)), std::invalid_argument) << record;
    }
    EXPECT_THROW(toDrzColorSpace(static_cast<ColorSpaceType>(14)), std::invalid_argument);
}

}  // namespace
}  // namespace morva::formats::alpha::test
