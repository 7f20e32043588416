// The seed corpus of the palette_file fuzz target: the built-in palettes written as palette files, and one
// variant for each way a file can fall short or run over. The committed seeds must equal what the writer
// makes today; with TKV_WRITE_FUZZ_SEEDS=1 the test writes them instead.

#include <imagefile/radiometry/palette.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <tkv_testing/seed_corpus.h>
#include "palette_file_text.h"

namespace {

std::string Written(const VEXO::CPalette& palette, const std::string& eol = "\n") {
    return palette_test::PaletteFileText(*palette.GetPaletteData(), palette.GetPaletteColors(), eol);
}

TEST(PaletteFuzzSeeds, AreTheWritersPalettes) {
    VEXO::CPalette grey;
    ASSERT_EQ(grey.DefaultRamp(), VEXO::RES_OK);
    VEXO::CPalette gamma;
    ASSERT_EQ(gamma.CorrectedMonochromeRamp(60, 40, 180, 220), VEXO::RES_OK);
    const std::string text = Written(grey);
    const std::string section = "[palette]\n";

    std::map<std::string, std::string> seeds;
    seeds["default.pal"] = text;
    seeds["gamma_crlf.pal"] = Written(gamma, "\r\n");
    seeds["truncated.pal"] = text.substr(0, text.size() / 2);
    seeds["table_before_count.pal"] = "[palette]\n1,2,3\n[noOfColors]\n4\n";
    seeds["count_after_table.pal"] = "[noOfColors]\n2\n[palette]\n1,2,3\n4,5,6\n7,8,9\n[noOfColors]\n65535\n";
    seeds["two_tables.pal"] = "[noOfColors]\n2\n[palette]\n1,2,3\n[palette]\n4,5,6\n";
    seeds["method_one.pal"] = "[method]\n1\n[noOfColors]\n3\n[palette]\n1\n2\n";
    seeds["special_colors.pal"] =
        "[specialColors]\n300,-1,7\nbad\n1,2\n4,5,6\n7,8,9\n10,11,12\n13,14,15\n[specialColors]\n9,9,9\n";
    seeds["names.pal"] = "[version]\nname=iron\r\nname=" + std::string(40, 'n') + "\n[other]\nname=x\n";
    seeds["long_lines.pal"] = "[noOfColors]\n3\n[palette]\n1,2,3" + std::string(100, ' ') + "4,5,6\n" +
                              std::string(1, '\0') + "7,8\n";
    seeds["numbers.pal"] = "[noOfColors]\n99999999999999999999\n[stretch]\n-5\n[method]\nx\n[palette]\n";

    tkv_test::ExpectStoredSeeds("palette_file", seeds, 8192);
}

}  // namespace
