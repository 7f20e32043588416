#include <imagefile/radiometry/image_colorizer.h>

#include <imagefile/pixel_codecs.h>
#include <imagefile/pixel_transform.h>
#include <vexo/resource_value.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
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
    OVERLAY_RECORD_T irOverlayRecord{};
    std::vector<unsigned char> irOverlay;  // header and PNG stream
    const unsigned char* GetIROverlayRecord() const override {
        return irOverlay.empty() ? nullptr : reinterpret_cast<const unsigned char*>(&irOverlayRecord);
    }
    ColorizerBlock GetIROverlayPixels() const override {
        return {irOverlay.data(), static_cast<unsigned>(irOverlay.size())};
    }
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
    std::vector<unsigned char> irPixels;
    ColorizerBlock GetIRPixels() const override {
        return {irPixels.data(), static_cast<unsigned>(irPixels.size())};
    }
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

// A 16-bit frame of the given size with a ramp across it.
std::vector<unsigned char> IRFrame(unsigned width, unsigned height) {
    std::vector<unsigned char> block = Block(width, height, 2);
    auto* pixels = reinterpret_cast<std::uint16_t*>(block.data() + VEXO::kGeometricInfoSize);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        pixels[i] = static_cast<std::uint16_t>(i * 37 % 4096);
    }
    return block;
}

const GEOMETRIC_INFO_T* G(const std::vector<unsigned char>& block) {
    return reinterpret_cast<const GEOMETRIC_INFO_T*>(block.data());
}

unsigned Len(const std::vector<unsigned char>& block) {
    return static_cast<unsigned>(block.size());
}

const std::uint8_t* PixelOf(const GEOMETRIC_INFO_T* image, unsigned x, unsigned y) {
    return reinterpret_cast<const std::uint8_t*>(image) + VEXO::kGeometricInfoSize +
           3 * (std::size_t{y} * image->imageWidth + x);
}

// An output image the test owns.
struct Output {
    GEOMETRIC_INFO_T* image = nullptr;
    ~Output() { VEXO::FreeColorizerImage(image); }
    const std::uint8_t* Pixel(unsigned x, unsigned y) const { return PixelOf(image, x, y); }
};

std::uint16_t SignalAt(const std::vector<unsigned char>& frame, unsigned x, unsigned y) {
    std::uint16_t s;
    std::memcpy(&s, frame.data() + VEXO::kGeometricInfoSize + 2 * (std::size_t{y} * G(frame)->imageWidth + x),
                2);
    return s;
}

void ExpectLut(const CImageColorizer& colorizer, std::uint16_t signal, const std::uint8_t* pixel) {
    const std::uint8_t* entry = colorizer.GetColorTable().GetLut() + 3 * signal;
    EXPECT_EQ(std::memcmp(entry, pixel, 3), 0) << signal;
}

TEST(ImageColorizerConvert, PixelForPixelInEitherByteOrder) {
    TestSource source;
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    std::vector<unsigned char> frame = IRFrame(320, 240);
    std::vector<unsigned char> foreign = frame;
    for (std::size_t i = 0; i < foreign.size(); i += 2) {
        std::swap(foreign[i], foreign[i + 1]);
    }
    for (const auto* block : {&frame, &foreign}) {
        Output out;
        ASSERT_EQ(colorizer.Convert(G(*block), Len(*block), nullptr, 0, nullptr, 0, &out.image, 0, 0),
                  VEXO::RES_OK);
        ASSERT_EQ(out.image->imageWidth, 320);
        ASSERT_EQ(out.image->imageHeight, 240);
        for (unsigned y : {0u, 117u, 239u}) {
            for (unsigned x : {0u, 201u, 319u}) {
                ExpectLut(colorizer, SignalAt(frame, x, y), out.Pixel(x, y));
            }
        }
    }
}

TEST(ImageColorizerConvert, RefusesBlocksTheirHeaderDoesNotDescribe) {
    TestSource source;
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    std::vector<unsigned char> frame = IRFrame(32, 24);
    std::vector<unsigned char> wide = Block(32, 24, 3);
    Output out;
    EXPECT_EQ(colorizer.Convert(G(frame), Len(frame) - 1, nullptr, 0, nullptr, 0, &out.image, 0, 0),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(colorizer.Convert(G(wide), Len(wide), nullptr, 0, nullptr, 0, &out.image, 0, 0),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(colorizer.Convert(nullptr, 0, nullptr, 0, nullptr, 0, &out.image, 0, 0), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(out.image, nullptr);
}

TEST(ImageColorizerConvert, Letterbox) {
    std::vector<unsigned char> frame = IRFrame(320, 240);
    const struct {
        unsigned reqW, reqH, W, H, blackRows;
    } cases[] = {{640, 0, 640, 480, 0}, {640, 640, 640, 640, 80}, {640, 641, 640, 641, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reqH);
        TestSource source;
        const GEOMETRIC_INFO_T geom = VEXO::MakeGeometricInfo(static_cast<std::uint16_t>(c.reqW),
                                                              static_cast<std::uint16_t>(c.reqH), 3);
        CImageColorizer colorizer(&source, &geom, 0, COLOR_SPACE_YCBCR601, 0, false);
        Output out;
        // A stale output buffer of the right size: every row must be written, the odd last one too.
        out.image = VEXO::AllocColorizerImage(c.W, c.H, 3);
        std::memset(reinterpret_cast<std::uint8_t*>(out.image) + VEXO::kGeometricInfoSize, 0x5A,
                    3u * c.W * c.H);
        ASSERT_EQ(colorizer.Convert(G(frame), Len(frame), nullptr, 0, nullptr, 0, &out.image, 0, 0),
                  VEXO::RES_OK);
        ASSERT_EQ(out.image->imageWidth, c.W);
        ASSERT_EQ(out.image->imageHeight, c.H);
        const std::uint8_t black[3] = {0, 128, 128};
        for (unsigned y = 0; y < c.blackRows; ++y) {
            EXPECT_EQ(std::memcmp(out.Pixel(5, y), black, 3), 0);
        }
        EXPECT_EQ(std::memcmp(out.Pixel(639, c.H - 1), black, 3) == 0, c.blackRows != 0) << "last row";
        ExpectLut(colorizer, SignalAt(frame, 50, 20), out.Pixel(101, c.blackRows + 41));
    }
}

TEST(ImageColorizerConvert, DisplayPanBeyondZoomedAwayHalf) {
    std::vector<unsigned char> frame = IRFrame(320, 240);
    for (const std::int16_t pan : {80, 81}) {
        TestSource source;
        source.display.zoomFactor = 2.0f;
        source.display.xpanVal = pan;
        CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
        Output out;
        EXPECT_EQ(colorizer.Convert(G(frame), Len(frame), nullptr, 0, nullptr, 0, &out.image, 0, 0),
                  pan == 80 ? VEXO::RES_OK : VEXO::ERR_BAD_DATA);
        if (pan == 80) {
            // dx = 80 + 80: output column 2 reads IR column 161.
            ExpectLut(colorizer, SignalAt(frame, 161, 60), out.Pixel(2, 0));
        }
    }
}

std::vector<unsigned char> VisualFrame(unsigned width, unsigned height) {
    std::vector<unsigned char> block = Block(width, height, 3);
    for (std::size_t i = VEXO::kGeometricInfoSize; i < block.size(); i += 3) {
        block[i] = static_cast<unsigned char>(40 + i % 150);
        block[i + 1] = 100;
        block[i + 2] = 150;
    }
    return block;
}

TEST(ImageColorizerConvert, FusionExtremes) {
    std::vector<unsigned char> frame = IRFrame(64, 48);
    std::vector<unsigned char> visual = VisualFrame(64, 48);
    const struct {
        std::uint8_t mode;
        float blend;
        float alpha;
        bool thermal;
    } cases[] = {{1, 1.0f, 0, true}, {1, 0.0f, 0, false}, {3, 0, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        TestSource source;
        source.fusion.fusionMode = c.mode;
        source.fusion.zoomFactor = 1.0f;
        source.fusion.useBlending = 1;
        source.fusion.blend = c.blend;
        source.fusion.hcfAlpha = c.alpha;
        CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
        Output out;
        ASSERT_EQ(
            colorizer.Convert(G(frame), Len(frame), G(visual), Len(visual), nullptr, 0, &out.image, 0, 0),
            VEXO::RES_OK);
        for (unsigned y : {0u, 30u, 47u}) {
            for (unsigned x : {0u, 13u, 63u}) {
                if (c.thermal) {
                    ExpectLut(colorizer, SignalAt(frame, x, y), out.Pixel(x, y));
                } else {
                    EXPECT_EQ(std::memcmp(out.Pixel(x, y), visual.data() + 32 + 3 * (y * 64 + x), 3), 0);
                }
            }
        }
    }
}

TEST(ImageColorizerConvert, OverlayCodes) {
    std::vector<unsigned char> frame = IRFrame(16, 8);
    std::vector<unsigned char> overlay = Block(16, 8, 3);
    overlay[32 + 0] = 1;                               // brighten (0, 0)
    overlay[32 + 3] = 2;                               // darken (1, 0)
    std::memcpy(&overlay[32 + 6], "\x50\x60\x70", 3);  // opaque (2, 0)
    TestSource source;
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    Output out;
    ASSERT_EQ(colorizer.Convert(G(frame), Len(frame), nullptr, 0, G(overlay), Len(overlay), &out.image, 0, 0),
              VEXO::RES_OK);
    const std::uint8_t* lut = colorizer.GetColorTable().GetLut();
    EXPECT_EQ(out.Pixel(0, 0)[0], std::min(235, lut[3 * SignalAt(frame, 0, 0)] + 48));
    EXPECT_EQ(out.Pixel(1, 0)[0], std::max(16, lut[3 * SignalAt(frame, 1, 0)] - 60));
    EXPECT_EQ(std::memcmp(out.Pixel(2, 0), "\x50\x60\x70", 3), 0);
    ExpectLut(colorizer, SignalAt(frame, 3, 0), out.Pixel(3, 0));
}

struct JpegMetaSource : TestSource {
    unsigned char meta[CImageColorizer::kJpegMetaSize] = {};
    const unsigned char* GetJPEGMetaData() const override { return meta; }
    void Zoom(float zoom, std::int32_t hPan, std::int32_t vPan) {
        std::memcpy(meta + 120, &zoom, 4);
        std::memcpy(meta + 124, &hPan, 4);
        std::memcpy(meta + 128, &vPan, 4);
        meta[136] = 1;
    }
};

TEST(ImageColorizerConvert, VisualZoomIsBounded) {
    std::vector<unsigned char> visual = VisualFrame(40, 30);
    const struct {
        float zoom;
        std::int32_t pan;
        VEXO::RESULT result;
    } cases[] = {{0.0f, 0, VEXO::ERR_BAD_DATA},
                 {-2.0f, 0, VEXO::ERR_BAD_DATA},
                 {2.0f, 0, VEXO::RES_OK},
                 {2.0f, 500, VEXO::RES_OK},
                 {2.0f, -500, VEXO::RES_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        SCOPED_TRACE(c.pan);
        JpegMetaSource source;
        source.Zoom(c.zoom, c.pan, c.pan);
        CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
        Output out;
        ASSERT_EQ(colorizer.Convert(nullptr, 0, G(visual), Len(visual), nullptr, 0, &out.image, 0, 0),
                  c.result);
        if (c.result != VEXO::RES_OK) {
            continue;
        }
        if (c.pan == 0) {
            // Zoom 2 centred: output (0, 0) shows visual (10, 7).
            EXPECT_EQ(std::memcmp(out.Pixel(0, 0), visual.data() + 32 + 3 * (7 * 40 + 10), 3), 0);
        } else {
            EXPECT_EQ(std::memcmp(out.Pixel(0, 0), "\x00\x80\x80", 3), 0);
        }
    }
}

using VEXO::CColorizerPixels;

TEST(ImageColorizerPixels, OutputOptionsAndReuse) {
    TestSource source;
    source.irPixels = IRFrame(32, 24);
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    CColorizerPixels pixels(&source, nullptr, 0, 0, 0);
    EXPECT_EQ(pixels.GetColorizedImage(CColorizerPixels::OUTPUT_COPY), nullptr);
    ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
    GEOMETRIC_INFO_T* first = pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->imageWidth, 32);
    ExpectLut(colorizer, SignalAt(source.irPixels, 7, 5), PixelOf(first, 7, 5));
    // Another conversion writes a new image unless the bundle is told to write over its own.
    ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
    GEOMETRIC_INFO_T* second = pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP);
    pixels.SetPixelMask(CColorizerPixels::kDefaultPixelMask | CColorizerPixels::kMaskReuseOutput);
    ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
    EXPECT_EQ(pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP), second);

    Output copy{pixels.GetColorizedImage(CColorizerPixels::OUTPUT_COPY)};
    ASSERT_NE(copy.image, second);
    EXPECT_EQ(std::memcmp(copy.image, second, VEXO::kGeometricInfoSize + 3u * 32 * 24), 0);
    Output taken{pixels.GetColorizedImage(CColorizerPixels::OUTPUT_HAND_OVER)};
    EXPECT_EQ(taken.image, second);
    EXPECT_EQ(pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP), nullptr);
    EXPECT_EQ(colorizer.Convert(&pixels, nullptr), VEXO::ERR_UNSUPPORTED);
}

TEST(ImageColorizerPixels, PixelMaskChoosesTheInput) {
    TestSource source;
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    std::vector<unsigned char> frame = IRFrame(16, 8);
    std::vector<unsigned char> visual = VisualFrame(16, 8);
    const struct {
        bool ir, vis;
        unsigned mask;
        VEXO::RESULT result;
        bool thermal;
    } cases[] = {
        {true, true, 3, VEXO::RES_OK, true},        {true, true, 2, VEXO::RES_OK, false},
        {false, true, 3, VEXO::RES_OK, false},      {true, false, 2, VEXO::ERR_BAD_DATA, false},
        {true, true, 0, VEXO::ERR_BAD_DATA, false}, {false, false, 3, VEXO::ERR_BAD_DATA, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ir << c.vis << c.mask);
        CColorizerPixels pixels(c.ir ? G(frame) : nullptr, c.ir ? Len(frame) : 0, c.vis ? G(visual) : nullptr,
                                c.vis ? Len(visual) : 0, nullptr, 0, 0, 0);
        pixels.SetPixelMask(c.mask);
        ASSERT_EQ(colorizer.Convert(&pixels), c.result);
        const Output out{pixels.GetColorizedImage(CColorizerPixels::OUTPUT_HAND_OVER)};
        if (c.result != VEXO::RES_OK) {
            EXPECT_EQ(out.image, nullptr);
        } else if (c.thermal) {
            ExpectLut(colorizer, SignalAt(frame, 9, 3), out.Pixel(9, 3));
        } else {
            EXPECT_EQ(std::memcmp(out.Pixel(9, 3), visual.data() + 32 + 3 * (3 * 16 + 9), 3), 0);
        }
    }
}

std::vector<unsigned char> Swapped(const std::vector<unsigned char>& block) {
    std::vector<unsigned char> foreign = block;
    for (std::size_t i = 0; i < foreign.size(); i += 2) {
        std::swap(foreign[i], foreign[i + 1]);
    }
    return foreign;
}

TEST(ImageColorizerPixels, IRImageEnlargedTowardsTheVisual) {
    std::vector<unsigned char> frame = IRFrame(16, 8);
    std::vector<unsigned char> visual = VisualFrame(64, 32);
    const struct {
        unsigned attr;
        float zoom;
        bool foreign;
        unsigned W, H;  // 0: not enlarged
    } cases[] = {
        {0x10, 2.0f, false, 32, 16}, {0x30, 2.0f, false, 64, 32},
        {0x10, 2.0f, true, 32, 16},  {0x10, 4.0f, false, 0, 0},  // 64 / 4 is not wider than 16
        {0x20, 2.0f, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.attr << " " << c.zoom << " " << c.foreign);
        TestSource source;
        source.fusion.fusionMode = 1;
        source.fusion.zoomFactor = c.zoom;
        source.fusion.useBlending = 1;
        source.fusion.blend = 1.0f;  // thermal colours only
        CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, c.attr, false);
        const std::vector<unsigned char> ir = c.foreign ? Swapped(frame) : frame;
        CColorizerPixels pixels(G(ir), Len(ir), G(visual), Len(visual), nullptr, 0, 0, 0);
        ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
        const GEOMETRIC_INFO_T* scaled = pixels.GetScaledImage();
        const GEOMETRIC_INFO_T* out = pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP);
        if (c.W == 0) {
            EXPECT_EQ(scaled, nullptr);
            EXPECT_EQ(out->imageWidth, 16);
            continue;
        }
        ASSERT_NE(scaled, nullptr);
        ASSERT_EQ(scaled->imageWidth, c.W);
        ASSERT_EQ(scaled->imageHeight, c.H);
        // The enlargement is RescaleImage's of the host-order frame, coloured pixel for pixel.
        const VEXO::CResourceValue frameValue(reinterpret_cast<const char*>(frame.data()), Len(frame),
                                              VEXO::CResourceValue::COPY_REFERENCE,
                                              VEXO::CResourceValue::HINT_NONE);
        VEXO::CResourceValue expected(nullptr, 0, VEXO::CResourceValue::COPY_REFERENCE,
                                      VEXO::CResourceValue::HINT_NONE);
        ASSERT_EQ(
            RescaleImage(frameValue, c.W, c.H, expected, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
            VEXO::RES_OK);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        ASSERT_EQ(expected.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE),
                  VEXO::RES_OK);
        ASSERT_EQ(size, VEXO::kGeometricInfoSize + 2u * c.W * c.H);
        EXPECT_EQ(std::memcmp(scaled + 1, bytes + VEXO::kGeometricInfoSize, 2u * c.W * c.H), 0);
        ASSERT_EQ(out->imageWidth, c.W);
        ASSERT_EQ(out->imageHeight, c.H);
        std::uint16_t signal;
        std::memcpy(&signal, bytes + VEXO::kGeometricInfoSize + 2 * (5 * c.W + 21), 2);
        ExpectLut(colorizer, signal, PixelOf(out, 21, 5));
        // The next conversion works on the kept enlargement and makes no other.
        ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
        EXPECT_EQ(pixels.GetScaledImage(), scaled);
    }
}

// An RGBA overlay as stored: its header and the PNG stream of its pixels.
std::vector<unsigned char> PngOverlay(const std::vector<unsigned char>& block) {
    const GEOMETRIC_INFO_T* info = G(block);
    std::vector<unsigned char> stored(block.begin(), block.begin() + VEXO::kGeometricInfoSize);
    std::vector<unsigned char> stream(block.size() + 1024);
    unsigned length = static_cast<unsigned>(stream.size());
    VEXO::CPNGcompress png;
    EXPECT_EQ(png.Compress(block.data() + VEXO::kGeometricInfoSize, info->imageWidth, info->imageHeight, 32,
                           stream.data(), &length),
              VEXO::RES_OK);
    stored.insert(stored.end(), stream.begin(), stream.begin() + length);
    return stored;
}

// Features that change single pixels of a thermal frame: the colour at one pixel they touch and at one
// they leave.
TEST(ImageColorizerConvert, MaskIROverlayAndPictureInPicture) {
    using Color = std::array<std::uint8_t, 3>;
    std::vector<unsigned char> frame = IRFrame(16, 8);
    std::vector<unsigned char> visual = VisualFrame(16, 8);
    const auto lut = [&](const CImageColorizer& c, unsigned x, unsigned y) {
        const std::uint8_t* e = c.GetColorTable().GetLut() + 3 * SignalAt(frame, x, y);
        return Color{e[0], e[1], e[2]};
    };
    const auto visualAt = [&](const CImageColorizer&, unsigned x, unsigned y) {
        const unsigned char* v = visual.data() + VEXO::kGeometricInfoSize + 3 * (y * 16 + x);
        return Color{v[0], v[1], v[2]};
    };
    using Expect = std::function<Color(const CImageColorizer&, unsigned, unsigned)>;
    const struct {
        const char* name;
        COLOR_SPACE_T space;
        std::function<void(TestSource&)> setup;
        bool withVisual;
        Expect touched;  // at (3, 2)
        Expect left;     // at (12, 6)
    } cases[] = {
        {"colour mask", COLOR_SPACE_YCBCR601,
         [](TestSource& s) {
             s.altScheme.visible = 1;
             s.altScheme.type = 1;
             s.altScheme.color = 2;
             s.altScheme.pres = s.pres;
             s.mask = Block(16, 8, 1);
             s.mask[VEXO::kGeometricInfoSize + 2 * 16 + 3] = 1;
         },
         false,
         [&](const CImageColorizer& c, unsigned x, unsigned y) {
             const std::uint8_t* e = c.GetAltColorTable().GetLut() + 3 * SignalAt(frame, x, y);
             return Color{e[0], e[1], e[2]};
         },
         lut},
        {"IR overlay", COLOR_SPACE_RGB,
         [](TestSource& s) {
             std::vector<unsigned char> rgba = Block(16, 8, 4);
             std::memcpy(&rgba[VEXO::kGeometricInfoSize + 4 * (2 * 16 + 3)], "\xC8\x64\x32\xFF", 4);
             s.irOverlay = PngOverlay(rgba);
             s.irOverlayRecord = {1, 1, 1, {}};
         },
         false,
         [](const CImageColorizer&, unsigned, unsigned) {
             return Color{199, 99, 49};
         },
         // Alpha 0 still weighs the colour by 255 / 256.
         [&](const CImageColorizer& c, unsigned x, unsigned y) {
             Color e = lut(c, x, y);
             for (auto& b : e) {
                 b = static_cast<std::uint8_t>(b * 255 >> 8);
             }
             return e;
         }},
        {"picture in picture", COLOR_SPACE_YCBCR601,
         [](TestSource& s) {
             s.fusion.fusionMode = 2;
             s.fusion.zoomFactor = 1.0f;
             s.fusion.firstFusionX = 2;
             s.fusion.lastFusionX = 11;
             s.fusion.firstFusionY = 1;
             s.fusion.lastFusionY = 5;
         },
         true, lut, visualAt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source;
        c.setup(source);
        CImageColorizer colorizer(&source, nullptr, 0, c.space, 0, false);
        Output out;
        ASSERT_EQ(colorizer.Convert(G(frame), Len(frame), c.withVisual ? G(visual) : nullptr,
                                    c.withVisual ? Len(visual) : 0, nullptr, 0, &out.image, 0, 0),
                  VEXO::RES_OK);
        const Color touched = c.touched(colorizer, 3, 2);
        const Color left = c.left(colorizer, 12, 6);
        EXPECT_EQ(std::memcmp(out.Pixel(3, 2), touched.data(), 3), 0);
        EXPECT_EQ(std::memcmp(out.Pixel(12, 6), left.data(), 3), 0);
        EXPECT_NE(touched, left);
    }
}

TEST(ImageColorizerConvert, RotateImage) {
    TestSource source;
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, 0, false);
    // Rows of one value each: unturned, a pan moves whole rows.
    std::vector<unsigned char> rows = Block(32, 32, 3);
    for (std::size_t i = 0; i < 32u * 32; ++i) {
        std::memset(&rows[VEXO::kGeometricInfoSize + 3 * i], static_cast<int>(10 + 4 * (i / 32)), 3);
    }
    for (const int pan : {0, 3}) {
        Output out{VEXO::AllocColorizerImage(32, 32, 3)};
        colorizer.RotateImage(G(rows), 1.0f, 0.0f, 0, pan, out.image);
        EXPECT_EQ(out.Pixel(7, 9)[0], 10 + 4 * (9 + pan)) << pan;
        // The last source column has no right neighbour: not written.
        EXPECT_EQ(out.Pixel(31 - 0, 9)[0], 0) << pan;
    }
    // Turned by 45 degrees at zoom 1 the corners fall outside the source; at zoom 2 nothing does.
    std::vector<unsigned char> flat = Block(32, 32, 3);
    std::memset(flat.data() + VEXO::kGeometricInfoSize, 90, 32 * 32 * 3);
    for (const float zoom : {1.0f, 2.0f}) {
        Output out{VEXO::AllocColorizerImage(32, 32, 3)};
        colorizer.RotateImage(G(flat), zoom, 45.0f, 0, 0, out.image);
        EXPECT_EQ(out.Pixel(16, 16)[0], 90) << zoom;
        EXPECT_EQ(out.Pixel(0, 0)[0], zoom == 1.0f ? 0 : 90) << zoom;
    }
}

TEST(ImageColorizerPixels, RotatedVisualIsKept) {
    JpegMetaSource source;
    source.Zoom(2.0f, 0, 0);
    const float angle = 45.0f;
    std::memcpy(source.meta + 132, &angle, 4);
    CImageColorizer colorizer(&source, nullptr, 0, COLOR_SPACE_YCBCR601, CImageColorizer::kAttrRotateVisual,
                              false);
    std::vector<unsigned char> visual = Block(32, 24, 3);
    std::memset(visual.data() + VEXO::kGeometricInfoSize, 90, 32 * 24 * 3);
    CColorizerPixels pixels(nullptr, 0, G(visual), Len(visual), nullptr, 0, 0, 0);
    ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
    const GEOMETRIC_INFO_T* rotated = pixels.GetRotatedImage();
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->imageWidth, 32);
    EXPECT_EQ(PixelOf(pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP), 0, 0)[0], 90);
    // The kept rotation is the input from now on: not turned again.
    ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
    EXPECT_EQ(pixels.GetRotatedImage(), rotated);
}

// Every path of the per-pixel loop, pinned to the bytes it gives: a change of schedule or arithmetic must
// leave each output as it is. Small frames whose colours, chroma and detail vary from pixel to pixel.
struct GoldenCase {
    const char* name;
    COLOR_SPACE_T space;
    unsigned attr;
    std::function<void(TestSource&)> setup;
    bool codes;    // an overlay code image of the IR size
    bool bundle;   // through a pixel bundle, converted twice (kept images reused)
    bool foreign;  // IR pixels in the other byte order
    bool crop;     // a render crop rectangle (bundle only)
    unsigned firstColumn;
    unsigned firstRow;
    std::uint64_t hash;  // FNV-1a of the output block(s)
};

std::uint64_t Fnv(const void* data, std::size_t size, std::uint64_t hash = 14695981039346656037ull) {
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ static_cast<const std::uint8_t*>(data)[i]) * 1099511628211ull;
    }
    return hash;
}

std::uint64_t FnvImage(const GEOMETRIC_INFO_T* image, std::uint64_t hash = 14695981039346656037ull) {
    return Fnv(
        image,
        VEXO::kGeometricInfoSize + std::size_t{image->pixelSize} * image->imageWidth * image->imageHeight,
        hash);
}

// A visual picture whose luma and chroma change from pixel to pixel.
std::vector<unsigned char> ColourfulVisual(unsigned width, unsigned height) {
    std::vector<unsigned char> visual = Block(width, height, 3);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        unsigned char* v = visual.data() + VEXO::kGeometricInfoSize + 3 * i;
        v[0] = static_cast<unsigned char>(16 + (i * 53) % 220);
        v[1] = static_cast<unsigned char>(60 + (i * 7) % 140);
        v[2] = static_cast<unsigned char>(200 - (i * 11) % 150);
    }
    return visual;
}

void Blend(TestSource& s, float blend) {
    s.fusion.fusionMode = 1;
    s.fusion.useBlending = 1;
    s.fusion.blend = blend;
    s.fusion.zoomFactor = 1.0f;
}

// Fusion mode 1 without blending: the visual outside [1298, 2798] and inside the contour.
void Interval(TestSource& s, std::int16_t contourWidth, std::int16_t contourHeight) {
    Blend(s, 0.5f);
    s.fusion.useBlending = 0;
    s.fusion.useLevelSpan = 7;
    s.fusion.fusionLevel = 2048;
    s.fusion.fusionSpan = 1500;
    s.fusion.contourWidth = contourWidth;
    s.fusion.contourHeight = contourHeight;
}

TEST(ImageColorizerConvert, FusionOutputsArePinned) {
    std::vector<unsigned char> frame = IRFrame(16, 12);
    std::vector<unsigned char> visual = ColourfulVisual(32, 24);
    std::vector<unsigned char> codes = Block(16, 12, 3);
    for (std::size_t i = 0; i < 16u * 12; ++i) {
        unsigned char* c = codes.data() + VEXO::kGeometricInfoSize + 3 * i;
        c[0] = static_cast<unsigned char>(i % 7 < 3 ? i % 7 : i % 11 == 0 ? 90 : 0);
        c[1] = 110;
        c[2] = 140;
    }
    const auto irOverlay = [](unsigned width, unsigned height) {
        return [width, height](TestSource& s) {
            std::vector<unsigned char> rgba = Block(width, height, 4);
            for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
                unsigned char* p = rgba.data() + VEXO::kGeometricInfoSize + 4 * i;
                p[0] = static_cast<unsigned char>(i * 13);
                p[1] = static_cast<unsigned char>(i * 29);
                p[2] = static_cast<unsigned char>(255 - i);
                p[3] = static_cast<unsigned char>(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : i * 41);
            }
            s.irOverlay = PngOverlay(rgba);
            s.irOverlayRecord = {1, 1, 1, {}};
        };
    };
    const GoldenCase cases[] = {
        {"overlay codes, no fusion", COLOR_SPACE_YCBCR601, 0, [](TestSource&) {}, true, false, false, false,
         0, 0, 0xa6b68c1e0b4747caull},
        {"blend, visual at twice", COLOR_SPACE_YCBCR601, 0, [](TestSource& s) { Blend(s, 0.3f); }, false,
         false, false, false, 0, 0, 0xa1c44610ca45be67ull},
        {"blend, RGB, grey visual", COLOR_SPACE_RGB, 0,
         [](TestSource& s) {
             Blend(s, 0.7f);
             s.fusion.colorMode = 1;
         },
         false, false, false, false, 0, 0, 0x7aaee7b5718b99c1ull},
        {"blend, zoom and pan past the edge", COLOR_SPACE_YCBCR_JFIF, 0,
         [](TestSource& s) {
             Blend(s, 0.45f);
             s.fusion.zoomFactor = 1.5f;
             s.fusion.xpanVal = 9;
             s.fusion.ypanVal = -7;
         },
         true, false, false, false, 0, 0, 0x17b065184d000e4aull},
        {"blend, enlarged IR kept", COLOR_SPACE_YCBCR601, CImageColorizer::kAttrEnlargeIR,
         [](TestSource& s) {
             Blend(s, 0.6f);
             s.fusion.zoomFactor = 1.25f;
         },
         false, true, false, false, 0, 0, 0x64afdc4f7f00d5b3ull},
        {"blend, enlarged to the visual, foreign", COLOR_SPACE_RGB,
         CImageColorizer::kAttrEnlargeIR | CImageColorizer::kAttrEnlargeToVisual,
         [](TestSource& s) { Blend(s, 0.5f); }, false, true, true, false, 0, 0, 0xfbac4b74c1e2ac75ull},
        {"blend, rotated visual kept", COLOR_SPACE_YCBCR601, CImageColorizer::kAttrRotateVisual,
         [](TestSource& s) {
             Blend(s, 0.4f);
             s.fusion.zoomFactor = 1.2f;
             s.fusion.rotateDeg = 30.0f;
             s.fusion.xpanVal = 2;
         },
         false, true, false, false, 0, 0, 0x08bd4559745083f5ull},
        {"visual everywhere", COLOR_SPACE_RGB, 0,
         [](TestSource& s) {
             Blend(s, 0.5f);
             s.fusion.useBlending = 0;
         },
         false, false, false, false, 0, 0, 0x4844b8b3d7cef5ecull},
        {"interval and contour", COLOR_SPACE_YCBCR601, 0, [](TestSource& s) { Interval(s, 5, 3); }, false,
         false, false, false, 0, 0, 0xdbfb3174dc3bb926ull},
        {"interval upper end only, zoomed", COLOR_SPACE_RGB, 0,
         [](TestSource& s) {
             Blend(s, 0.5f);
             s.fusion.useBlending = 0;
             s.fusion.useLevelSpan = 3;
             s.fusion.fusionLevel = 1000;
             s.fusion.fusionSpan = 800;
             s.fusion.zoomFactor = 2.0f;
         },
         false, false, false, false, 0, 0, 0x112ae360a30172feull},
        {"picture in picture, colour mask", COLOR_SPACE_YCBCR601, 0,
         [](TestSource& s) {
             s.fusion.fusionMode = 2;
             s.fusion.zoomFactor = 1.0f;
             s.fusion.firstFusionX = 3;
             s.fusion.lastFusionX = 11;
             s.fusion.firstFusionY = 2;
             s.fusion.lastFusionY = 8;
             s.altScheme.visible = 1;
             s.altScheme.type = 1;
             s.altScheme.color = 2;
             s.altScheme.pres = s.pres;
             s.mask = Block(16, 12, 1);
             for (std::size_t i = 0; i < 16u * 12; i += 3) {
                 s.mask[VEXO::kGeometricInfoSize + i] = 1;
             }
         },
         false, false, false, false, 0, 0, 0x4c1d4f6192af4c3eull},
        {"detail, contour", COLOR_SPACE_YCBCR601, 0,
         [](TestSource& s) {
             s.fusion.fusionMode = 3;
             s.fusion.zoomFactor = 1.0f;
             s.fusion.hcfAlpha = 0.8f;
             s.fusion.contourWidth = 4;
             s.fusion.contourHeight = 2;
         },
         false, false, false, false, 0, 0, 0xe4c7c1bf9adedad5ull},
        {"detail, RGB, zoomed", COLOR_SPACE_RGB, 0,
         [](TestSource& s) {
             s.fusion.fusionMode = 3;
             s.fusion.zoomFactor = 1.6f;
             s.fusion.hcfAlpha = 1.5f;
         },
         false, false, false, false, 0, 0, 0xcb3488fbde005256ull},
        {"blend under a larger IR overlay", COLOR_SPACE_YCBCR601, 0,
         [&](TestSource& s) {
             Blend(s, 0.35f);
             irOverlay(32, 24)(s);
         },
         false, false, false, false, 0, 0, 0x480cee84d9213bfbull},
        {"picture in picture under an IR overlay, RGB", COLOR_SPACE_RGB, 0,
         [&](TestSource& s) {
             s.fusion.fusionMode = 2;
             s.fusion.zoomFactor = 1.0f;
             s.fusion.firstFusionX = 2;
             s.fusion.lastFusionX = 9;
             s.fusion.firstFusionY = 1;
             s.fusion.lastFusionY = 7;
             irOverlay(16, 12)(s);
         },
         false, false, false, false, 0, 0, 0x1c7def080189e8b1ull},
        {"blend, display zoom and pan", COLOR_SPACE_YCBCR601, 0,
         [](TestSource& s) {
             Blend(s, 0.55f);
             s.display.zoomFactor = 2.0f;
             s.display.xpanVal = -3;
             s.display.ypanVal = 2;
         },
         false, false, false, false, 0, 0, 0x04e4f7fe421e64e0ull},
        {"blend, first column and row", COLOR_SPACE_YCBCR601, 0, [](TestSource& s) { Blend(s, 0.25f); }, true,
         false, false, false, 3, 2, 0xb9b4be3e149f8604ull},
        {"blend, cropped, foreign", COLOR_SPACE_YCBCR601, 0, [](TestSource& s) { Blend(s, 0.65f); }, false,
         true, true, true, 0, 0, 0xdbbfb7e93bc3c06dull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source;
        for (unsigned i = 0; i < 256; ++i) {
            source.ramp[i] = {static_cast<std::uint8_t>(16 + 219 * i / 256), static_cast<std::uint8_t>(i),
                              static_cast<std::uint8_t>(255 - i)};
        }
        c.setup(source);
        CImageColorizer colorizer(&source, nullptr, 0, c.space, c.attr, false);
        const std::vector<unsigned char> ir = c.foreign ? Swapped(frame) : frame;
        const GEOMETRIC_INFO_T* overlay = c.codes ? G(codes) : nullptr;
        const unsigned overlayLen = c.codes ? Len(codes) : 0;
        std::uint64_t hash = 0;
        if (c.bundle) {
            CColorizerPixels pixels(G(ir), Len(ir), G(visual), Len(visual), overlay, overlayLen,
                                    c.firstColumn, c.firstRow);
            if (c.crop) {
                VEXO::CVexoRect crop;
                crop.left = 2;
                crop.top = 1;
                crop.right = 12;
                crop.bottom = 9;
                pixels.SetRenderCropRect(crop);
            }
            ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
            hash = FnvImage(pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP));
            ASSERT_EQ(colorizer.Convert(&pixels), VEXO::RES_OK);
            hash = FnvImage(pixels.GetColorizedImage(CColorizerPixels::OUTPUT_KEEP), hash);
        } else {
            Output out;
            ASSERT_EQ(colorizer.Convert(G(ir), Len(ir), G(visual), Len(visual), overlay, overlayLen,
                                        &out.image, c.firstColumn, c.firstRow),
                      VEXO::RES_OK);
            hash = FnvImage(out.image);
        }
        EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
    }
}

// Frames large enough to be split into blocks of rows across threads, with a row count no block size
// divides: the same bytes as the single loop gave.
TEST(ImageColorizerConvert, LargeFusedFramesArePinned) {
    std::vector<unsigned char> frame = IRFrame(350, 241);
    std::vector<unsigned char> visual = ColourfulVisual(700, 482);
    std::vector<unsigned char> codes = Block(700, 482, 3);
    for (std::size_t i = 0; i < 700u * 482; ++i) {
        codes[VEXO::kGeometricInfoSize + 3 * i] = static_cast<unsigned char>(i % 13 < 3 ? i % 13 : 0);
    }
    const struct {
        const char* name;
        COLOR_SPACE_T space;
        std::function<void(TestSource&)> setup;
        bool codes;
        std::uint64_t hash;
    } cases[] = {
        {"blend", COLOR_SPACE_YCBCR601, [](TestSource& s) { Blend(s, 0.3f); }, false, 0x75c5033b2518f03dull},
        {"interval and contour", COLOR_SPACE_RGB, [](TestSource& s) { Interval(s, 40, 30); }, false,
         0xd265631e49f6a4f2ull},
        {"blend under overlay codes", COLOR_SPACE_YCBCR601, [](TestSource& s) { Blend(s, 0.8f); }, true,
         0xfcdd4fd43356be04ull},
        {"detail", COLOR_SPACE_YCBCR601,
         [](TestSource& s) {
             s.fusion.fusionMode = 3;
             s.fusion.zoomFactor = 1.0f;
             s.fusion.hcfAlpha = 0.9f;
         },
         false, 0x4f6933c67319d0c0ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSource source;
        c.setup(source);
        CImageColorizer colorizer(&source, nullptr, 0, c.space,
                                  CImageColorizer::kAttrEnlargeIR | CImageColorizer::kAttrEnlargeToVisual,
                                  false);
        Output out;
        ASSERT_EQ(colorizer.Convert(G(frame), Len(frame), G(visual), Len(visual),
                                    c.codes ? G(codes) : nullptr, c.codes ? Len(codes) : 0, &out.image, 0, 0),
                  VEXO::RES_OK);
        ASSERT_EQ(out.image->imageWidth, 700);
        EXPECT_EQ(FnvImage(out.image), c.hash) << std::hex << "0x" << FnvImage(out.image);
    }
}

}  // namespace
