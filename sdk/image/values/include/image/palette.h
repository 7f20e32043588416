#pragma once
// A palette: the YCbCr colours the gain-controlled signal maps to, from the coldest to the hottest, with
// the special colours for signals outside the span and for isotherms.

#include <morva/color.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morva::image {

// The image records know methods 0 and 1; the colouring behind them belongs to the gain control.
enum class PaletteMethod : std::int32_t {};

struct Palette {
    std::string name;
    std::array<std::int32_t, 3> version{};  // zero for palettes read from files
    std::string date;                       // empty for palettes read from files
    std::uint8_t stretch = 0;
    PaletteMethod method{};
    bool isInverted = false;
    morva::Ycbcr overflowColor;
    morva::Ycbcr underflowColor;
    morva::Ycbcr aboveSpanColor;
    morva::Ycbcr belowSpanColor;
    morva::Ycbcr isothermColor1;
    morva::Ycbcr isothermColor2;
    std::vector<morva::Ycbcr> colors;
    friend bool operator==(const Palette&, const Palette&) = default;
};

}  // namespace morva::image
