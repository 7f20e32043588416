#pragma once
// Comparisons of 16-bit images.

#include <cstdint>

namespace morva::imageProcessing {

class Statistics {
public:
    // The mean of the squared differences over width x height pixels (strides in bytes), exact whatever the
    // split of the rows over threads. Throws std::out_of_range "outerLoopSize must be greater than 0" for a
    // height below 1; a width below 1 has no pixels to average and gives NaN.
    static double meanSquaredError(const std::uint16_t* first, int firstStride, const std::uint16_t* second,
                                   int secondStride, int width, int height);
};

}  // namespace morva::imageProcessing
