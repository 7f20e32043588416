// The isotherm facet: every kind added, read back (also after a store and reload), changed and removed;
// refused adds that leave the image as it was; humidity and insulation levels taken from their alarms.

#include <cmath>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <formats/alpha/isotherm_data_internal.h>
#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/m_isotherm.h>

#include "fusion_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using Data = Isotherms::IsothermData;
using Fill = Isotherms::IsothermFillMode;
using Colors = std::vector<Channels<std::uint8_t, 3>>;

constexpr Ycbcr kRed{65, 99, 211};
// One signal step of the simulated calibration is well below this.
constexpr float kLevelTolerance = 0.5f;

Data plain(std::uint8_t type, float level, float lowerLevel = 0.0f) {
    Data data;
    data.type = type;
    data.fillMode = Fill::solid;
    data.color = kRed;
    data.level = level;
    data.lowerLevel = lowerLevel;
    return data;
}

Data humidity(float airHumidity = 60.0f) {
    Data data;
    data.type = 4;
    data.fillMode = Fill::transparent;
    data.color = {100, 120, 140};
    data.airHumidity = airHumidity;
    data.airHumidityAlarmLevel = 90.0f;
    data.atmosphericTemperature = 295.0f;
    return data;
}

Data insulation(float indoor, float outdoor) {
    Data data;
    data.type = 5;
    // An alarm blends its indicator isotherm transparently whenever it is applied, also on a load.
    data.fillMode = Fill::transparent;
    data.color = {90, 100, 110};
    data.indoorAirTemperature = indoor;
    data.outdoorAirTemperature = outdoor;
    data.insulationFactor = 70.0f;
    return data;
}

Data withFill(Data data, Fill fill) {
    data.fillMode = fill;
    return data;
}

Data paletteFill() {
    Data data = plain(2, 300.0f);
    data.fillMode = Fill::palette;
    data.paletteColors = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    return data;
}

// The settings a caller gives, compared with what a read gives back.
void expectSameSettings(const Data& read, const Data& given) {
    EXPECT_EQ(read.type, given.type);
    EXPECT_EQ(read.fillMode, given.fillMode);
    if (given.fillMode == Fill::palette) {
        EXPECT_EQ(read.paletteColors, given.paletteColors);
    } else {
        EXPECT_EQ(read.color, given.color);
    }
    switch (given.type) {
        case 4:
            EXPECT_FLOAT_EQ(read.airHumidity, given.airHumidity);
            EXPECT_FLOAT_EQ(read.airHumidityAlarmLevel, given.airHumidityAlarmLevel);
            EXPECT_FLOAT_EQ(read.atmosphericTemperature, given.atmosphericTemperature);
            break;
        case 5:
            EXPECT_FLOAT_EQ(read.indoorAirTemperature, given.indoorAirTemperature);
            EXPECT_FLOAT_EQ(read.outdoorAirTemperature, given.outdoorAirTemperature);
            EXPECT_FLOAT_EQ(read.insulationFactor, given.insulationFactor);
            break;
        default:
            EXPECT_NEAR(read.level, given.level, kLevelTolerance);
            EXPECT_NEAR(read.lowerLevel, given.lowerLevel, kLevelTolerance);
            break;
    }
}

// Every record of the image as a store to memory writes it.
Bytes storedBytes(const SysImg& image) {
    const auto bytes = stored(image);
    return {bytes.begin(), bytes.end()};
}

TEST(IsothermDataInternal, EveryKindIsAddedReadBackAndSurvivesAStore) {
    const std::vector<Data> cases{plain(1, 300.0f),
                                  withFill(plain(2, 295.0f), Fill::followY),
                                  withFill(plain(3, 300.0f, 290.0f), Fill::solidAlternate),
                                  humidity(),
                                  insulation(293.15f, 283.15f),
                                  paletteFill()};
    auto image = loaded(simulatorFrame());
    IsothermDataInternal isotherms(*image);
    EXPECT_EQ(isotherms.getCount(), 0u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(isotherms.add(cases[i]), i + 1);
        const auto read = isotherms.getIsotherm(i + 1);
        ASSERT_TRUE(read);
        expectSameSettings(*read, cases[i]);
    }
    EXPECT_EQ(isotherms.getCount(), cases.size());
    EXPECT_EQ(isotherms.getFirst(), 1u);
    EXPECT_EQ(isotherms.getNext(5), 6u);
    EXPECT_EQ(isotherms.getNext(6), std::nullopt);

    // The palette colours live only in the facet: a reload keeps the fill mode without them.
    const auto again = reloaded(*image);
    IsothermDataInternal reread(*again);
    EXPECT_EQ(reread.getCount(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto read = reread.getIsotherm(i + 1);
        ASSERT_TRUE(read);
        auto expected = cases[i];
        expected.paletteColors.clear();
        expectSameSettings(*read, expected);
    }
}

TEST(IsothermDataInternal, AnAboveIsothermReportsItsSignalRangeAndColours) {
    auto image = loaded(simulatorFrame());
    IsothermDataInternal isotherms(*image);
    ASSERT_EQ(isotherms.add(plain(1, 300.0f)), 1u);
    int low = -1;
    int high = -1;
    EXPECT_TRUE(isotherms.getRange(1, low, high));
    EXPECT_EQ(low, image->tempToImage(300.0));
    EXPECT_EQ(high, 0xFFFF);
    const auto read = isotherms.getIsotherm(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lowSignal, static_cast<std::uint32_t>(low));
    EXPECT_FALSE(isotherms.getRange(2, low, high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(isotherms.getFillMode(2), Fill::none);

    const auto band = isotherms.toDrzIsoData(plain(3, 300.0f, 290.0f));
    EXPECT_EQ(band.lowLimit, static_cast<std::uint32_t>(image->tempToImage(290.0)));
    EXPECT_EQ(band.highLimit, static_cast<std::uint32_t>(image->tempToImage(300.0)));
    EXPECT_EQ(band.reserved, static_cast<std::uint32_t>(MFISO_INTERVAL));
    EXPECT_EQ(band.attr, 0u);
    EXPECT_EQ(band.colorCr, kRed.cr);
    EXPECT_EQ(band.active, 1);
    auto none = plain(1, 300.0f);
    none.fillMode = Fill::none;
    EXPECT_THROW(isotherms.toDrzIsoData(none), std::logic_error);
}

TEST(IsothermDataInternal, ChangesAndRemovalsMoveTheFrameIdAndFreeTheId) {
    auto image = loaded(simulatorFrame());
    IsothermDataInternal isotherms(*image);
    for (std::size_t id = 1; id <= 3; ++id) {
        ASSERT_EQ(isotherms.add(plain(1, 300.0f)), id);
    }
    const auto before = isotherms.getFrameId();
    isotherms.setData(2, plain(3, 305.0f, 295.0f));
    EXPECT_NE(isotherms.getFrameId(), before);
    expectSameSettings(*isotherms.getIsotherm(2), plain(3, 305.0f, 295.0f));

    // Nothing to change: no effect and the same frame id.
    const auto unchanged = isotherms.getFrameId();
    isotherms.setData(2, Data{});
    isotherms.setData(2, humidity());
    isotherms.setData(9, plain(1, 300.0f));
    isotherms.remove(40);
    EXPECT_EQ(isotherms.getFrameId(), unchanged);
    EXPECT_EQ(isotherms.getIsotherm(2)->type, 3);

    isotherms.remove(2);
    EXPECT_EQ(isotherms.getIsotherm(2), std::nullopt);
    EXPECT_EQ(isotherms.getNext(1), 3u);
    EXPECT_EQ(isotherms.add(plain(2, 280.0f)), 2u);

    for (std::size_t id = 4; id <= 14; ++id) {
        ASSERT_EQ(isotherms.add(plain(1, 300.0f)), id);
    }
    EXPECT_THROW(isotherms.add(plain(1, 300.0f)), std::runtime_error);
}

TEST(IsothermDataInternal, RefusedAddsLeaveTheImageAsItWas) {
    auto image = loaded(simulatorFrame());
    IsothermDataInternal isotherms(*image);
    ASSERT_EQ(isotherms.add(humidity(40.0f)), 1u);
    ASSERT_EQ(isotherms.add(humidity(50.0f)), 2u);
    const auto record = storedBytes(*image);
    const auto frameId = isotherms.getFrameId();

    auto noFill = plain(1, 300.0f);
    noFill.fillMode = Fill::none;
    auto badFill = insulation(293.15f, 283.15f);
    badFill.fillMode = static_cast<Fill>(6);
    auto badType = plain(1, 300.0f);
    badType.type = 6;
    EXPECT_THROW(isotherms.add(noFill), std::logic_error);
    EXPECT_THROW(isotherms.add(badFill), std::logic_error);
    EXPECT_THROW(isotherms.add(badType), std::logic_error);
    EXPECT_THROW(isotherms.add(Data{}), std::logic_error);
    try {
        isotherms.add(humidity());
        ADD_FAILURE() << "a third humidity isotherm was added";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Failed to add isotherm. Only 2 humidity/insulation alarms are supported");
    }
    EXPECT_EQ(storedBytes(*image), record);
    EXPECT_EQ(isotherms.getCount(), 2u);
    EXPECT_EQ(isotherms.getFrameId(), frameId);
}

TEST(IsothermDataInternal, HumidityAndInsulationLevelsComeFromTheirAlarms) {
    auto image = loaded(simulatorFrame());
    IsothermDataInternal isotherms(*image);
    ASSERT_EQ(isotherms.add(humidity()), 1u);
    ASSERT_EQ(isotherms.add(insulation(293.15f, 283.15f)), 2u);
    ASSERT_EQ(isotherms.add(insulation(283.15f, 293.15f)), 3u);

    const auto* dewAlarm = image->getHumidityAlarmFromIsoId(1).first;
    ASSERT_NE(dewAlarm, nullptr);
    const auto wet = isotherms.getIsotherm(1);
    ASSERT_TRUE(wet);
    EXPECT_GT(wet->dewPoint, 200.0f);
    EXPECT_FLOAT_EQ(wet->dewPoint, dewAlarm->GetDewpoint());
    EXPECT_FLOAT_EQ(wet->alarmTemperature, dewAlarm->GetThreshold());
    EXPECT_GT(wet->alarmTemperature, wet->dewPoint);
    int low = -1;
    int high = -1;
    ASSERT_TRUE(isotherms.getRange(1, low, high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, image->tempToImage(wet->dewPoint));
    // Data read back colour the band up to the dew point, not up to 0 K.
    const auto band = isotherms.toDrzIsoData(*wet);
    EXPECT_EQ(band.lowLimit, 0u);
    EXPECT_EQ(band.highLimit, static_cast<std::uint32_t>(high));

    // Inside warmer than outside marks the colder surfaces, else the warmer ones.
    for (const auto& [id, indoor, outdoor] :
         {std::tuple{2u, 293.15f, 283.15f}, std::tuple{3u, 283.15f, 293.15f}}) {
        SCOPED_TRACE(id);
        float limit = 0.0f;
        ASSERT_TRUE(CAInsulation::Derive(indoor, outdoor, 0.7f, limit));
        const auto wall = isotherms.getIsotherm(id);
        ASSERT_TRUE(wall);
        EXPECT_FLOAT_EQ(wall->insulationTemperature, limit);
        const auto signal = static_cast<int>(image->tempToImage(limit));
        ASSERT_TRUE(isotherms.getRange(id, low, high));
        EXPECT_EQ(low, indoor > outdoor ? 0 : signal);
        EXPECT_EQ(high, indoor > outdoor ? signal : 0xFFFF);
        EXPECT_EQ(isotherms.toDrzIsoData(*wall).reserved,
                  static_cast<std::uint32_t>(indoor > outdoor ? MFISO_BELOW : MFISO_ABOVE));
    }
}

TEST(IsothermDataInternal, IsothermsThatExistButAreInactiveAreNotCounted) {
    auto image = loaded(simulatorFrame());
    for (unsigned id = 1; id <= 14; ++id) {
        ASSERT_NE(image->getIsotherm(id).first, nullptr) << id;
    }
    IsothermDataInternal isotherms(*image);
    EXPECT_EQ(isotherms.getCount(), 0u);
    EXPECT_EQ(isotherms.getFirst(), std::nullopt);
    EXPECT_EQ(isotherms.getNext(0), std::nullopt);
    EXPECT_EQ(isotherms.getIsotherm(1), std::nullopt);
}

}  // namespace
}  // namespace morva::formats::alpha::test
