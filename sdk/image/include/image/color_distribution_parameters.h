#pragma once
// A frame's stored colour distribution, and its transfer into the AGC filter that colours the frame and back.

#include <image/color_distribution_settings.h>

#include <filters/src/agc_filter.h>

namespace morva::formats {
class BasicData;
class Frame;
}  // namespace morva::formats

namespace morva::image {

// A handle on one frame's colour distribution; it keeps nothing but the frame.
class ColorDistributionParameters {
public:
    explicit ColorDistributionParameters(formats::Frame& frame) noexcept : frame_(frame) {}

    // A frame without basic data logs and throws std::logic_error "Frame does not have any basic data".
    formats::BasicData& getBasicData();
    const formats::BasicData& getBasicData() const;

    ColorDistributionSettings get() const;
    void set(const ColorDistributionSettings& settings);

private:
    formats::Frame& frame_;
};

// The AGC mode that draws a kind; a value that is no kind gives linear.
filterChain::AgcFilter::AgcMode convertColorDistributionToAgcMode(ColorDistribution distribution) noexcept;

// Sets the AGC filter's mode and the parameters of the kind held; those of other kinds stay as they were.
void getAgcSettingsFromColorDistribution(const ColorDistributionSettings& settings,
                                         filterChain::AgcFilter& agc);

// Stores the AGC filter's mode with its parameters through the parameters. A mode that draws no kind
// (undefined or unknown) throws std::invalid_argument "Unsupported AgcMode" and stores nothing.
void getColorDistributionParametersFromAgcFilter(const filterChain::AgcFilter& agc,
                                                 ColorDistributionParameters& parameters);

}  // namespace morva::image
