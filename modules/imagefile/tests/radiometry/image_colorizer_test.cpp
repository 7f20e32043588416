#include <imagefile/radiometry/image_colorizer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using VEXO::CImageColorizer;
using VEXO::ColorizerBlock;
using VEXO::ColorizerIsotherm;

std::vector<unsigned char> Block(unsigned width, unsigned height, unsigned pixelSize) {
    std::vector<unsigned char> block(VEXO::kGeometricInfoSize + std::size_t{width} * height * pixelSize);
    const GEOMETRIC_INFO_T info =
        VEXO::MakeGeometricInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                static_cast<std::uint16_t>(pixelSize));
    std::memcpy(block.data(), &info, sizeof(info));
    return block;
}

// The image records a colouriser reads, held by value.
struct TestSource : VEXO::IColorizerSource {
    ADJUST_PAR_T adjust{};
    PRES_PAR_T pres{};
    DISPLAY_PAR_T display{};
    FUSION_DATA_T fusion{};
    PALETTE_DATA_T palette{};
    std::vector<YCBCR_T> ramp;
    std::vector<ColorizerIsotherm> isotherms;
    ALT_COLOR_SCHEME_T altScheme{};
    std::vector<unsigned char> mask;

    explicit TestSource(unsigned colors = 256) {
        adjust.ipixOverflow = 60000;
        pres.level = 2048;
        pres.span = 4096;
        display.zoomFactor = 1.0f;
        palette.noOfColors = static_cast<std::uint16_t>(colors);
        palette.isotherm1ColorY = 200;
        palette.isotherm1ColorCr = 90;
        palette.isotherm1ColorCb = 60;
        for (unsigned i = 0; i < colors; ++i) {
            ramp.push_back({static_cast<std::uint8_t>(16 + 219 * i / colors), 128, 128});
        }
    }

    const ADJUST_PAR_T* GetAdjustParameters() const override { return &adjust; }
    const PRES_PAR_T* GetPresentParameters() const override { return &pres; }
    const DISPLAY_PAR_T* GetDisplayParameters() const override { return &display; }
    const FUSION_DATA_T* GetFusionData() const override { return &fusion; }
    const PALETTE_DATA_T* GetPaletteData() const override { return &palette; }
    const YCBCR_T* GetPaletteColors() const override { return ramp.data(); }
    const unsigned char* GetJPEGMetaData() const override { return nullptr; }
    const unsigned char* GetIROverlayRecord() const override { return nullptr; }
    ColorizerBlock GetIROverlayPixels() const override { return {}; }
    const unsigned char* GetVisualOverlayRecord() const override { return nullptr; }
    ColorizerBlock GetVisualOverlayPixels() const override { return {}; }
    const unsigned char* GetAltColorScheme() const override {
        return reinterpret_cast<const unsigned char*>(&altScheme);
    }
    VEXO::RESULT GetColorMaskPixels(ColorizerBlock& block) const override {
        if (mask.empty()) {
            return VEXO::ERR_BAD_DATA;
        }
        block = {mask.data(), static_cast<unsigned>(mask.size())};
        return VEXO::RES_OK;
    }
    ColorizerBlock GetIRPixels() const override { return {}; }
    ColorizerBlock GetVisualPixels() const override { return {}; }
    bool GetMIsotherm(unsigned number, ColorizerIsotherm& isotherm) const override {
        if (number == 0 || number > isotherms.size()) {
            return false;
        }
        isotherm = isotherms[number - 1];
        return true;
    }
};

TEST(ImageColorizerSetup, IsothermDefinitionsBecomeBands) {
    TestSource source;
    // fixScaleAbove takes no slot; dualAbove gives its band and a chroma-mirrored band to the overflow.
    source.isotherms.push_back({3, 0, 2, 500, 400, 0, 0, 0, true});
    source.isotherms.push_back({4, 0, 2, 1000, 800, 0, 0, 0, true});
    source.isotherms.push_back({1, 1, 10, 3000, 0, 50, 60, 70, false});  // inactive: not read
    source.isotherms.push_back({6, 0, 0, 3000, 2500, 0, 0, 0, true});
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    const auto& bands = colorizer.GetIsoData();
    const ISO_DATA_T expected[] = {
        {800, 1000, 0, 0, 65, 99, 211, 1},
        {1000, 60000, 0, 0, 65, 157, 45, 1},
        {3000, 60000, 0, 0, 200, 60, 90, 1},
        {0, 2500, 0, 0, 200, 196, 166, 1},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bands[i].lowLimit, expected[i].lowLimit);
        EXPECT_EQ(bands[i].highLimit, expected[i].highLimit);
        EXPECT_EQ(bands[i].attr, expected[i].attr);
        EXPECT_EQ(bands[i].colorY, expected[i].colorY);
        EXPECT_EQ(bands[i].colorCb, expected[i].colorCb);
        EXPECT_EQ(bands[i].colorCr, expected[i].colorCr);
        EXPECT_EQ(bands[i].active, 1);
    }
    EXPECT_EQ(bands[4].active, 0);
    // Overlapping bands: the later isotherm is drawn on top.
    YCBCR_T c{};
    ASSERT_EQ(colorizer.ConvertPixel(900, c), VEXO::RES_OK);
    EXPECT_EQ(c.Y, 200);
    EXPECT_EQ(c.Cb, 196);
    EXPECT_EQ(c.Cr, 166);
}

TEST(ImageColorizerSetup, IsoColorSelectors) {
    TestSource source;
    source.palette.isotherm2ColorY = 100;
    source.palette.isotherm2ColorCr = 20;
    source.palette.isotherm2ColorCb = 30;
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    const struct {
        std::uint16_t selector;
        std::uint32_t packed;
    } cases[] = {
        {0, 200 | 60 << 8 | 90 << 16},   {1, 100 | 30 << 8 | 20 << 16}, {2, 65 | 99 << 8 | 211 << 16},
        {8, 126 | 128 << 8 | 128 << 16}, {9, 200 | 60 << 8 | 90 << 16}, {10, 1 | 2 << 8 | 3 << 16},
        {11, 200 | 60 << 8 | 90 << 16},
    };
    for (const auto& c : cases) {
        MF_ISOTHERM_FUNC_DEF_DATA_T def{0, 0, c.selector, 1, 10, 5, 1, 2, 3};
        EXPECT_EQ(colorizer.ConvIsoColor(&def), c.packed) << c.selector;
    }
}

TEST(ImageColorizerSetup, OneHueSchemeRampAndMaskTable) {
    TestSource source(224);
    source.altScheme.visible = 1;
    source.altScheme.type = 1;
    source.altScheme.color = 2;  // red
    source.altScheme.pres = source.pres;
    source.mask = Block(4, 2, 1);
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    const auto& mono = colorizer.GetMonoPalColors();
    ASSERT_EQ(mono.size(), 224u + VEXO::CColorTable::kSpecialColors);
    const YCBCR_T first = mono[VEXO::CColorTable::kSpecialColors];
    const YCBCR_T last = mono.back();
    EXPECT_EQ(first.Y, 16);
    EXPECT_EQ(last.Y, 234);
    EXPECT_EQ(last.Cb, 99);
    EXPECT_EQ(last.Cr, 211);
    EXPECT_TRUE(colorizer.HasColorMask());
    EXPECT_EQ(colorizer.GetAltColorTable().GetTableType(), TABLE_TYPE_LUT);
}

TEST(ImageColorizerSetup, ConvertPixelByColorSpace) {
    TestSource source;
    for (const COLOR_SPACE_T space : {COLOR_SPACE_YCBCR601, COLOR_SPACE_RGB, COLOR_SPACE_YCBCR_JFIF}) {
        SCOPED_TRACE(space);
        CImageColorizer colorizer(&source, nullptr, 0, space, 0, false);
        const std::uint8_t* entry = colorizer.GetColorTable().GetLut() + 3 * 3000;
        RGB_T rgb{};
        YCBCR_T ycc{};
        ASSERT_EQ(colorizer.ConvertPixel(3000, rgb), VEXO::RES_OK);
        ASSERT_EQ(colorizer.ConvertPixel(3000, ycc), VEXO::RES_OK);
        if (space == COLOR_SPACE_RGB) {
            EXPECT_EQ(rgb.R, entry[0]);
            EXPECT_EQ(rgb.G, entry[1]);
            EXPECT_EQ(rgb.B, entry[2]);
        } else {
            EXPECT_EQ(ycc.Y, entry[0]);
            EXPECT_EQ(ycc.Cb, entry[1]);
            EXPECT_EQ(ycc.Cr, entry[2]);
        }
    }
}

TEST(ImageColorizerSetup, RefusesMissingImage) {
    TestSource source;
    CImageColorizer colorizer(nullptr, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    YCBCR_T c{};
    EXPECT_EQ(colorizer.ConvertPixel(100, c), VEXO::ERR_UNINITIALIZED);
    EXPECT_EQ(colorizer.Init(nullptr, nullptr, 0, COLOR_SPACE_YCBCR601, CImageColorizer::kInitAll),
              VEXO::ERR_BAD_POINTER);
}

}  // namespace
