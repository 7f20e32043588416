#pragma once
// Writes a palette record as palette-file text, every section present: the fixture maker of the palette
// tests and of the palette_file fuzz seeds.

#include <imagefile/color_space.h>
#include <imagefile/records/palette_data.h>

#include <string>

namespace palette_test {

inline std::string ColorLine(unsigned y, unsigned cr, unsigned cb, const std::string& eol) {
    return std::to_string(y) + "," + std::to_string(cr) + "," + std::to_string(cb) + eol;
}

inline std::string PaletteFileText(const PALETTE_DATA_T& header, const YCBCR_T* colors,
                                   const std::string& eol = "\n") {
    std::string text = "# written by the palette tests" + eol;
    text += "[version]" + eol + "name=" + header.description + eol;
    text += "[noOfColors]" + eol + std::to_string(header.noOfColors) + eol;
    text += "[stretch]" + eol + std::to_string(header.stretch) + eol;
    text += "[method]" + eol + std::to_string(header.method) + eol;
    text += "[specialColors]" + eol;
    const std::uint8_t* specials[] = {&header.overflowColorY,  &header.underflowColorY,
                                      &header.aboveSpanColorY, &header.belowSpanColorY,
                                      &header.isotherm1ColorY, &header.isotherm2ColorY};
    for (const std::uint8_t* color : specials) {
        text += ColorLine(color[0], color[1], color[2], eol);
    }
    text += eol + "[palette]" + eol;
    for (unsigned i = 0; i < header.noOfColors; ++i) {
        text += ColorLine(colors[i].Y, colors[i].Cr, colors[i].Cb, eol);
    }
    return text;
}

}  // namespace palette_test
