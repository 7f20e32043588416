#include <image/color_distribution_settings.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <variant>
#include <vector>

namespace morva::image {
namespace {

// Every field of a record in declaration order, so one table can hold the defaults of all kinds.
std::vector<double> fieldsOf(const TemperatureLinearSettings&) {
    return {};
}
std::vector<double> fieldsOf(const SignalLinearSettings&) {
    return {};
}
std::vector<double> fieldsOf(const HistogramEqualizationSettings& s) {
    return {s.heqLinearPercent,
            static_cast<double>(s.heqPlateauTruncation),
            s.heqTailPercent,
            s.histogramDf,
            s.df,
            static_cast<double>(s.histogramModifierMode)};
}
std::vector<double> fieldsOf(const PlateauFields& s) {
    return {s.maxGain, s.percentPerBin, s.linearPercent, s.outlierPercent, s.gamma};
}
std::vector<double> fieldsOf(const DetailFields& s) {
    auto fields = fieldsOf(static_cast<const PlateauFields&>(s));
    fields.insert(fields.end(), {s.d2br, s.smoothingFactor, s.detailHeadroom});
    return fields;
}
std::vector<double> fieldsOf(const LceSettings& s) {
    auto fields = fieldsOf(static_cast<const DetailFields&>(s));
    fields.push_back(static_cast<double>(s.lceContrast));
    return fields;
}
std::vector<double> fieldsOf(const AdeSettings& s) {
    return {s.alphaNoise,   s.betaLf,      s.betaHf,      s.betaMix, s.hpBlendingAmount, s.adeLowLimit,
            s.adeHighLimit, s.adeHeadRoom, s.adeFootRoom, s.adeGain, s.adeLinearMix};
}
std::vector<double> fieldsOf(const JtbSettings& s) {
    return {s.jtbSigmaR, static_cast<double>(s.jtbAlpha)};
}

TEST(ColorDistributionSettings, DefaultsOfEveryKindInFieldOrder) {
    const std::vector<double> plateau = {1.38f, 7.0f, 20.0f, 0.0f, 0.97f};
    std::vector<double> detail = plateau;
    detail.insert(detail.end(), {1.05f, 5000.0f, 0.0f});
    std::vector<double> lce = detail;
    lce.push_back(0);
    const struct {
        ColorDistribution kind;
        std::vector<double> fields;
    } cases[] = {
        {ColorDistribution::temperatureLinear, {}},
        {ColorDistribution::histogramEqualization, {0.3f, 70, 0.25f, 0.85f, 0.85f, 0 /* squareRoot */}},
        {ColorDistribution::signalLinear, {}},
        {ColorDistribution::plateauHistogramEqualization, plateau},
        {ColorDistribution::dde, detail},
        {ColorDistribution::entropy, detail},
        {ColorDistribution::ade,
         {150.0f, 200.0f, 5000.0f, 160.0f, 300.0f, 0.015f, 0.9975f, 1.0f, 0.0f, 6000.0f, 0.0f}},
        {ColorDistribution::jtb, {4096.0f, 1792}},
        {ColorDistribution::lce, lce},
    };
    for (const auto& [kind, fields] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        const ColorDistributionSettings settings = getDefaultColorDistributionSettings(kind);
        EXPECT_EQ(getColorDistributionMode(settings), kind);
        EXPECT_EQ(std::visit([](const auto& record) { return fieldsOf(record); }, settings), fields);
    }
}

TEST(ColorDistributionSettings, KindOutsideTheListIsRefused) {
    for (const int value : {9, 255}) {
        try {
            getDefaultColorDistributionSettings(static_cast<ColorDistribution>(value));
            ADD_FAILURE() << value;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Unsupported color distribution");
        }
    }
}

}  // namespace
}  // namespace morva::image
