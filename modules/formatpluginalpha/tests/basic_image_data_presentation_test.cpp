// The basic-data facet's presentation: limits and scale in the facet's unit, and changes that leave the
// temperature table alone.

#include "basic_image_data_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using image::TemperatureUnit;

TEST_F(BasicImageDataTest, LimitsAndScaleInTheFacetsUnit) {
    data.setTemperatureUnit(TemperatureUnit::Celsius);
    EXPECT_EQ(data.getSignalUnderflow(), image.getUnderflow());
    EXPECT_EQ(data.getUnderflow(), data.imageToTemp(image.getUnderflow()));
    EXPECT_EQ(data.getOverflow(), data.imageToTemp(image.getOverflow()));

    data.setScale({20.0, TemperatureUnit::Celsius, 1}, {100.0, TemperatureUnit::Fahrenheit, 1});
    const auto min = data.getScaleMin();
    EXPECT_EQ(min.unit, TemperatureUnit::Celsius);
    EXPECT_NEAR(min.value, 20.0, 1e-9);
    EXPECT_NEAR(data.getScaleMax().value, (100.0 - 32) * 5 / 9, 1e-9);
    EXPECT_EQ(data.getScaleMinSignalValue(), image.getSpanSignalMinValue());
    EXPECT_EQ(data.getScaleMaxSignalValue(), image.getSpanSignalMaxValue());
}

TEST_F(BasicImageDataTest, PresentationChangesKeepTheTable) {
    plant(data.getTemperatureLut(false));

    data.setLevelSpan(500, 300);
    int level = 0;
    int span = 0;
    data.getLevelSpan(level, span);
    EXPECT_EQ(level, 500);
    EXPECT_EQ(span, 300);
    data.setScale({300.0, TemperatureUnit::Kelvin, 1}, {350.0, TemperatureUnit::Kelvin, 1});
    data.setColorDistributionSettings(HistogramEqualizationSettings{});
    EXPECT_EQ(data.getColorDistributionSettings().index(), 1u);

    EXPECT_EQ(tableAt(data.getTemperatureLut(false), 0), kSentinel);
}

}  // namespace
}  // namespace morva::formats::alpha::test
