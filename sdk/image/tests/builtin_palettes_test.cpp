// The fourteen built-in palettes: their fixed fields, anchors and tables, and the lookups by name.

#include <image/palette_manager.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morva::image {
namespace {

using Getter = const Palette& (PaletteManager::*)() const;

struct Specials {
    Ycbcr overflow, underflow, aboveSpan, belowSpan, isotherm1, isotherm2;
};

constexpr Specials kSetS{{67, 98, 216},   {41, 240, 110}, {145, 128, 128},
                         {100, 128, 128}, {100, 32, 32},  {100, 98, 216}};
constexpr Specials kRainbowSet{{67, 98, 216},  {41, 240, 110},  {170, 128, 128},
                               {50, 128, 128}, {100, 128, 128}, {150, 32, 32}};

constexpr Specials kIronSet{{67, 98, 216},  {41, 240, 110},  {170, 128, 128},
                            {50, 128, 128}, {100, 128, 128}, {100, 240, 110}};
constexpr Specials kGlacierSet{{53, 107, 191}, {30, 191, 118}, {36, 216, 114},
                               {67, 98, 216},  {117, 70, 54},  {210, 16, 146}};
constexpr Specials kMagmaSet{{235, 128, 128}, {16, 128, 128}, {126, 128, 128},
                             {67, 98, 216},   {137, 58, 40},  {210, 16, 146}};
constexpr Specials kRainHCSet{{67, 98, 216},  {41, 240, 110},  {170, 128, 128},
                              {60, 128, 128}, {100, 128, 128}, {150, 32, 32}};

struct Fixed {
    Getter getter;
    const char* name;
    const char* date;
    std::array<std::int32_t, 3> version;
    std::uint8_t stretch;
    Specials specials;
};

struct Anchors {
    std::size_t colors;
    std::size_t middle;
    Ycbcr first, mid, last;
};

// Both tables in the order getDefaultPalettes lists them.
const Fixed kFixed[] = {
    {&PaletteManager::getIron, "iron", "07-Oct-2010", {1, 1, 1}, 0, kIronSet},
    {&PaletteManager::getGlacier, "Glacier", "05-Oct-2010", {1, 1, 1}, 2, kGlacierSet},
    {&PaletteManager::getBlackhot, "blackhot", "04-Dec-2013", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getBw, "bw", "07-Oct-2010", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getColdest, "Coldest", "07-Oct-2010", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getColorWheelRedhot, "ColorWheel_Redhot", "27-Mar-2014", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getColorWheel6, "ColorWheel6", "3-Apr-2014", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getColorWheel12, "ColorWheel12", "3-Apr-2014", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getDoubleRainbow, "DoubleRainbow2", "21-March-2014", {1, 2, 1}, 2, kRainbowSet},
    {&PaletteManager::getMagma, "magma", "05-Oct-2010", {1, 1, 1}, 0, kMagmaSet},
    {&PaletteManager::getRainbow, "rainbow", "09-Oct-2001", {1, 2, 1}, 2, kRainbowSet},
    {&PaletteManager::getRainHC, "rainHC", "09-Oct-2001", {1, 1, 1}, 1, kRainHCSet},
    {&PaletteManager::getWhitehot, "whitehot", "07-Oct-2010", {1, 1, 2}, 0, kSetS},
    {&PaletteManager::getHottest, "Hottest", "07-Oct-2010", {1, 1, 2}, 0, kSetS},
};

const Anchors kAnchors[] = {
    {224, 112, {16, 140, 101}, {126, 96, 198}, {235, 130, 121}},
    {238, 119, {31, 193, 117}, {103, 129, 127}, {228, 109, 134}},
    {224, 112, {235, 128, 128}, {125, 128, 128}, {16, 128, 128}},
    {224, 112, {16, 128, 128}, {126, 128, 128}, {235, 128, 128}},
    {224, 112, {41, 240, 110}, {126, 128, 128}, {235, 128, 128}},
    {256, 128, {107, 203, 222}, {127, 126, 129}, {82, 91, 241}},
    {256, 128, {16, 129, 129}, {122, 126, 138}, {209, 18, 147}},
    {256, 128, {16, 129, 129}, {136, 158, 110}, {209, 18, 147}},
    {256, 128, {17, 129, 129}, {181, 157, 131}, {234, 129, 129}},
    {240, 120, {16, 128, 128}, {83, 125, 187}, {235, 128, 128}},
    {224, 112, {25, 159, 122}, {179, 35, 142}, {218, 113, 141}},
    {224, 112, {16, 128, 128}, {75, 94, 105}, {230, 127, 130}},
    {224, 112, {16, 128, 128}, {126, 128, 128}, {235, 128, 128}},
    {224, 112, {16, 128, 128}, {126, 128, 128}, {67, 98, 216}},
};

TEST(BuiltinPalettes, HoldTheirFixedFieldsAndAnchorsInListOrder) {
    const PaletteManager& manager = PaletteManager::instance();
    const auto defaults = manager.getDefaultPalettes();
    ASSERT_EQ(defaults.size(), std::size(kFixed));
    ASSERT_EQ(defaults.size(), std::size(kAnchors));
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const Fixed& expected = kFixed[i];
        const Anchors& anchors = kAnchors[i];
        const Palette& palette = (manager.*expected.getter)();
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(&defaults[i].get(), &palette);
        EXPECT_EQ(&(manager.*expected.getter)(), &palette) << "made once";
        EXPECT_EQ(palette.name, expected.name);
        EXPECT_EQ(palette.date, expected.date);
        EXPECT_EQ(palette.version, expected.version);
        EXPECT_EQ(palette.stretch, expected.stretch);
        EXPECT_EQ(palette.method, PaletteMethod{0});
        EXPECT_FALSE(palette.isInverted);
        EXPECT_EQ(palette.overflowColor, expected.specials.overflow);
        EXPECT_EQ(palette.underflowColor, expected.specials.underflow);
        EXPECT_EQ(palette.aboveSpanColor, expected.specials.aboveSpan);
        EXPECT_EQ(palette.belowSpanColor, expected.specials.belowSpan);
        EXPECT_EQ(palette.isothermColor1, expected.specials.isotherm1);
        EXPECT_EQ(palette.isothermColor2, expected.specials.isotherm2);
        ASSERT_EQ(palette.colors.size(), anchors.colors);
        EXPECT_EQ(palette.colors.front(), anchors.first);
        EXPECT_EQ(palette.colors[anchors.middle], anchors.mid);
        EXPECT_EQ(palette.colors.back(), anchors.last);
    }
}

TEST(BuiltinPalettes, GreyRampsFollowTheirCompleteRule) {
    const PaletteManager& manager = PaletteManager::instance();
    const std::vector<Ycbcr>& bw = manager.getBw().colors;
    ASSERT_EQ(bw.size(), 224u);
    for (std::size_t i = 0; i < bw.size(); ++i) {
        EXPECT_EQ(bw[i].cb, 128);
        EXPECT_EQ(bw[i].cr, 128);
        const bool repeated = i == 29 || i == 85 || i == 141 || i == 197;
        if (i > 0) {
            EXPECT_EQ(bw[i].y - bw[i - 1].y, repeated ? 0 : 1) << i;
        }
    }
    EXPECT_EQ(bw[28].y, 44);
    EXPECT_EQ(bw[84].y, 99);
    EXPECT_EQ(bw[140].y, 154);
    EXPECT_EQ(bw[196].y, 209);

    EXPECT_EQ(manager.getWhitehot().colors, bw);
    std::vector<Ycbcr> reversed(bw.rbegin(), bw.rend());
    EXPECT_EQ(manager.getBlackhot().colors, reversed);
}

TEST(BuiltinPalettes, AnchoredTablesAreLinearBetweenAnchorsRoundedToNearest) {
    const std::vector<Ycbcr>& iron = PaletteManager::instance().getIron().colors;
    // Halfway from (16, 140, 101) to (126, 96, 198): Cr 149.5 rounds up.
    EXPECT_EQ(iron[56], (Ycbcr{71, 118, 150}));
    // 56 of 111 steps from (126, 96, 198) to (235, 130, 121): 180.99, 113.15, 159.16.
    EXPECT_EQ(iron[168], (Ycbcr{181, 113, 159}));
    for (std::size_t i = 1; i <= 112; ++i) {
        EXPECT_GE(iron[i].y, iron[i - 1].y);
        EXPECT_LE(iron[i].cb, iron[i - 1].cb);
        EXPECT_GE(iron[i].cr, iron[i - 1].cr);
    }
}

TEST(PaletteManager, FindsBuiltinPalettesByNameInAnyCaseAndOlderNames) {
    const PaletteManager& manager = PaletteManager::instance();
    const std::pair<const char*, const Palette*> cases[] = {
        {"bw", &manager.getBw()},
        {"gray", &manager.getBw()},
        {"Gray", &manager.getBw()},
        {"default", &manager.getBw()},
        {"DEFAULT", &manager.getBw()},
        {"Rainbow HC", &manager.getRainHC()},
        {"RAINBOW hc", &manager.getRainHC()},
        {"rainhc", &manager.getRainHC()},
        {"rainbow", &manager.getRainbow()},
        {"IRON", &manager.getIron()},
        {"colorwheel_redhot", &manager.getColorWheelRedhot()},
        {"Rainbow_HC", nullptr},
        {"iron ", nullptr},
        {"", nullptr},
    };
    for (const auto& [name, palette] : cases) {
        EXPECT_EQ(manager.getPaletteByName(name), palette) << name;
    }
    EXPECT_EQ(manager.mapMorvaPaletteName("GRAY"), "bw");
    EXPECT_EQ(manager.mapMorvaPaletteName("rainbow hc"), "rainHC");
    EXPECT_EQ(manager.mapMorvaPaletteName("Some Palette"), "Some Palette");
}

}  // namespace
}  // namespace morva::image
