// SysImg colour settings: colour distributions stored and read back through their 16-bit fields, settings
// that do not fit refused whole, the colour-slot table, level and span, and the scale's temperature limits.

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

class SysImgColour : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    SysImg image;
};

TEST_F(SysImgColour, EveryKindReadsBackItsRecord) {
    // Values whose x100 form is whole in float (1.05 x 100 truncates to 104).
    DdeSettings dde;
    dde.d2br = 1.25f;
    dde.maxGain = 2.5f;
    dde.smoothingFactor = 1234.0f;
    dde.detailHeadroom = 0.5f;
    LceSettings lce;
    lce.d2br = 1.25f;
    lce.lceContrast = 9;
    EntropySettings entropy;
    entropy.d2br = 1.5f;
    AdeSettings ade;
    ade.adeGain = 100.0f;
    HistogramEqualizationSettings heq;
    heq.heqPlateauTruncation = 50;
    heq.histogramModifierMode = HistogramModifier::log10;
    const std::vector<ColorDistributionSettings> cases = {TemperatureLinearSettings{},
                                                          SignalLinearSettings{},
                                                          heq,
                                                          PlateauHistogramEqSettings{},
                                                          dde,
                                                          entropy,
                                                          ade,
                                                          JtbSettings{2048.0f, 7},
                                                          lce};
    for (const auto& settings : cases) {
        image.setColorDistributionSettings(settings);
        EXPECT_EQ(image.getColorDistributionSettings(), settings) << settings.index();
    }
}

TEST_F(SysImgColour, ScaledFieldsTruncate) {
    DdeSettings dde;
    dde.gamma = 0.974f;
    image.setDde(dde);
    EXPECT_FLOAT_EQ(image.getDde().gamma, 0.97f);
    AdeSettings ade;
    ade.adeLowLimit = 0.01234f;
    image.setAde(ade);
    EXPECT_FLOAT_EQ(image.getAde().adeLowLimit, 0.0123f);
    // Another kind stored: the dde getter falls back to its defaults.
    EXPECT_EQ(image.getDde(), DdeSettings{});
    image.setJtb({1000.0f, 5});
    EXPECT_EQ(image.getJtb().jtbSigmaR, 4096.0f);
}

TEST_F(SysImgColour, StoredCodesChooseTheKind) {
    auto* basic = image.getBasicImageData();
    basic->presentParams.useDDE = 1;
    basic->extendedPresentParams.ddeMethod = 0;
    EXPECT_EQ(image.getColorDistributionSettings(), ColorDistributionSettings(DdeSettings{}));
    basic->presentParams.useDDE = 0;
    basic->presentParams.useHistogram = 2;
    EXPECT_EQ(image.getColorDistributionSettings(), ColorDistributionSettings(TemperatureLinearSettings{}));
}

TEST_F(SysImgColour, SettingsThatDoNotFitStoreNothing) {
    image.setColorDistributionSettings(SignalLinearSettings{});
    const auto before = snapshot(image);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    DdeSettings bigGain;
    bigGain.maxGain = 700.0f;
    DdeSettings nanHeadroom;
    nanHeadroom.detailHeadroom = nan;
    AdeSettings negative;
    negative.adeFootRoom = -0.5f;
    LceSettings contrast;
    contrast.lceContrast = 70000;
    HistogramEqualizationSettings truncation;
    truncation.heqPlateauTruncation = -1;
    struct Case {
        ColorDistributionSettings settings;
        const char* field;
    };
    const Case cases[] = {
        {bigGain, "maxGain"},      {nanHeadroom, "detailHeadroom"},      {negative, "adeFootRoom"},
        {contrast, "lceContrast"}, {truncation, "heqPlateauTruncation"}, {JtbSettings{nan, 1}, "jtbSigmaR"}};
    for (const auto& c : cases) {
        try {
            image.setColorDistributionSettings(c.settings);
            ADD_FAILURE() << c.field << " stored";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(image), before) << c.field;
    }
}

TEST_F(SysImgColour, ColorSlotsTakeAtMost32Bytes) {
    std::array<unsigned char, 33> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(i + 1);
    }
    image.setColorSlots(span<const unsigned char>(bytes.data(), 32));
    ASSERT_EQ(image.getColorSlots().size(), 32U);
    EXPECT_EQ(image.getColorSlots()[31], 32);
    const std::array<unsigned char, 33> other{};
    EXPECT_THROW(image.setColorSlots(span<const unsigned char>(other)), std::invalid_argument);
    EXPECT_EQ(image.getColorSlots()[0], 1);
}

TEST_F(SysImgColour, LevelSpanAndTemperatureSpan) {
    EXPECT_EQ(image.setLevelSpan(3000, 400), 0U);
    int level = 0;
    int spanValue = 0;
    image.getLevelSpan(level, spanValue);
    EXPECT_EQ(level, 3000);
    EXPECT_EQ(spanValue, 400);

    image.setPaletteTemperatureSpan({20.0, image::TemperatureUnit::Celsius, 1},
                                    {68.0, image::TemperatureUnit::Fahrenheit, 1});
    const auto low = image.getSpanTemperatureMinValue();
    const auto high = image.getSpanTemperatureMaxValue();
    EXPECT_NEAR(low.value, 293.15, 1e-9);
    EXPECT_NEAR(high.value, 293.15, 1e-9);
    EXPECT_EQ(low.unit, image::TemperatureUnit::Kelvin);
    EXPECT_EQ(low.state, 1);
    EXPECT_LE(image.getSpanSignalMinValue(), image.getSpanSignalMaxValue());
}

}  // namespace
}  // namespace morva::formats::alpha::test
