#pragma once
// Conversion of a float image into 16-bit pixels, as processed pixels go back into a thermal image.

#include <cstdint>

namespace morva::imageProcessing {

class Conversion {
public:
    // Each value rounded to the nearest integer and saturated to 0-65535 (NaN gives 0). Strides are in
    // bytes; a width or height below 1 converts nothing.
    static void convert(const float* source, int sourceStride, std::uint16_t* destination,
                        int destinationStride, int width, int height);
};

}  // namespace morva::imageProcessing
