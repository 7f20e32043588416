#pragma once
// How the thermal and the visual picture of an image are fused, and the colour mode of the visual part.

#include <cstdint>
#include <iosfwd>

namespace morva::image {

enum class FusionMode : std::int32_t {
    thermalOnly = 0,
    visualOnly = 1,
    blending = 2,
    wyr = 3,  // visual detail over the thermal picture
    thermalFusion = 4,
    pictureInPicture = 5,
    colorNightVision = 6,
};

// Writes "FusionMode::<name>", or "Unknown FusionMode" for a value outside the enumeration.
std::ostream& operator<<(std::ostream& out, FusionMode mode);

// The visual picture in colour (0) or grey (1); images refuse any other value.
enum class ColorMode : std::int32_t { color = 0, grayscale = 1 };

}  // namespace morva::image
