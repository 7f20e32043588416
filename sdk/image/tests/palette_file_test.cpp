// Palette files through PaletteManager: what a file gives, and where a name is looked for.

#include <image/palette_manager.h>

#include <formats/alpha/errors.h>
#include <image/system_init.h>
#include <vexo/result_codes.h>
#include <vexo/system_config.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <tkv_testing/temp_folder.h>

namespace morva::image {
namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::uint32_t LibraryCode(const std::error_code& code) {
    EXPECT_EQ(code.category(), formats::alpha::error_category()) << code.message();
    return formats::alpha::libraryCode(code.value());
}

TEST(PaletteFile, GivesEveryFieldStoredAsYCbCr) {
    tkv_test::TempFolder folder;
    Write(folder / "full.pal",
          "# a complete palette\r\n"
          "[version]\r\nfree text\r\nname=" +
              std::string(40, 'n') +
              "\r\n"
              "[stretch]\n2\n[method]\n1\n[noOfColors]\n2\n"
              "[specialColors]\n1,2,3\n4,5,6\n7,8,9\n10,11,12\n13,14,15\n16,17,18\n"
              "[palette]\n100,150,50\n200,20,10\n");
    const std::optional<Palette> read = PaletteManager::instance().openPalette(folder / "full.pal");
    ASSERT_TRUE(read.has_value());
    Palette expected;
    expected.name = std::string(31, 'n');
    expected.stretch = 2;
    expected.method = PaletteMethod{1};
    expected.overflowColor = {1, 3, 2};
    expected.underflowColor = {4, 6, 5};
    expected.aboveSpanColor = {7, 9, 8};
    expected.belowSpanColor = {10, 12, 11};
    expected.isothermColor1 = {13, 15, 14};
    expected.isothermColor2 = {16, 18, 17};
    // Method 1 reads the colour lines as single numbers: the table stays unfilled.
    expected.colors = {Ycbcr{}, Ycbcr{}};
    EXPECT_EQ(*read, expected);
}

struct FileCase {
    const char* what;
    std::string text;
    std::vector<Ycbcr> colors;
    PaletteMethod method{};
};

TEST(PaletteFile, SectionsCountsAndMalformedLinesGiveAPalette) {
    const std::string three = "100,150,50\n1,2,3\n4,5,6\n";
    const FileCase cases[] = {
        {"five lines, three colours",
         "[noOfColors]\n3\n[palette]\n" + three + "7,8,9\n10,11,12\n",
         {{100, 50, 150}, {1, 3, 2}, {4, 6, 5}}},
        {"table before the count", "[palette]\n" + three + "[noOfColors]\n3\n", {}},
        {"fewer lines than colours leave zeros",
         "[noOfColors]\n4\n[palette]\n1,2,3\n4,5,6\n",
         {{1, 3, 2}, {4, 6, 5}, {}, {}}},
        {"malformed colour lines set nothing but count",
         "[noOfColors]\n4\n[palette]\n1,2\nx\n# comment\n\n-1,256,7 trailing\n9,9,9\n",
         {{}, {}, {255, 7, 0}, {9, 9, 9}}},
        {"method 2 reads no colours", "[method]\n2\n[noOfColors]\n2\n[palette]\n1,2,3\n4,5,6\n", {{}, {}}},
        {"method after the table does not apply",
         "[noOfColors]\n1\n[palette]\n1,2,3\n[method]\n1\n",
         {{1, 3, 2}},
         PaletteMethod{1}},
        {"a long line goes on as the next line",
         "[noOfColors]\n2\n[palette]\n1,2,3" + std::string(75, ' ') + "4,5,6\n",
         {{1, 3, 2}, {4, 6, 5}}},
        {"other sections are ignored", "[noOfColors]\n1\n[colors]\n[palette]\n[other]\n7,7,7\n", {{}}},
        {"a second table replaces the first",
         "[noOfColors]\n1\n[palette]\n1,2,3\n[noOfColors]\n2\n[palette]\n4,5,6\n",
         {{4, 6, 5}, {}}},
    };
    tkv_test::TempFolder folder;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Write(folder / "case.pal", c.text);
        const std::optional<Palette> read = PaletteManager::instance().openPalette(folder / "case.pal");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->colors, c.colors);
        EXPECT_EQ(read->method, c.method);
        EXPECT_EQ(read->version, (std::array<std::int32_t, 3>{}));
        EXPECT_TRUE(read->date.empty());
        EXPECT_FALSE(read->isInverted);
    }
}

TEST(PaletteFile, NoPaletteIsAnEmptyResultWithItsReason) {
    tkv_test::TempFolder folder;
    Write(folder / "no_table.pal", "[noOfColors]\n3\n[stretch]\n1\n");
    Write(folder / "empty.pal", "");
    std::filesystem::create_directory(folder / "folder.pal");
    Write(folder / "huge.pal", "");
    std::filesystem::resize_file(folder / "huge.pal", std::size_t{9} << 20);

    const std::pair<const char*, std::uint32_t> cases[] = {
        {"no_table.pal", VEXO::ERR_BAD_DATA},     {"empty.pal", VEXO::ERR_FILE_NOT_FOUND},
        {"folder.pal", VEXO::ERR_FILE_NOT_FOUND}, {"missing.pal", VEXO::ERR_FILE_NOT_FOUND},
        {"huge.pal", VEXO::ERR_BAD_DATA},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PaletteManager::instance().openPalette(folder / name).has_value());
        const Result<Palette> read = PaletteManager::readPaletteFile(folder / name);
        ASSERT_TRUE(read.hasError());
        EXPECT_EQ(LibraryCode(read.error()), code);
    }
}

TEST(PaletteFile, APathLongerThanTheReaderTakesIsRefusedNotCut) {
    tkv_test::TempFolder folder;
    Write(folder / "p.pal", "[noOfColors]\n1\n[palette]\n1,2,3\n");
    std::string longPath = folder.path().string();
    while (longPath.size() < 300) {
        longPath += "/.";
    }
    longPath += "/p.pal";
    ASSERT_TRUE(std::filesystem::exists(longPath));
    EXPECT_FALSE(PaletteManager::instance().openPalette(longPath).has_value());
    const Result<Palette> read = PaletteManager::readPaletteFile(longPath);
    ASSERT_TRUE(read.hasError());
    EXPECT_EQ(read.error(), std::make_error_code(std::errc::filename_too_long));
}

// A bare name is looked for in the library's system folder only once a system path is set; before that the
// folder's default is not ours to trust.
TEST(PaletteFile, BareNamesUseTheSystemFolderOnlyWithASystemPath) {
    tkv_test::TempFolder folder;
    Write(folder / "sysonly.pal", "[version]\nname=found\n[noOfColors]\n1\n[palette]\n1,2,3\n");
    setSysPath(folder.path().string().c_str());
    SystemInit& init = SystemInit::instance();
    init.resetSystemPath();
    EXPECT_FALSE(PaletteManager::instance().openPalette("sysonly").has_value());

    init.setSystemPath(folder.path().string());
    const std::optional<Palette> read = PaletteManager::instance().openPalette("sysonly");
    init.resetSystemPath();
    setSysPath(nullptr);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->name, "found");
}

}  // namespace
}  // namespace morva::image
