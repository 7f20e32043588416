#include <image/color_distribution_parameters.h>

#include <formats/basic_data.h>
#include <formats/frame.h>

#include <morva/log.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <variant>

namespace morva::image {
namespace {

using filterChain::AgcFilter;
using AgcMode = AgcFilter::AgcMode;

// The mode of each kind, in ColorDistribution order.
constexpr AgcMode agcModes[] = {
    AgcMode::temperatureLinear,
    AgcMode::histogramEqualization,
    AgcMode::linear,
    AgcMode::plateauHistogramEqualization,
    AgcMode::dde,
    AgcMode::entropy,
    AgcMode::ade,
    AgcMode::jtb,
    AgcMode::lce,
};
static_assert(std::size(agcModes) == std::variant_size_v<ColorDistributionSettings>);

// One record field with the AGC filter's setter and getter of the same name.
template <typename Record, typename T>
struct Field {
    T Record::*member;
    void (AgcFilter::*set)(T);
    T (AgcFilter::*get)() const noexcept;
};

template <typename Record, typename T>
constexpr Field<Record, T> field(T Record::*member, void (AgcFilter::*set)(T),
                                 T (AgcFilter::*get)() const noexcept) {
    return {member, set, get};
}

// The fields of each kind, in the order the AGC filter is given them.
constexpr auto plateauFields = std::tuple{
    field(&PlateauFields::gamma, &AgcFilter::setGamma, &AgcFilter::getGamma),
    field(&PlateauFields::linearPercent, &AgcFilter::setLinearPercent, &AgcFilter::getLinearPercent),
    field(&PlateauFields::maxGain, &AgcFilter::setMaxGain, &AgcFilter::getMaxGain),
    field(&PlateauFields::outlierPercent, &AgcFilter::setOutlierPercent, &AgcFilter::getOutlierPercent),
    field(&PlateauFields::percentPerBin, &AgcFilter::setPercentPerBin, &AgcFilter::getPercentPerBin),
};
constexpr auto detailFields = std::tuple_cat(
    plateauFields,
    std::tuple{
        field(&DetailFields::detailHeadroom, &AgcFilter::setDetailHeadroom, &AgcFilter::getDetailHeadroom),
        field(&DetailFields::d2br, &AgcFilter::setD2br, &AgcFilter::getD2br),
        field(&DetailFields::smoothingFactor, &AgcFilter::setSmoothingFactor, &AgcFilter::getSmoothingFactor),
    });

template <typename Record>
constexpr auto fieldsOf = std::tuple{};

template <>
constexpr auto fieldsOf<HistogramEqualizationSettings> = std::tuple{
    field(&HistogramEqualizationSettings::df, &AgcFilter::setDf, &AgcFilter::getDf),
    field(&HistogramEqualizationSettings::heqLinearPercent, &AgcFilter::setHeqLinearPercent,
          &AgcFilter::getHeqLinearPercent),
    field(&HistogramEqualizationSettings::heqPlateauTruncation, &AgcFilter::setHeqPlateauTruncation,
          &AgcFilter::getHeqPlateauTruncation),
    field(&HistogramEqualizationSettings::heqTailPercent, &AgcFilter::setHeqTailPercent,
          &AgcFilter::getHeqTailPercent),
    field(&HistogramEqualizationSettings::histogramDf, &AgcFilter::setHistogramDf,
          &AgcFilter::getHistogramDf),
    field(&HistogramEqualizationSettings::histogramModifierMode, &AgcFilter::setHistogramModifierMode,
          &AgcFilter::getHistogramModifierMode),
};
template <>
constexpr auto fieldsOf<PlateauHistogramEqSettings> = plateauFields;
template <>
constexpr auto fieldsOf<DdeSettings> = detailFields;
template <>
constexpr auto fieldsOf<EntropySettings> = detailFields;
template <>
constexpr auto fieldsOf<LceSettings> = std::tuple_cat(
    detailFields,
    std::tuple{field(&LceSettings::lceContrast, &AgcFilter::setLceContrast, &AgcFilter::getLceContrast)});
template <>
constexpr auto fieldsOf<AdeSettings> = std::tuple{
    field(&AdeSettings::alphaNoise, &AgcFilter::setAlphaNoise, &AgcFilter::getAlphaNoise),
    field(&AdeSettings::betaHf, &AgcFilter::setBetaHf, &AgcFilter::getBetaHf),
    field(&AdeSettings::betaLf, &AgcFilter::setBetaLf, &AgcFilter::getBetaLf),
    field(&AdeSettings::betaMix, &AgcFilter::setBetaMix, &AgcFilter::getBetaMix),
    field(&AdeSettings::adeFootRoom, &AgcFilter::setAdeFootRoom, &AgcFilter::getAdeFootRoom),
    field(&AdeSettings::adeGain, &AgcFilter::setAdeGain, &AgcFilter::getAdeGain),
    field(&AdeSettings::adeHeadRoom, &AgcFilter::setAdeHeadRoom, &AgcFilter::getAdeHeadRoom),
    field(&AdeSettings::adeHighLimit, &AgcFilter::setAdeHighLimit, &AgcFilter::getAdeHighLimit),
    field(&AdeSettings::hpBlendingAmount, &AgcFilter::setHpBlendingAmount, &AgcFilter::getHpBlendingAmount),
    field(&AdeSettings::adeLinearMix, &AgcFilter::setAdeLinearMix, &AgcFilter::getAdeLinearMix),
    field(&AdeSettings::adeLowLimit, &AgcFilter::setAdeLowLimit, &AgcFilter::getAdeLowLimit),
};
template <>
constexpr auto fieldsOf<JtbSettings> = std::tuple{
    field(&JtbSettings::jtbAlpha, &AgcFilter::setJtbAlpha, &AgcFilter::getJtbAlpha),
    field(&JtbSettings::jtbSigmaR, &AgcFilter::setJtbSigmaR, &AgcFilter::getJtbSigmaR),
};

template <typename Record>
void write(const Record& record, AgcFilter& agc) {
    std::apply([&](const auto&... fields) { ((agc.*fields.set)(record.*fields.member), ...); },
               fieldsOf<Record>);
}

template <typename Record>
void read(const AgcFilter& agc, Record& record) {
    std::apply([&](const auto&... fields) { ((record.*fields.member = (agc.*fields.get)()), ...); },
               fieldsOf<Record>);
}

template <typename Frame>
auto& basicDataOf(Frame& frame) {
    auto* basic = frame.getBasicData();
    if (basic == nullptr) {
        MORVA_LOG_ERROR("Frame does not have any basic data");
        throw std::logic_error("Frame does not have any basic data");
    }
    return *basic;
}

}  // namespace

formats::BasicData& ColorDistributionParameters::getBasicData() {
    return basicDataOf(frame_);
}

const formats::BasicData& ColorDistributionParameters::getBasicData() const {
    return basicDataOf(std::as_const(frame_));
}

ColorDistributionSettings ColorDistributionParameters::get() const {
    return getBasicData().getColorDistributionSettings();
}

void ColorDistributionParameters::set(const ColorDistributionSettings& settings) {
    getBasicData().setColorDistributionSettings(settings);
}

AgcMode convertColorDistributionToAgcMode(ColorDistribution distribution) noexcept {
    const auto index = static_cast<std::size_t>(distribution);
    return index < std::size(agcModes) ? agcModes[index] : AgcMode::linear;
}

void getAgcSettingsFromColorDistribution(const ColorDistributionSettings& settings, AgcFilter& agc) {
    agc.setAgcMode(convertColorDistributionToAgcMode(getColorDistributionMode(settings)));
    std::visit([&](const auto& record) { write(record, agc); }, settings);
}

void getColorDistributionParametersFromAgcFilter(const AgcFilter& agc,
                                                 ColorDistributionParameters& parameters) {
    const AgcMode mode = agc.getAgcMode();
    const auto* found = std::find(std::begin(agcModes), std::end(agcModes), mode);
    if (mode == AgcMode::undefined || found == std::end(agcModes)) {
        throw std::invalid_argument("Unsupported AgcMode");
    }
    ColorDistributionSettings settings =
        getDefaultColorDistributionSettings(static_cast<ColorDistribution>(found - std::begin(agcModes)));
    std::visit([&](auto& record) { read(agc, record); }, settings);
    parameters.set(settings);
}

}  // namespace morva::image
