// The seed corpus of the palette_file fuzz target: a complete palette file made from a built-in palette, and
// hand-made files for each way a file can fall short or run over. The committed seeds must equal what this
// test makes today; with TKV_WRITE_FUZZ_SEEDS=1 it writes them instead.

#include <image/palette_manager.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <tkv_testing/seed_corpus.h>

namespace morva::image {
namespace {

std::string Line(const Ycbcr& color) {
    // Files hold Y, Cr, Cb.
    return std::to_string(color.y) + "," + std::to_string(color.cr) + "," + std::to_string(color.cb) + "\n";
}

std::string PaletteText(const Palette& palette, const std::string& eol) {
    std::string text = "# " + palette.name + eol + "[version]" + eol + "name=" + palette.name + eol;
    text += "[noOfColors]" + eol + std::to_string(palette.colors.size()) + eol;
    text += "[stretch]" + eol + std::to_string(palette.stretch) + eol + "[method]" + eol + "0" + eol;
    text += "[specialColors]" + eol;
    for (const Ycbcr& color : {palette.overflowColor, palette.underflowColor, palette.aboveSpanColor,
                               palette.belowSpanColor, palette.isothermColor1, palette.isothermColor2}) {
        text += Line(color);
    }
    text += "[palette]" + eol;
    for (const Ycbcr& color : palette.colors) {
        text += Line(color);
    }
    return text;
}

TEST(PaletteFuzzSeeds, AreTheHandMadeFiles) {
    const PaletteManager& manager = PaletteManager::instance();
    const std::string iron = PaletteText(manager.getIron(), "\n");

    std::map<std::string, std::string> seeds;
    seeds["iron.pal"] = iron;
    seeds["glacier_crlf.pal"] = PaletteText(manager.getGlacier(), "\r\n");
    seeds["truncated.pal"] = iron.substr(0, iron.size() / 3);
    seeds["table_first.pal"] = "[palette]\n1,2,3\n[noOfColors]\n4\n";
    seeds["short_table.pal"] = "[noOfColors]\n5\n[palette]\n1,2,3\n4,5,6\n";
    seeds["count_after_table.pal"] = "[noOfColors]\n2\n[palette]\n1,2,3\n4,5,6\n7,8,9\n[noOfColors]\n65535\n";
    seeds["method_two.pal"] = "[method]\n2\n[noOfColors]\n2\n[palette]\n1,2,3\n4,5,6\n";
    seeds["malformed.pal"] =
        "[specialColors]\n300,-1,7\nbad\n1,2\n[noOfColors]\n3\n[palette]\n1,2\n,,\n99999999999,1,1\n";
    seeds["long_lines.pal"] = "[version]\nname=" + std::string(100, 'n') +
                              "\n[noOfColors]\n2\n[palette]\n1,2,3" + std::string(90, ' ') + "4,5,6\n";

    tkv_test::ExpectStoredSeeds("palette_file", seeds, 8192);
}

}  // namespace
}  // namespace morva::image
