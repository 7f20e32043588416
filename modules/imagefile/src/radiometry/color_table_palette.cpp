#include <imagefile/radiometry/color_table.h>

namespace VEXO {

namespace {

// The record's header keeps its special colours as Y, Cr, Cb; the ramp entries are YCBCR_T (Y, Cb, Cr)
// already and are taken as they are.
YCBCR_T FromRecord(std::uint8_t y, std::uint8_t cr, std::uint8_t cb) {
    return YCBCR_T{y, cb, cr};
}

}  // namespace

std::vector<YCBCR_T> CColorTable::ProcessPalColors(const PALETTE_DATA_T& pal, const YCBCR_T* ramp) {
    const std::size_t count = ramp == nullptr ? 0 : pal.noOfColors;
    std::vector<YCBCR_T> colors(count + kSpecialColors, YCBCR_T{16, 128, 128});
    const std::size_t below = pal.reversed != 0 ? COLOR_ABOVE_SPAN : COLOR_BELOW_SPAN;
    const std::size_t above = pal.reversed != 0 ? COLOR_BELOW_SPAN : COLOR_ABOVE_SPAN;
    if (pal.useExtremes != 0) {
        colors[above] = FromRecord(pal.aboveSpanColorY, pal.aboveSpanColorCr, pal.aboveSpanColorCb);
        colors[below] = FromRecord(pal.belowSpanColorY, pal.belowSpanColorCr, pal.belowSpanColorCb);
    } else if (count != 0) {
        colors[above] = ramp[count - 1];
        colors[below] = ramp[0];
    }
    colors[COLOR_OVERFLOW] = (pal.useUnderOverflow & 2) != 0
                                 ? FromRecord(pal.overflowColorY, pal.overflowColorCr, pal.overflowColorCb)
                                 : colors[COLOR_ABOVE_SPAN];
    colors[COLOR_UNDERFLOW] =
        (pal.useUnderOverflow & 1) != 0
            ? FromRecord(pal.underflowColorY, pal.underflowColorCr, pal.underflowColorCb)
            : colors[COLOR_BELOW_SPAN];
    colors[COLOR_ISOTHERM1] = FromRecord(pal.isotherm1ColorY, pal.isotherm1ColorCr, pal.isotherm1ColorCb);
    colors[COLOR_ISOTHERM2] = FromRecord(pal.isotherm2ColorY, pal.isotherm2ColorCr, pal.isotherm2ColorCb);
    for (std::size_t i = 0; i < count; ++i) {
        colors[kSpecialColors + i] = pal.reversed != 0 ? ramp[count - 1 - i] : ramp[i];
    }
    return colors;
}

}  // namespace VEXO
