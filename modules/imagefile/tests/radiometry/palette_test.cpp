#include <imagefile/radiometry/palette.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <tkv_testing/log_capture.h>
#include <tkv_testing/temp_folder.h>
#include "palette_file_text.h"

// Found by argument lookup: the colour records live in the global namespace.
static bool operator==(const YCBCR_T& a, const YCBCR_T& b) {
    return a.Y == b.Y && a.Cb == b.Cb && a.Cr == b.Cr;
}

static std::ostream& operator<<(std::ostream& out, const YCBCR_T& c) {
    return out << "Y=" << int{c.Y} << " Cb=" << int{c.Cb} << " Cr=" << int{c.Cr};
}

namespace {

using VEXO::CPalette;
using Bytes = std::vector<unsigned char>;

Bytes RecordOf(const CPalette& palette) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(palette.GetPaletteData());
    return bytes == nullptr ? Bytes{}
                            : Bytes(bytes, bytes + records::PaletteDataSize(palette.GetNoOfColors()));
}

YCBCR_T Studio(const RGB_T& color) {
    YCBCR_T converted{};
    ConvertRGBtoYCBCR(&color, &converted, COLOR_SPACE_YCBCR601);
    return converted;
}

// The special colour stored at a header field, Y, Cr, Cb, back as a YCBCR_T.
YCBCR_T Special(const std::uint8_t& first) {
    const std::uint8_t* bytes = &first;
    return YCBCR_T{bytes[0], bytes[2], bytes[1]};
}

// A palette read from text; the mask ReadFile answered.
struct ReadPalette {
    unsigned mask;
    const PALETTE_DATA_T* header;
    const YCBCR_T* colors;
};

class PaletteFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(folder.file(name), std::ios::binary) << text;
        return folder.file(name);
    }

    ReadPalette Read(const std::string& text) {
        const VEXO::RESULT mask = palette.ReadFile(Write("p.pal", text).c_str(), {});
        return {mask, palette.GetPaletteData(), palette.GetPaletteColors()};
    }

    tkv_test::TempFolder folder{"tkv-palette"};
    CPalette palette;
};

TEST(PaletteRamp, RisesAndFallsWithTiesAwayFromTheStart) {
    struct Case {
        int start, end, count;
        std::vector<int> values;
    };
    const Case cases[] = {
        {0, 10, 5, {0, 3, 5, 8, 10}},
        {10, 0, 5, {10, 7, 5, 2, 0}},
        {7, 200, 1, {7}},
        {5, 5, 3, {5, 5, 5}},
        {0, 1, 4, {0, 0, 1, 1}},
        {INT_MIN, INT_MAX, 3, {INT_MIN, 0, INT_MAX}},  // the full int range does not overflow
        {INT_MAX, INT_MIN, 2, {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        std::vector<int> values(c.values.size(), -1);
        CPalette::BuildRamp(c.start, c.end, c.count, values.data());
        EXPECT_EQ(values, c.values) << c.start << " to " << c.end;
    }
    int untouched = 42;
    CPalette::BuildRamp(0, 10, 0, &untouched);
    EXPECT_EQ(untouched, 42);

    CPalette palette;
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    ASSERT_EQ(palette.SetPaletteColors(0, YCBCR_T{0, 100, 200}, 4, YCBCR_T{10, 96, 210}), VEXO::RES_OK);
    const YCBCR_T* colors = palette.GetPaletteColors();
    const YCBCR_T expected[] = {{0, 100, 200}, {3, 99, 203}, {5, 98, 205}, {8, 97, 208}, {10, 96, 210}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(colors[i], expected[i]) << i;
    }
}

TEST(Palette, EmptyRefusesEverythingAndWritesNothing) {
    CPalette palette;
    EXPECT_EQ(palette.GetNoOfColors(), 0u);
    EXPECT_EQ(palette.GetPaletteData(), nullptr);
    EXPECT_EQ(palette.GetPaletteColors(), nullptr);
    EXPECT_EQ(palette.SetUnderflowColor(YCBCR_T{16, 128, 128}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.SetOverflowColor(RGB_T{1, 2, 3}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.SetAboveSpanColor(HSV_T{10, 2, 3}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.SetPaletteColor(0, YCBCR_T{16, 128, 128}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.SetPaletteColors(0, RGB_T{}, 0, RGB_T{}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.DisplayColors(), VEXO::ERR_BAD_DATA);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(palette.GetAsResourceValue(value, VEXO::CResourceValue::COPY_REFERENCE), VEXO::ERR_BAD_DATA);
    palette.GrayRamp();
    palette.MonochromeRamp();
    palette.ColorRamp();
    EXPECT_EQ(palette.GetPaletteData(), nullptr);
    EXPECT_EQ(palette.Activate(), VEXO::ERR_UNSUPPORTED);
}

TEST(Palette, DefaultRampIsTheBuiltInGreyRecord) {
    CPalette palette;
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const PALETTE_DATA_T& header = *palette.GetPaletteData();
    EXPECT_EQ(header.noOfColors, 224);
    EXPECT_EQ(header.noOfConstants, 0);
    EXPECT_EQ(header.swapPattern, 53);
    EXPECT_EQ(header.useUnderOverflow, 3);
    EXPECT_EQ(header.method, 0);
    EXPECT_STREQ(header.filename, "default");
    EXPECT_STREQ(header.description, "default");
    const std::uint8_t specials[] = {212, 144, 89,  26,  121, 172, 67,  216, 98,
                                     16,  128, 128, 100, 32,  32,  100, 216, 98};
    EXPECT_EQ(std::memcmp(&header.aboveSpanColorY, specials, sizeof specials), 0);
    const YCBCR_T* colors = palette.GetPaletteColors();
    EXPECT_EQ(colors[0], (YCBCR_T{16, 128, 128}));
    EXPECT_EQ(colors[112], (YCBCR_T{126, 128, 128}));
    EXPECT_EQ(colors[223], (YCBCR_T{235, 128, 128}));
}

TEST(Palette, EntryIndicesPastTheTableAreRefused) {
    CPalette palette;
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const Bytes before = RecordOf(palette);
    EXPECT_EQ(palette.SetPaletteColor(224, YCBCR_T{1, 2, 3}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.SetPaletteColors(200, YCBCR_T{1, 2, 3}, 224, YCBCR_T{4, 5, 6}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(palette.SetPaletteColors(10, YCBCR_T{1, 2, 3}, 9, YCBCR_T{4, 5, 6}), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(RecordOf(palette), before);

    EXPECT_EQ(palette.SetPaletteColor(223, RGB_T{255, 0, 0}), VEXO::RES_OK);
    EXPECT_EQ(palette.GetPaletteColors()[223], Studio(RGB_T{255, 0, 0}));
    EXPECT_EQ(palette.SetPaletteColor(0, HSV_T{120, 255, 255}), VEXO::RES_OK);
    EXPECT_EQ(palette.GetPaletteColors()[0], Studio(RGB_T{0, 255, 0}));
}

TEST(Palette, SpecialColorsAreStoredYCrCb) {
    CPalette palette;
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const PALETTE_DATA_T& header = *palette.GetPaletteData();
    EXPECT_EQ(palette.SetUnderflowColor(YCBCR_T{20, 30, 40}), VEXO::RES_OK);
    EXPECT_EQ(palette.SetBelowSpanColor(RGB_T{0, 0, 255}), VEXO::RES_OK);
    EXPECT_EQ(palette.SetAboveSpanColor(HSV_T{360, 255, 255}), VEXO::RES_OK);  // 360 is red again
    EXPECT_EQ(palette.SetOverflowColor(YCBCR_T{50, 60, 70}), VEXO::RES_OK);
    EXPECT_EQ(header.underflowColorY, 20);
    EXPECT_EQ(header.underflowColorCr, 40);
    EXPECT_EQ(header.underflowColorCb, 30);
    EXPECT_EQ(Special(header.belowSpanColorY), Studio(RGB_T{0, 0, 255}));
    EXPECT_EQ(Special(header.aboveSpanColorY), Studio(RGB_T{255, 0, 0}));
    EXPECT_EQ(Special(header.overflowColorY), (YCBCR_T{50, 60, 70}));
}

TEST(Palette, CorrectedMonochromeRampBendsAtItsBreakPoints) {
    CPalette palette;
    ASSERT_EQ(palette.CorrectedMonochromeRamp(100, 50, 150, 200), VEXO::RES_OK);
    const PALETTE_DATA_T& header = *palette.GetPaletteData();
    EXPECT_EQ(header.noOfColors, 224);
    EXPECT_EQ(header.useUnderOverflow, 0);
    EXPECT_STREQ(header.description, "gamma");
    const YCBCR_T* colors = palette.GetPaletteColors();
    EXPECT_EQ(colors[0].Y, 16);
    EXPECT_EQ(colors[100].Y, 50);
    EXPECT_EQ(colors[125].Y, 125);
    EXPECT_EQ(colors[150].Y, 200);
    EXPECT_EQ(colors[223].Y, 235);
    EXPECT_EQ(colors[125].Cb, 128);
    EXPECT_EQ(Special(header.underflowColorY), (YCBCR_T{16, 128, 128}));
    EXPECT_EQ(Special(header.overflowColorY), (YCBCR_T{235, 128, 128}));

    // A break point past the table: the segments that reach it are refused and their entries stay zero.
    ASSERT_EQ(palette.CorrectedMonochromeRamp(100, 50, 230, 200), VEXO::RES_OK);
    colors = palette.GetPaletteColors();
    EXPECT_EQ(colors[100], (YCBCR_T{50, 128, 128}));
    EXPECT_EQ(colors[101], (YCBCR_T{0, 0, 0}));
    EXPECT_EQ(colors[223], (YCBCR_T{0, 0, 0}));
}

TEST_F(PaletteFiles, RampsOnTablesOfEverySize) {
    // 224 colours: GrayRamp and MonochromeRamp leave the entries, ColorRamp fills all 224 and stops there.
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const Bytes before = RecordOf(palette);
    palette.GrayRamp();
    const Bytes after = RecordOf(palette);
    EXPECT_TRUE(std::equal(before.begin() + 112, before.end(), after.begin() + 112, after.end()));
    const PALETTE_DATA_T* header = palette.GetPaletteData();
    EXPECT_EQ(Special(header->underflowColorY), Studio(RGB_T{0, 255, 255}));
    EXPECT_EQ(Special(header->belowSpanColorY), Studio(RGB_T{0, 0, 255}));
    EXPECT_EQ(Special(header->aboveSpanColorY), Studio(RGB_T{255, 0, 0}));
    EXPECT_EQ(Special(header->overflowColorY), Studio(RGB_T{255, 255, 0}));
    palette.ColorRamp();  // the record is exactly 224 entries long: ASan sees any entry past it
    EXPECT_EQ(palette.GetPaletteColors()[0], Studio(RGB_T{255, 0, 0}));
    EXPECT_EQ(Special(header->underflowColorY), Studio(RGB_T{0, 0, 0}));
    EXPECT_EQ(Special(header->aboveSpanColorY), Studio(RGB_T{255, 255, 255}));

    // 256 colours (only a file makes them): every ramp fills every entry.
    std::string text = "[noOfColors]\n256\n[palette]\n";
    ASSERT_EQ(Read(text).mask, 0x7Au);
    ASSERT_EQ(palette.GetNoOfColors(), 256u);
    palette.MonochromeRamp();
    const YCBCR_T* colors = palette.GetPaletteColors();
    EXPECT_EQ(colors[0], Studio(RGB_T{0, 0, 0}));
    EXPECT_EQ(colors[255], Studio(RGB_T{255, 255, 255}));
    palette.ColorRamp();
    HSV_T hue{181, 255, 255};  // 128 x 360 / 255 = 180.7, rounded to the nearest degree
    YCBCR_T expected{};
    ConvertHSVtoYCBCR(&hue, &expected, COLOR_SPACE_YCBCR601);
    EXPECT_EQ(colors[128], expected);
    EXPECT_EQ(colors[255], Studio(RGB_T{255, 0, 0}));
}

TEST(Palette, HandsItsRecordOverAsTransparentValue) {
    CPalette palette;
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_INT32);
    ASSERT_EQ(palette.GetAsResourceValue(value, VEXO::CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(value.Type(), VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(value.GetSize(), 784u);
    EXPECT_EQ(value.GetRevision(), 105u);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE),
              VEXO::RES_OK);
    EXPECT_EQ(static_cast<const void*>(bytes), static_cast<const void*>(palette.GetPaletteData()));
}

TEST(Palette, DisplayColorsGoesToTheLogger) {
    tkv_test::LogCapture capture(morva::LogLevel::info);
    CPalette palette;
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    ASSERT_EQ(palette.DisplayColors(), VEXO::RES_OK);
    const std::vector<std::string> lines = capture.Texts();
    ASSERT_EQ(lines.size(), 224u);
    EXPECT_NE(lines[0].find("Color[0] Y=16 Cr=128 Cb=128"), std::string::npos) << lines[0];
    EXPECT_NE(lines[223].find("Color[223] Y=235 Cr=128 Cb=128"), std::string::npos) << lines[223];
}

TEST(Palette, ReadColorWantsThreeNumbers) {
    struct Case {
        const char* text;
        VEXO::RESULT result;
        unsigned char a, b, c;
    };
    const Case cases[] = {
        {"1,2,3", VEXO::RES_OK, 1, 2, 3},       {" 10, -1,+300\r\n", VEXO::RES_OK, 10, 255, 44},
        {"1,2", VEXO::ERR_BAD_DATA, 9, 9, 9},   {"1 ,2,3", VEXO::ERR_BAD_DATA, 9, 9, 9},
        {"a,b,c", VEXO::ERR_BAD_DATA, 9, 9, 9}, {"", VEXO::ERR_BAD_DATA, 9, 9, 9},
    };
    for (const Case& c : cases) {
        unsigned char a = 9, b = 9, d = 9;
        EXPECT_EQ(CPalette::ReadColor(c.text, a, b, d), c.result) << c.text;
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(d, c.c) << c.text;
    }
}

TEST_F(PaletteFiles, ACompleteFileReadsBackTheRecordItWasWrittenFrom) {
    CPalette source;
    ASSERT_EQ(source.CorrectedMonochromeRamp(60, 40, 180, 220), VEXO::RES_OK);
    PALETTE_DATA_T& header = *source.GetPaletteData();
    header.stretch = 7;
    header.isotherm1ColorY = 99;
    for (const std::string eol : {"\n", "\r\n"}) {
        const std::string path =
            Write("gamma.pal", palette_test::PaletteFileText(header, source.GetPaletteColors(), eol));
        ASSERT_EQ(palette.ReadFile(path.c_str(), {}), 0) << "line end " << eol.size();
        std::strncpy(header.filename, path.c_str(), 31);
        EXPECT_EQ(RecordOf(palette), RecordOf(source));
    }
}

TEST_F(PaletteFiles, MissingPartsAreReportedInTheMask) {
    const std::string all =
        "[version]\nname=x\n[noOfColors]\n2\n[stretch]\n0\n[method]\n0\n"
        "[specialColors]\n1,1,1\n2,2,2\n3,3,3\n4,4,4\n5,5,5\n6,6,6\n[palette]\n1,2,3\n4,5,6\n";
    struct Case {
        const char* what;
        std::string text;
        unsigned mask;
    };
    const auto without = [&](const std::string& part) {
        std::string text = all;
        text.erase(text.find(part), part.size());
        return text;
    };
    const Case cases[] = {
        {"complete", all, 0},
        {"no version", without("[version]\nname=x\n"), 0x02},
        {"no colour count", without("[noOfColors]\n2\n"), 0x04},  // a table of 0 colours, at once complete
        {"no stretch", without("[stretch]\n0\n"), 0x08},
        {"no method", without("[method]\n0\n"), 0x10},
        {"five special colours", without("6,6,6\n"), 0x20},
        {"one colour of two", without("4,5,6\n"), 0x40},
        {"empty", "", 0x7E},
        {"unknown section hides its lines", "[other]\n[version\nname=y\n", 0x7E},
        {"comments and blanks stay in a section", "[version]\n# c\n\n\r\nname=y\n", 0x7C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text).mask, c.mask) << c.what;
    }
}

TEST_F(PaletteFiles, SectionEdgeCases) {
    // Colours beyond the count are ignored; lines that give no colour leave zero and still count.
    ReadPalette read = Read("[noOfColors]\n3\n[palette]\n1,2,3\nbad\n7,8,9\n10,11,12\n13,14,15\n");
    EXPECT_EQ(read.mask & 0x40, 0u);
    ASSERT_EQ(read.header->noOfColors, 3);
    EXPECT_EQ(read.colors[0], (YCBCR_T{1, 3, 2}));
    EXPECT_EQ(read.colors[1], (YCBCR_T{0, 0, 0}));
    EXPECT_EQ(read.colors[2], (YCBCR_T{7, 9, 8}));

    // "[palette]" before "[noOfColors]": a table of none, and the record says so.
    read = Read("[palette]\n1,2,3\n[noOfColors]\n5\n");
    EXPECT_EQ(read.mask & 0x44, 0u);
    EXPECT_EQ(read.header->noOfColors, 0);
    EXPECT_EQ(RecordOf(palette).size(), 112u);

    // A later, larger "[noOfColors]" never makes the record claim more than its table.
    read = Read("[noOfColors]\n2\n[palette]\n1,2,3\n[noOfColors]\n65535\n");
    EXPECT_EQ(read.header->noOfColors, 2);

    // Other methods take one number a line and store nothing.
    read = Read("[method]\n1\n[noOfColors]\n2\n[palette]\n1,2,3\n4\n");
    EXPECT_EQ(read.mask & 0x40, 0u);
    EXPECT_EQ(read.colors[0], (YCBCR_T{0, 0, 0}));

    // A second table starts empty, even where the first was filled, and is judged on its own.
    read = Read("[noOfColors]\n2\n[palette]\n1,2,3\n4,5,6\n[noOfColors]\n3\n[palette]\n7,8,9\n");
    ASSERT_EQ(read.header->noOfColors, 3);
    EXPECT_EQ(read.colors[0], (YCBCR_T{7, 9, 8}));
    EXPECT_EQ(read.colors[1], (YCBCR_T{0, 0, 0}));
    EXPECT_NE(read.mask & 0x40, 0u);

    // Special colours keep their low 8 bits; a bad line keeps its colour but takes its turn; a new header
    // starts again at the overflow colour.
    read =
        Read("[noOfColors]\n1\n[specialColors]\n1,1,1\nx\n300,128,128\n[specialColors]\n9,8,7\n[palette]\n");
    EXPECT_EQ(read.header->overflowColorY, 9);
    EXPECT_EQ(read.header->overflowColorCr, 8);
    EXPECT_EQ(read.header->underflowColorY, 0);
    EXPECT_EQ(read.header->aboveSpanColorY, 44);
    EXPECT_NE(read.mask & 0x20, 0u);

    // Names lose their line ends and are cut to 31 characters; numbers keep their low bits.
    read = Read("[version]\nname=iron\r\n[stretch]\n258\n[method]\n-1\n[noOfColors]\n65537\n[palette]\n");
    EXPECT_STREQ(read.header->description, "iron");
    EXPECT_EQ(read.header->stretch, 2);
    EXPECT_EQ(read.header->method, 255);
    EXPECT_EQ(read.header->noOfColors, 1);
    read = Read("[version]\nname=" + std::string(40, 'n') + "\n[palette]\n");
    EXPECT_EQ(std::string(read.header->description), std::string(31, 'n'));

    // A line longer than 79 bytes goes on as the next line; a NUL byte ends a line's text.
    read = Read("[noOfColors]\n3\n[palette]\n1,2,3" + std::string(80, ' ') + "4,5,6\n" +
                std::string(1, '\0') + "7,8,9\n");
    EXPECT_NE(read.mask & 0x40, 0u);
    EXPECT_EQ(read.colors[0], (YCBCR_T{1, 3, 2}));
    EXPECT_EQ(read.colors[1], (YCBCR_T{4, 6, 5}));  // the rest of the long line: blanks, then "4,5,6"
    EXPECT_EQ(read.colors[2], (YCBCR_T{0, 0, 0}));  // a blank line, not a colour
}

TEST_F(PaletteFiles, AFileWithoutATableKeepsTheOldRecord) {
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const Bytes before = RecordOf(palette);
    EXPECT_EQ(Read("[version]\nname=other\n[noOfColors]\n3\n[method]\n2\n").mask, 0x68u);
    EXPECT_EQ(RecordOf(palette), before);
}

TEST_F(PaletteFiles, NamesAreLookedUpInsideTheSystemFoldersOnly) {
    tkv_test::TempFolder system("tkv-palette-sys");
    tkv_test::TempFolder etc("tkv-palette-etc");
    const VEXO::PaletteFolders folders{system.path().string(), etc.path().string()};
    const std::string table = "[noOfColors]\n1\n[palette]\n";
    std::ofstream(system.file("iron.pal")) << "[version]\nname=iron\n" << table << "1,1,1\n";
    std::ofstream(system.file("rain.txt")) << table << "2,2,2\n";
    std::ofstream(etc.file("lava.pal")) << "[version]\nname=lava\n" << table << "3,3,3\n";
    std::ofstream(folder.file("outside.pal")) << table << "4,4,4\n";
    ASSERT_EQ(::mkdir(system.file("sub").c_str(), 0700), 0);
    std::ofstream(system.file("sub/deep.pal")) << table << "5,5,5\n";

    struct Case {
        std::string name;
        unsigned char y;  // 0: not found
    };
    const std::string outsideFromSystem = "../" + folder.path().filename().string() + "/outside";
    const Case cases[] = {
        {"iron", 1},
        {"iron.pal", 1},
        {"rain.txt", 2},
        {"rain", 0},  // ".pal" is added to a name without a dot
        {"lava", 3},
        {"sub/deep", 5},
        {folder.file("outside.pal"), 4},  // a full path is the caller's choice
        {outsideFromSystem, 0},
        {"sub/../iron", 0},
        {"", 0},
        {std::string(300, 'a'), 0},
    };
    for (const Case& c : cases) {
        CPalette read;
        const VEXO::RESULT result = read.ReadFile(c.name.c_str(), folders);
        if (c.y == 0) {
            EXPECT_EQ(result, CPalette::kFileNotFound) << c.name;
            EXPECT_EQ(read.GetPaletteData(), nullptr) << c.name;
        } else {
            ASSERT_NE(read.GetPaletteColors(), nullptr) << c.name;
            EXPECT_EQ(read.GetPaletteColors()[0].Y, c.y) << c.name;
        }
    }

    char name[32] = "unchanged";
    EXPECT_EQ(CPalette::GetPaletteName("iron", name, folders), VEXO::RES_OK);
    EXPECT_STREQ(name, "iron");
    EXPECT_EQ(CPalette::GetPaletteName("lava", name, folders), 1);      // the etc folder is not searched
    EXPECT_EQ(CPalette::GetPaletteName("rain.txt", name, folders), 1);  // no name in it
    EXPECT_EQ(CPalette::GetPaletteName(outsideFromSystem.c_str(), name, folders), 1);
    EXPECT_STREQ(name, "iron");
}

TEST_F(PaletteFiles, GetPaletteNameTakesTheLastNameOfTheVersionSection) {
    const std::string path =
        Write("n.pal", "name=outside\n[version]\nname=first\r\nname=second\r\n[method]\nname=not\n");
    char name[32] = {};
    EXPECT_EQ(CPalette::GetPaletteName(path.c_str(), name, {}), VEXO::RES_OK);
    EXPECT_STREQ(name, "second");
}

TEST_F(PaletteFiles, UnreadableInputIsRefusedWithoutHangingOrChangingThePalette) {
    ASSERT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const Bytes before = RecordOf(palette);

    // A pipe with no writer would block a plain open: it is passed over like a folder.
    const std::string pipe = folder.file("pipe.pal");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(palette.ReadFile(pipe.c_str(), {}), CPalette::kFileNotFound);
    EXPECT_EQ(palette.ReadFile(folder.path().c_str(), {}), CPalette::kFileNotFound);
    EXPECT_EQ(palette.ReadFile("/dev/zero", {}), CPalette::kFileNotFound);

    // Larger than any palette file can be: refused before it is read.
    const std::string huge = folder.file("huge.pal");
    std::ofstream(huge) << "[noOfColors]\n1\n[palette]\n";
    ASSERT_EQ(::truncate(huge.c_str(), VEXO::kMaxPaletteFileBytes + 1), 0);
    EXPECT_EQ(palette.ReadFile(huge.c_str(), {}), VEXO::ERR_BAD_DATA);
    char name[32] = "kept";
    EXPECT_EQ(CPalette::GetPaletteName(huge.c_str(), name, {}), VEXO::ERR_BAD_DATA);
    EXPECT_STREQ(name, "kept");

    EXPECT_EQ(palette.ReadFile(folder.file("missing").c_str(), {}), CPalette::kFileNotFound);
    EXPECT_EQ(RecordOf(palette), before);
}

}  // namespace
