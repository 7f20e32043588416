// The palette facet over a system image: records read field by field, palettes stored and read back, the
// frame id moving only on accepted changes, refused palettes and files, the colour table, and images that
// carry no palette part (camera frames).

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include <formats/alpha/palette_data_internal.h>
#include <qvz/qvz_builder.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

using Entry = Channels<std::uint8_t, 3>;

image::Palette threeColours() {
    image::Palette palette;
    palette.name = "ramp";
    palette.stretch = 7;
    palette.method = image::PaletteMethod{1};
    palette.overflowColor = {1, 2, 3};
    palette.underflowColor = {4, 5, 6};
    palette.aboveSpanColor = {7, 8, 9};
    palette.belowSpanColor = {10, 11, 12};
    palette.isothermColor1 = {13, 14, 15};
    palette.isothermColor2 = {16, 17, 18};
    palette.colors = {{20, 21, 22}, {30, 31, 32}, {40, 41, 42}};
    return palette;
}

Entry entry(const Ycbcr& color) {
    return {{color.y, color.cb, color.cr}};
}

class PaletteFacet : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    SysImg image;
};

TEST(PaletteHelperTest, ReadsFieldsAsStored) {
    PALETTE_DATA_T record{};
    record.useUnderOverflow = 2;
    record.method = 2;
    record.aboveSpanColorY = 16;
    record.aboveSpanColorCr = 128;
    record.aboveSpanColorCb = 200;
    std::memset(record.description, 'x', sizeof(record.description));
    EXPECT_TRUE(PaletteHelper::isUsingOverflow(&record));
    EXPECT_FALSE(PaletteHelper::isUsingUnderflow(&record));
    EXPECT_EQ(PaletteHelper::getMethod(&record), 0);
    record.method = 1;
    EXPECT_EQ(PaletteHelper::getMethod(&record), 1);
    EXPECT_EQ(PaletteHelper::getAboveSpanColor(&record), (Ycbcr{16, 200, 128}));
    EXPECT_EQ(PaletteHelper::getPaletteDescription(&record), std::string(32, 'x'));
}

TEST_F(PaletteFacet, StoredPaletteReadsBackAndFromImageStaysAsLoaded) {
    PaletteDataInternal facet(image);
    const auto loaded = facet.getPalette();
    EXPECT_EQ(facet.getPaletteFromImage(), loaded);

    facet.setPalette(threeColours());
    EXPECT_EQ(facet.getPalette(), threeColours());
    EXPECT_EQ(facet.getNoOfColors(), 3);
    EXPECT_EQ(facet.getPaletteColors()[2], (Ycbcr{40, 41, 42}));
    EXPECT_EQ(facet.getPaletteFromImage(), loaded);

    const auto before = facet.getFrameId().frameIndex;
    facet.reversePalette();
    EXPECT_TRUE(facet.isInverted());
    EXPECT_FALSE(facet.getPaletteFromImage().isInverted);
    EXPECT_EQ(facet.getFrameId().frameIndex, before + 1);
    facet.reversePalette();
    EXPECT_FALSE(facet.isInverted());
}

TEST_F(PaletteFacet, LongNameKeeps31Characters) {
    PaletteDataInternal facet(image);
    auto palette = threeColours();
    palette.name = std::string(40, 'n');
    facet.setPalette(palette);
    EXPECT_EQ(facet.getPaletteDescription(), std::string(31, 'n'));
}

TEST_F(PaletteFacet, PaletteSizeLimits) {
    PaletteDataInternal facet(image);
    image::Palette big;
    big.colors.resize(65535, Ycbcr{50, 60, 70});
    facet.setPalette(big);
    EXPECT_EQ(facet.getNoOfColors(), 65535);
    EXPECT_EQ(facet.getPaletteColors()[65534], (Ycbcr{50, 60, 70}));
}

TEST_F(PaletteFacet, RefusedChangesLeavePaletteAndFrameId) {
    PaletteDataInternal facet(image);
    facet.setFrameId({5, 9});
    const auto stored = facet.getPalette();

    image::Palette tooBig;
    tooBig.colors.resize(65536);
    const auto refused = [&](const image::Palette& palette, const char* text) {
        try {
            facet.setPalette(palette);
            ADD_FAILURE() << "stored";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    refused(tooBig, "Palette too big");
    auto badMethod = threeColours();
    badMethod.method = image::PaletteMethod{2};
    refused(badMethod, "Invalid PaletteMethod");

    try {
        facet.openPaletteFile(std::filesystem::path("/nonexistent-dir") / "missing.pal");
        ADD_FAILURE() << "missing file read";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().category(), error_category());
    }
    try {
        facet.openPaletteFile(std::string(300, 'p'));
        ADD_FAILURE() << "long path read";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::filename_too_long);
    }
    EXPECT_EQ(facet.getPalette(), stored);
    EXPECT_EQ(facet.getFrameId().frameIndex, 9U);
    EXPECT_EQ(facet.getFrameId().timeStamp, 5);
}

TEST_F(PaletteFacet, ColourTableFollowsInversionAndUnusedSpecials) {
    PaletteDataInternal facet(image);
    auto palette = threeColours();
    facet.setPalette(palette);
    auto* record = image.getPaletteData();
    ASSERT_NE(record, nullptr);
    const PalProcessIndices at{0, 1, 2, 3, 4, 5, 6};

    struct Case {
        bool inverted;
        std::uint8_t useExtremes;
        std::uint8_t useUnderOverflow;
        std::array<Entry, 9> expected;
    };
    const auto under = entry(palette.underflowColor);
    const auto over = entry(palette.overflowColor);
    const auto below = entry(palette.belowSpanColor);
    const auto above = entry(palette.aboveSpanColor);
    const auto iso1 = entry(palette.isothermColor1);
    const auto iso2 = entry(palette.isothermColor2);
    const auto c0 = entry(palette.colors[0]);
    const auto c1 = entry(palette.colors[1]);
    const auto c2 = entry(palette.colors[2]);
    const Case cases[] = {
        {false, 1, 3, {under, below, above, over, iso1, iso2, c0, c1, c2}},
        {false, 0, 0, {c0, c0, c2, c2, iso1, iso2, c0, c1, c2}},
        {true, 1, 3, {under, above, below, over, iso1, iso2, c2, c1, c0}},
        // Overflow off repeats the unswapped above-span slot, which now holds the below-span colour.
        {true, 1, 1, {under, above, below, below, iso1, iso2, c2, c1, c0}},
        {true, 0, 2, {c2, c2, c0, over, iso1, iso2, c2, c1, c0}},
    };
    for (const auto& c : cases) {
        record->reversed = c.inverted ? 1 : 0;
        record->useExtremes = c.useExtremes;
        record->useUnderOverflow = c.useUnderOverflow;
        std::array<Entry, 9> table{};
        facet.processPalColors(table.data(), at);
        EXPECT_EQ(table, c.expected) << c.inverted << int(c.useExtremes) << int(c.useUnderOverflow);
    }
}

// Camera frames carry basic data and IR pixels only.
TEST(PaletteFacetWithoutPaletteTest, WorksFromDefaultOrEmptyPalette) {
    const auto frame = qvz::allocateQvz("test", kIrSize, std::nullopt,
                                        EnumFlags<qvz::AllocatePart>(qvz::AllocatePart::basicData), {});
    SysImg image;
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame.data(), frame.size()), true));
    PaletteDataInternal facet(image);
    const auto palette = facet.getPalette();
    EXPECT_EQ(palette.colors.size(), facet.getNoOfColors());
    EXPECT_EQ(facet.getPaletteFromImage(), palette);
    std::vector<Entry> table(7 + facet.getNoOfColors());
    facet.processPalColors(table.data(), {0, 1, 2, 3, 4, 5, 6});
    if (facet.getNoOfColors() != 0) {
        EXPECT_EQ(table[6], entry(facet.getPaletteColors()[0]));
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test
