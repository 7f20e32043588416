// The basic-data facet's parameters: the direction each moves a temperature, the values refused (leaving
// the image and the temperature table alone), and the calibration, adjust and range records.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "basic_image_data_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using image::TemperatureUnit;
using image::ThermalValue;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

ThermalValue kelvin(double value) {
    return {value, TemperatureUnit::Kelvin, image::validState};
}

// An object warmer than its surroundings, seen through an atmosphere and optics that are not perfect.
TEST(BasicImageDataDirection, ParametersMoveTheObjectTemperatureAsPhysicsSays) {
    struct Case {
        const char* name;
        std::function<void(BasicData&)> change;
        int direction;              // of the object's temperature at a fixed signal
        double transmission = 0.9;  // 0: computed from distance, humidity and temperature
    };
    const Case cases[] = {
        {"emissivity down", [](BasicData& d) { d.setEmissivity(d.getEmissivity() * 0.8); }, +1},
        {"reflected temperature up", [](BasicData& d) { d.setReflTemp(kelvin(d.getReflTemp().value + 20)); },
         -1},
        {"atmospheric transmission down", [](BasicData& d) { d.setFtransm(0.7); }, +1},
        {"atmospheric temperature up",
         [](BasicData& d) { d.setAtmosphericTemp(kelvin(d.getAtmosphericTemp().value + 20)); }, -1},
        {"distance up", [](BasicData& d) { d.setObjectDistancs(d.getObjectDistancs() + 200); }, +1, 0.0},
        {"humidity up", [](BasicData& d) { d.setRelativeHumidity(90); }, +1, 0.0},
        {"optics transmission down", [](BasicData& d) { d.setOptTransm(0.7); }, +1},
        {"optics temperature up", [](BasicData& d) { d.setOptTemp(kelvin(d.getOptTemp().value + 20)); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysImg image;
        loadRampImage(image);
        TestBasicImageData data(image);
        data.setEmissivity(0.9);
        data.setObjectDistancs(50);
        data.setRelativeHumidity(20);
        data.setFtransm(c.transmission);
        data.setOptTransm(0.9);
        data.setReflTemp(kelvin(293.15));
        data.setAtmosphericTemp(kelvin(293.15));
        data.setOptTemp(kelvin(293.15));
        const auto signal = data.tempToImage(kelvin(340.0));
        const auto before = data.imageToTemp(signal);
        ASSERT_EQ(before.state, image::validState);
        const auto& table = data.getTemperatureLut(false);
        c.change(data);
        const auto after = data.imageToTemp(signal);
        ASSERT_EQ(after.state, image::validState);
        EXPECT_GT((after.value - before.value) * c.direction, 0.01) << before.value << " -> " << after.value;
        EXPECT_EQ(tableAt(data.getTemperatureLut(false), signal), static_cast<float>(after.value))
            << "the change marks the table";
        EXPECT_EQ(&data.getTemperatureLut(false), &table);
    }
}

TEST_F(BasicImageDataTest, RefusedValuesLeaveTheImageAndTheTable) {
    struct Case {
        const char* name;
        std::function<void(BasicData&)> set;
        std::string message;
    };
    const std::string emissivity = "Emissivity must be in the range (0.0, 1.0]";
    const std::string humidity = "Relative humidity must be in range 0-100";
    const std::string distance = "Distance must be a positive number";
    const std::string reflected = "Reflected temperature must be larger than absolute zero";
    const std::string atmospheric = "Atmospheric temperature must be larger than absolute zero";
    const std::string optics = "Optics temperature must be larger than absolute zero";
    const std::string transmission = "Transmission must be in range 0-1";
    const std::string unit = "Invalid temperature unit";
    const std::string offset = "Normalisation offset must fit in 32 bits";
    const auto range = [](std::function<void(image::RangeParameters&)> edit) {
        return [edit](BasicData& d) {
            auto parameters = d.getRangeParameters();
            edit(parameters);
            d.setRangeParameters(parameters);
        };
    };
    const Case cases[] = {
        {"emissivity 0", [](BasicData& d) { d.setEmissivity(0.0); }, emissivity},
        {"emissivity 1.0001", [](BasicData& d) { d.setEmissivity(1.0001); }, emissivity},
        {"emissivity NaN", [](BasicData& d) { d.setEmissivity(kNan); }, emissivity},
        {"emissivity 0 as a float", [](BasicData& d) { d.setEmissivity(1e-50); }, emissivity},
        {"humidity -0.1", [](BasicData& d) { d.setRelativeHumidity(-0.1); }, humidity},
        {"humidity 100.1", [](BasicData& d) { d.setRelativeHumidity(100.1); }, humidity},
        {"humidity NaN", [](BasicData& d) { d.setRelativeHumidity(kNan); }, humidity},
        {"distance 0", [](BasicData& d) { d.setObjectDistancs(0.0); }, distance},
        {"distance NaN", [](BasicData& d) { d.setObjectDistancs(kNan); }, distance},
        {"distance infinite", [](BasicData& d) { d.setObjectDistancs(kInf); }, distance},
        {"distance beyond a float", [](BasicData& d) { d.setObjectDistancs(1e300); }, distance},
        {"reflected -273.15 C",
         [](BasicData& d) {
             d.setReflTemp({-273.15, TemperatureUnit::Celsius, 1});
         },
         reflected},
        {"reflected NaN", [](BasicData& d) { d.setReflTemp(kelvin(kNan)); }, reflected},
        {"reflected infinite", [](BasicData& d) { d.setReflTemp(kelvin(kInf)); }, reflected},
        {"reflected in no unit",
         [](BasicData& d) {
             d.setReflTemp({300, TemperatureUnit{7}, 1});
         },
         unit},
        {"atmospheric 0 K", [](BasicData& d) { d.setAtmosphericTemp(kelvin(0.0)); }, atmospheric},
        {"atmospheric NaN", [](BasicData& d) { d.setAtmosphericTemp(kelvin(kNan)); }, atmospheric},
        {"atmospheric beyond a float", [](BasicData& d) { d.setAtmosphericTemp(kelvin(1e300)); },
         atmospheric},
        {"optics -460 F",
         [](BasicData& d) {
             d.setOptTemp({-460, TemperatureUnit::Fahrenheit, 1});
         },
         optics},
        {"optics NaN", [](BasicData& d) { d.setOptTemp(kelvin(kNan)); }, optics},
        {"atmospheric transmission -0.1", [](BasicData& d) { d.setFtransm(-0.1); }, transmission},
        {"atmospheric transmission 1.1", [](BasicData& d) { d.setFtransm(1.1); }, transmission},
        {"atmospheric transmission NaN", [](BasicData& d) { d.setFtransm(kNan); }, transmission},
        {"optics transmission 2", [](BasicData& d) { d.setOptTransm(2.0); }, transmission},
        {"optics transmission NaN", [](BasicData& d) { d.setOptTransm(kNan); }, transmission},
        {"offset 2^31",
         [](BasicData& d) {
             d.setAdjustParameters({std::int64_t{1} << 31, 1.0f});
         },
         offset},
        {"offset -2^31 - 1",
         [](BasicData& d) {
             d.setAdjustParameters({-(std::int64_t{1} << 31) - 1, 1.0f});
         },
         offset},
        {"gain NaN",
         [](BasicData& d) {
             d.setAdjustParameters({0, static_cast<float>(kNan)});
         },
         "Normalisation gain must be a finite number"},
        {"calibration R infinite",
         [](BasicData& d) {
             d.setCalibParameters({static_cast<float>(kInf), 1, 1});
         },
         "Calibration parameters must be finite numbers"},
        {"range tMax NaN", range([](auto& p) { p.tMax.value = kNan; }),
         "Range parameters must be finite numbers"},
        {"range span NaN", range([](auto& p) { p.tSpanMin = static_cast<float>(kNan); }),
         "Range parameters must be finite numbers"},
        {"range tRed in no unit", range([](auto& p) { p.tRed.unit = TemperatureUnit{-1}; }), unit},
    };
    plant(data.getTemperatureLut(false));
    const auto before = snapshot(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.set(data);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(snapshot(image), before);
    }
    EXPECT_EQ(tableAt(data.getTemperatureLut(false), 0), kSentinel);
}

TEST_F(BasicImageDataTest, EdgesOfTheRangesAreAccepted) {
    data.setEmissivity(1.0);
    EXPECT_EQ(data.getEmissivity(), 1.0);
    for (const double humidity : {0.0, 100.0}) {
        data.setRelativeHumidity(humidity);
        EXPECT_EQ(data.getRelativeHumidity(), humidity);
    }
    data.setDistanceUnit(image::DistanceUnit::feet);
    data.setObjectDistancs(10.0);
    EXPECT_EQ(image.getBasicImageData()->objectParams.objectDistance,
              static_cast<float>(10 / 3.2808398950131235));
    EXPECT_NEAR(data.getObjectDistancs(), 10.0, 1e-5);

    // 0 lets the converter compute the transmission it then reports.
    data.setFtransm(0.0);
    EXPECT_EQ(image.getBasicImageData()->objectParams.estAtmTransm, 0.0f);
    EXPECT_GT(data.getFtransm(), 0.0);
    EXPECT_LE(data.getFtransm(), 1.0);
    data.setFtransm(1.0);
    EXPECT_EQ(data.getFtransm(), 1.0);

    data.setTemperatureUnit(TemperatureUnit::Celsius);
    data.setAtmosphericTemp({-273.0, TemperatureUnit::Celsius, 0});
    const auto atmospheric = data.getAtmosphericTemp();
    EXPECT_EQ(atmospheric.unit, TemperatureUnit::Celsius);
    EXPECT_EQ(atmospheric.state, image::validState);
    EXPECT_NEAR(atmospheric.value, -273.0, 1e-4);
}

TEST_F(BasicImageDataTest, CalibrationAdjustAndRangeRecordsRoundTrip) {
    const auto calib = data.getCalibParameters();
    data.setCalibParameters({calib.R * 1.01f, calib.B, calib.F});
    EXPECT_EQ(data.getCalibParameters(), (CalibParameters{calib.R * 1.01f, calib.B, calib.F}));

    const auto adjust = data.getAdjustParameters();
    for (const std::int64_t offset : {std::int64_t{-5}, std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}}) {
        data.setAdjustParameters({offset, adjust.normGain});
        EXPECT_EQ(data.getAdjustParameters(), (AdjustParameters{offset, adjust.normGain}));
    }

    data.setTemperatureUnit(TemperatureUnit::Fahrenheit);
    auto range = data.getRangeParameters();
    EXPECT_EQ(range.tMin.unit, TemperatureUnit::Fahrenheit);
    EXPECT_NEAR(range.tMin.value, (image.getCalibParameters()->TMin - 273.15) * 9 / 5 + 32, 1e-9);
    range.tMax = {100.0, TemperatureUnit::Celsius, 1};
    range.tSpanMin = 2.5f;
    data.setRangeParameters(range);
    EXPECT_FLOAT_EQ(image.getCalibParameters()->TMax, 373.15f);
    EXPECT_EQ(image.getCalibParameters()->TSpanMin, 2.5f);
    EXPECT_NEAR(data.getRangeParameters().tMax.value, 212.0, 1e-4);
}

}  // namespace
}  // namespace morva::formats::alpha::test
