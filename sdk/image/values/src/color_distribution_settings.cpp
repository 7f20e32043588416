#include <image/color_distribution_settings.h>

#include <cstddef>
#include <stdexcept>
#include <utility>

namespace morva::image {
namespace {

template <std::size_t... Index>
ColorDistributionSettings defaultOf(std::size_t index, std::index_sequence<Index...>) {
    static const ColorDistributionSettings defaults[] = {
        ColorDistributionSettings(std::in_place_index<Index>)...};
    return defaults[index];
}

}  // namespace

ColorDistribution getColorDistributionMode(const ColorDistributionSettings& settings) noexcept {
    return static_cast<ColorDistribution>(settings.index());
}

ColorDistributionSettings getDefaultColorDistributionSettings(ColorDistribution distribution) {
    constexpr std::size_t count = std::variant_size_v<ColorDistributionSettings>;
    const auto index = static_cast<std::size_t>(distribution);
    if (index >= count) {
        throw std::invalid_argument("Unsupported color distribution");
    }
    return defaultOf(index, std::make_index_sequence<count>());
}

}  // namespace morva::image
