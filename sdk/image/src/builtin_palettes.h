#pragma once
// The built-in palettes, each made once at first use.

#include <image/palette.h>

namespace morva::image::builtin {

// In the order getDefaultPalettes lists them.
enum class Id {
    iron,
    glacier,
    blackhot,
    bw,
    coldest,
    colorWheelRedhot,
    colorWheel6,
    colorWheel12,
    doubleRainbow,
    magma,
    rainbow,
    rainHC,
    whitehot,
    hottest
};
inline constexpr int kCount = static_cast<int>(Id::hottest) + 1;

const Palette& palette(Id id);

}  // namespace morva::image::builtin
