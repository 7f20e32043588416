#include <image/color_distribution_parameters.h>

#include "fake_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace morva::image {
namespace {

using filterChain::AgcFilter;
using AgcMode = AgcFilter::AgcMode;

// Keeps what it is set to, as the round trip needs of a real AGC filter.
class FakeAgcFilter : public filterChain::GenericFilter, public AgcFilter {
public:
    const char* getDescription() const override { return "fake AGC"; }
    void release() override { delete this; }

protected:
    filterChain::FilterResult updateImpl(const filterChain::Object& /*object*/,
                                         const filterChain::InputPin& /*pin*/) override {
        return {};
    }
};

// Every kind, with fields away from their defaults so that a field left behind shows.
ColorDistributionSettings changed(ColorDistribution kind) {
    ColorDistributionSettings settings = getDefaultColorDistributionSettings(kind);
    std::visit(
        [](auto& record) {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, HistogramEqualizationSettings>) {
                record = {0.5f, 12, 0.75f, 0.5f, 0.25f, HistogramModifier::log10};
            } else if constexpr (std::is_base_of_v<PlateauFields, Record>) {
                record.maxGain = 2.5f;
                record.percentPerBin = 3.0f;
                record.linearPercent = 40.0f;
                record.outlierPercent = 1.5f;
                record.gamma = 0.5f;
                if constexpr (std::is_base_of_v<DetailFields, Record>) {
                    record.d2br = 2.0f;
                    record.smoothingFactor = 100.0f;
                    record.detailHeadroom = 8.0f;
                }
                if constexpr (std::is_same_v<Record, LceSettings>) {
                    record.lceContrast = -3;
                }
            } else if constexpr (std::is_same_v<Record, AdeSettings>) {
                record = {1, 2, 3, 4, 5, 0.25f, 0.5f, 0.75f, 0.125f, 10, 0.5f};
            } else if constexpr (std::is_same_v<Record, JtbSettings>) {
                record = {100.0f, 65535};
            }
        },
        settings);
    return settings;
}

constexpr ColorDistribution allKinds[] = {
    ColorDistribution::temperatureLinear,
    ColorDistribution::histogramEqualization,
    ColorDistribution::signalLinear,
    ColorDistribution::plateauHistogramEqualization,
    ColorDistribution::dde,
    ColorDistribution::entropy,
    ColorDistribution::ade,
    ColorDistribution::jtb,
    ColorDistribution::lce,
};

class ColorDistributionTransfer : public ::testing::Test {
protected:
    testing::FakeBasicData basic_;
    testing::FakeFrame frame_{&basic_};
    ColorDistributionParameters parameters_{frame_};
    FakeAgcFilter agc_;
};

TEST(ColorDistributionAgcMode, EachKindHasItsModeAndOthersAreLinear) {
    const std::pair<int, AgcMode> cases[] = {
        {0, AgcMode::temperatureLinear},
        {1, AgcMode::histogramEqualization},
        {2, AgcMode::linear},
        {3, AgcMode::plateauHistogramEqualization},
        {4, AgcMode::dde},
        {5, AgcMode::entropy},
        {6, AgcMode::ade},
        {7, AgcMode::jtb},
        {8, AgcMode::lce},
        {9, AgcMode::linear},
        {255, AgcMode::linear},
    };
    for (const auto& [value, mode] : cases) {
        EXPECT_EQ(convertColorDistributionToAgcMode(static_cast<ColorDistribution>(value)), mode) << value;
    }
}

TEST_F(ColorDistributionTransfer, EveryKindComesBackFromTheAgcFilterUnchanged) {
    for (const ColorDistribution kind : allKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // A fresh filter each time, so a parameter one kind forgets is not left there by another.
        FakeAgcFilter agc;
        const ColorDistributionSettings settings = changed(kind);
        getAgcSettingsFromColorDistribution(settings, agc);
        EXPECT_EQ(agc.getAgcMode(), convertColorDistributionToAgcMode(kind));
        getColorDistributionParametersFromAgcFilter(agc, parameters_);
        EXPECT_EQ(parameters_.get(), settings);
    }
}

TEST_F(ColorDistributionTransfer, OnlyTheKindsOwnParametersReachTheAgcFilter) {
    getAgcSettingsFromColorDistribution(changed(ColorDistribution::ade), agc_);
    getAgcSettingsFromColorDistribution(changed(ColorDistribution::jtb), agc_);
    agc_.setDirty(false);

    // The linear kinds carry no parameters: only the mode changes.
    getAgcSettingsFromColorDistribution(TemperatureLinearSettings{}, agc_);
    EXPECT_EQ(agc_.getAgcMode(), AgcMode::temperatureLinear);
    EXPECT_EQ(agc_.getJtbSigmaR(), 100.0f);
    EXPECT_EQ(agc_.getAdeGain(), 10.0f);

    // Default plateau settings leave the detail and LCE parameters of the filter alone.
    agc_.setD2br(2.0f);
    agc_.setLceContrast(-3);
    getAgcSettingsFromColorDistribution(PlateauHistogramEqSettings{}, agc_);
    EXPECT_EQ(agc_.getMaxGain(), 1.38f);
    EXPECT_EQ(agc_.getD2br(), 2.0f);
    EXPECT_EQ(agc_.getLceContrast(), -3);
    EXPECT_EQ(agc_.getJtbAlpha(), 65535);
}

TEST_F(ColorDistributionTransfer, ModeWithoutKindIsRefusedAndNothingIsStored) {
    for (const auto mode : {AgcMode::undefined, static_cast<AgcMode>(10), static_cast<AgcMode>(255)}) {
        agc_.setAgcMode(mode);
        try {
            getColorDistributionParametersFromAgcFilter(agc_, parameters_);
            ADD_FAILURE() << static_cast<int>(mode);
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Unsupported AgcMode");
        }
    }
    EXPECT_EQ(basic_.stores, 0);
}

TEST(ColorDistributionParameters, FrameWithoutBasicDataIsALogicError) {
    testing::FakeFrame frame(nullptr);
    ColorDistributionParameters parameters(frame);
    const ColorDistributionParameters& constParameters = parameters;
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { parameters.set(JtbSettings{}); }, [&] { (void)constParameters.get(); },
             [&] { (void)parameters.getBasicData(); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "Frame does not have any basic data");
        }
    }
}

}  // namespace
}  // namespace morva::image
