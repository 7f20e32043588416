// The colour table every gain control builds from a palette facet: special colours first, then the
// palette's own colours (reversed for an inverted palette).

#include <formats/palettedata.h>

namespace morva::formats {

namespace {

Channels<std::uint8_t, 3> entry(const Ycbcr& color) {
    return {{color.y, color.cb, color.cr}};
}

}  // namespace

void Palettedata::processPalColors(Channels<std::uint8_t, 3>* table, const PalProcessIndices& indices) const {
    const bool inverted = isInverted();
    const auto lowSlot = inverted ? indices.aboveSpanIndex : indices.belowSpanIndex;
    const auto highSlot = inverted ? indices.belowSpanIndex : indices.aboveSpanIndex;
    const auto count = getNoOfColors();
    const auto* colors = getPaletteColors();
    if (isUsingExtremes()) {
        table[highSlot] = entry(getAboveSpanColor());
        table[lowSlot] = entry(getBelowSpanColor());
    } else if (count != 0 && colors != nullptr) {
        table[highSlot] = entry(colors[count - 1]);
        table[lowSlot] = entry(colors[0]);
    }
    table[indices.overflowIndex] =
        isUsingOverflow() ? entry(getOverflowColor()) : table[indices.aboveSpanIndex];
    table[indices.underflowIndex] =
        isUsingUnderflow() ? entry(getUnderflowColor()) : table[indices.belowSpanIndex];
    table[indices.isothermColor1Index] = entry(getIsothermColor1());
    table[indices.isothermColor2Index] = entry(getIsothermColor2());
    if (colors == nullptr) {
        return;
    }
    auto* out = table + indices.paletteStartIndex;
    for (std::uint16_t i = 0; i < count; ++i) {
        out[i] = entry(colors[inverted ? count - 1 - i : i]);
    }
}

}  // namespace morva::formats
