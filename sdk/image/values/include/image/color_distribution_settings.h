#pragma once
// The settings of each colour distribution (how the image's signal is spread over the palette), as plain
// values. ColorDistributionSettings holds one record; the index of the record held is its ColorDistribution.
// A record constructed without arguments holds the kind's defaults.

#include <morva/color_distribution.h>

#include <cstdint>
#include <variant>

namespace morva {

struct TemperatureLinearSettings {
    friend bool operator==(const TemperatureLinearSettings&, const TemperatureLinearSettings&) = default;
};

struct SignalLinearSettings {
    friend bool operator==(const SignalLinearSettings&, const SignalLinearSettings&) = default;
};

struct HistogramEqualizationSettings {
    float heqLinearPercent = 0.3f;
    std::int32_t heqPlateauTruncation = 70;
    float heqTailPercent = 0.25f;
    float histogramDf = 0.85f;
    float df = 0.85f;  // damping factor
    HistogramModifier histogramModifierMode = HistogramModifier::squareRoot;
    friend bool operator==(const HistogramEqualizationSettings&,
                           const HistogramEqualizationSettings&) = default;
};

// The fields plateau equalisation shares with the detail-enhancing kinds, which add three of their own.
struct PlateauFields {
    float maxGain = 1.38f;
    float percentPerBin = 7.0f;
    float linearPercent = 20.0f;
    float outlierPercent = 0.0f;
    float gamma = 0.97f;
    friend bool operator==(const PlateauFields&, const PlateauFields&) = default;
};

struct DetailFields : PlateauFields {
    float d2br = 1.05f;
    float smoothingFactor = 5000.0f;
    float detailHeadroom = 0.0f;
    friend bool operator==(const DetailFields&, const DetailFields&) = default;
};

struct PlateauHistogramEqSettings : PlateauFields {
    friend bool operator==(const PlateauHistogramEqSettings&, const PlateauHistogramEqSettings&) = default;
};

struct DdeSettings : DetailFields {
    friend bool operator==(const DdeSettings&, const DdeSettings&) = default;
};

struct EntropySettings : DetailFields {
    friend bool operator==(const EntropySettings&, const EntropySettings&) = default;
};

struct LceSettings : DetailFields {
    std::int32_t lceContrast = 0;
    friend bool operator==(const LceSettings&, const LceSettings&) = default;
};

struct AdeSettings {
    float alphaNoise = 150.0f;
    float betaLf = 200.0f;
    float betaHf = 5000.0f;
    float betaMix = 160.0f;
    float hpBlendingAmount = 300.0f;
    float adeLowLimit = 0.015f;
    float adeHighLimit = 0.9975f;
    float adeHeadRoom = 1.0f;
    float adeFootRoom = 0.0f;
    float adeGain = 6000.0f;
    float adeLinearMix = 0.0f;
    friend bool operator==(const AdeSettings&, const AdeSettings&) = default;
};

struct JtbSettings {
    float jtbSigmaR = 4096.0f;
    std::uint16_t jtbAlpha = 1792;
    friend bool operator==(const JtbSettings&, const JtbSettings&) = default;
};

// In ColorDistribution order.
using ColorDistributionSettings = std::variant<TemperatureLinearSettings, HistogramEqualizationSettings,
                                               SignalLinearSettings, PlateauHistogramEqSettings, DdeSettings,
                                               EntropySettings, AdeSettings, JtbSettings, LceSettings>;

static_assert(std::variant_size_v<ColorDistributionSettings> ==
              static_cast<std::size_t>(ColorDistribution::lce) + 1);

}  // namespace morva

namespace morva::image {

// The kind of the record held.
ColorDistribution getColorDistributionMode(const ColorDistributionSettings& settings) noexcept;

// The kind's record with its defaults; a value that is no kind throws std::invalid_argument
// "Unsupported color distribution".
ColorDistributionSettings getDefaultColorDistributionSettings(ColorDistribution distribution);

}  // namespace morva::image
