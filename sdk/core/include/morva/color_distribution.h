#pragma once
// How a thermal image spreads its signal over the palette, and how histogram equalisation shapes its
// histogram. Plain enumerations here, so that image records and the filter chain share them without
// depending on each other; their printed names live with the filter chain's other enumerations.

#include <cstdint>

namespace morva {

enum class ColorDistribution : std::uint8_t {
    temperatureLinear = 0,
    histogramEqualization = 1,
    signalLinear = 2,
    plateauHistogramEqualization = 3,
    dde = 4,
    entropy = 5,
    ade = 6,
    jtb = 7,
    lce = 8,
};

enum class HistogramModifier : std::uint8_t {
    squareRoot = 0,
    cubicRoot = 1,
    ln = 2,
    log10 = 3,
    plateau = 4,
    none = 5,
};

}  // namespace morva
