#include <imagefile/color_space.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

using Triple = std::tuple<int, int, int>;

Triple Of(const RGB_T& c) {
    return {c.R, c.G, c.B};
}
Triple Of(const YCBCR_T& c) {
    return {c.Y, c.Cb, c.Cr};
}

// The formulas written out plainly, to hold the table-driven code against.
int Clamp(int v) {
    return std::clamp(v, 0, 255);
}

Triple ReferenceToRgb(int y, int cb, int cr, bool full) {
    if (full) {
        return {Clamp((256 * y + 359 * cr - 45813) >> 8), Clamp((256 * y - 88 * cb - 183 * cr + 34796) >> 8),
                Clamp((256 * y + 454 * cb - 57937) >> 8)};
    }
    return {Clamp((298 * y + 409 * cr - 56937) >> 8), Clamp((298 * y - 100 * cb - 208 * cr + 34813) >> 8),
            Clamp((298 * y + 517 * cb - 70766) >> 8)};
}

Triple ReferenceToYcc(int r, int g, int b, bool full) {
    if (full) {
        return {(77 * r + 150 * g + 29 * b + 128) >> 8,
                std::min(255, (-43 * r - 85 * g + 128 * b + 32896) >> 8),
                std::min(255, (128 * r - 107 * g - 21 * b + 32896) >> 8)};
    }
    return {(66 * r + 129 * g + 25 * b + 4224) >> 8, (-38 * r - 74 * g + 112 * b + 32896) >> 8,
            (112 * r - 94 * g - 18 * b + 32896) >> 8};
}

std::vector<int> Levels() {
    std::vector<int> levels;
    for (int v = 0; v < 256; v += 5) {
        levels.push_back(v);
    }
    levels.push_back(255);
    levels.push_back(1);
    levels.push_back(254);
    return levels;
}

TEST(ColorSpace, YcbcrToRgbKnownValues) {
    struct Case {
        YCBCR_T in;
        COLOR_SPACE_T space;
        Triple rgb;
    };
    const Case cases[] = {
        {{235, 128, 128}, COLOR_SPACE_YCBCR601, {255, 255, 255}},
        {{16, 128, 128}, COLOR_SPACE_YCBCR601, {0, 0, 0}},
        {{126, 128, 128}, COLOR_SPACE_YCBCR601, {128, 128, 128}},
        {{82, 90, 240}, COLOR_SPACE_YCBCR601, {255, 1, 0}},  // red, back from studio range
        {{255, 128, 128}, COLOR_SPACE_YCBCR_JFIF, {255, 255, 255}},
        {{0, 128, 128}, COLOR_SPACE_YCBCR_JFIF, {0, 0, 0}},
        // Every value but 3 takes the studio-range formulas.
        {{235, 128, 128}, COLOR_SPACE_RGB, {255, 255, 255}},
        {{235, 128, 128}, static_cast<COLOR_SPACE_T>(7), {255, 255, 255}},
    };
    for (const Case& c : cases) {
        RGB_T rgb{};
        EXPECT_EQ(ConvertYCBCRtoRGB(&c.in, &rgb, c.space), VEXO::RES_OK);
        EXPECT_EQ(Of(rgb), c.rgb) << int{c.in.Y} << " " << c.space;
    }
}

TEST(ColorSpace, RgbToYcbcrKnownValues) {
    const RGB_T red{255, 0, 0};
    YCBCR_T out{};
    ConvertRGBtoYCBCR(&red, &out, COLOR_SPACE_YCBCR601);
    EXPECT_EQ(Of(out), Triple(82, 90, 240));
    ConvertRGBtoYCBCR(&red, &out, COLOR_SPACE_YCBCR_JFIF);
    EXPECT_EQ(Of(out), Triple(77, 85, 255));  // the full-range Cr of 256 is limited

    const RGB_T white{255, 255, 255};
    ConvertRGBtoYCBCR(&white, &out, COLOR_SPACE_YCBCR601);
    EXPECT_EQ(Of(out), Triple(235, 128, 128));
}

TEST(ColorSpace, SingleAndRowFormsFollowTheFormulas) {
    const std::vector<int> levels = Levels();
    for (const COLOR_SPACE_T space : {COLOR_SPACE_YCBCR601, COLOR_SPACE_YCBCR_JFIF}) {
        const bool full = space == COLOR_SPACE_YCBCR_JFIF;
        std::vector<YCBCR_T> ycc;
        std::vector<RGB_T> rgbIn;
        for (const int a : levels) {
            for (const int b : levels) {
                for (const int c : levels) {
                    const auto ua = static_cast<std::uint8_t>(a);
                    const auto ub = static_cast<std::uint8_t>(b);
                    const auto uc = static_cast<std::uint8_t>(c);
                    ycc.push_back({ua, ub, uc});
                    rgbIn.push_back({ua, ub, uc});
                }
            }
        }
        std::vector<RGB_T> rgbRow(ycc.size());
        std::vector<RGBA_T> rgbaRow(ycc.size(), RGBA_T{0, 0, 0, 77});
        std::vector<BGRA_T> bgraRow(ycc.size(), BGRA_T{0, 0, 0, 99});
        std::vector<YCBCR_T> yccRow(ycc.size());
        ConvertYCBCRtoRGBRow(ycc.data(), rgbRow.data(), ycc.size(), space);
        ConvertYCBCRtoRGBRow(ycc.data(), rgbaRow.data(), ycc.size(), space);
        ConvertYCBCRtoRGBRow(ycc.data(), bgraRow.data(), ycc.size(), space);
        ConvertRGBtoYCBCRRow(rgbIn.data(), yccRow.data(), rgbIn.size(), space);
        for (std::size_t i = 0; i < ycc.size(); ++i) {
            const Triple expected = ReferenceToRgb(ycc[i].Y, ycc[i].Cb, ycc[i].Cr, full);
            RGB_T single{};
            ConvertYCBCRtoRGB(&ycc[i], &single, space);
            ASSERT_EQ(Of(single), expected) << i;
            ASSERT_EQ(Of(rgbRow[i]), expected) << i;
            ASSERT_EQ(Triple(rgbaRow[i].R, rgbaRow[i].G, rgbaRow[i].B), expected) << i;
            ASSERT_EQ(Triple(bgraRow[i].R, bgraRow[i].G, bgraRow[i].B), expected) << i;
            ASSERT_EQ(rgbaRow[i].A, 77);  // alpha is left alone
            ASSERT_EQ(bgraRow[i].A, 99);

            const Triple expectedYcc = ReferenceToYcc(rgbIn[i].R, rgbIn[i].G, rgbIn[i].B, full);
            YCBCR_T fromRgb{};
            ConvertRGBtoYCBCR(&rgbIn[i], &fromRgb, space);
            ASSERT_EQ(Of(fromRgb), expectedYcc) << i;
            ASSERT_EQ(Of(yccRow[i]), expectedYcc) << i;
        }
    }
}

TEST(ColorSpace, RowConvertsInPlace) {
    std::vector<YCBCR_T> pixels = {{235, 128, 128}, {82, 90, 240}, {16, 128, 128}};
    ConvertYCBCRtoRGBRow(pixels.data(), reinterpret_cast<RGB_T*>(pixels.data()), pixels.size(),
                         COLOR_SPACE_YCBCR601);
    EXPECT_EQ(Of(pixels[0]), Triple(255, 255, 255));
    EXPECT_EQ(Of(pixels[1]), Triple(255, 1, 0));
    EXPECT_EQ(Of(pixels[2]), Triple(0, 0, 0));
}

TEST(ColorSpace, RgbRoundTripStaysClose) {
    // Studio range loses precision at both ends of the conversion; full range keeps colours within a step.
    for (const auto& [space, tolerance] :
         {std::pair{COLOR_SPACE_YCBCR601, 3}, std::pair{COLOR_SPACE_YCBCR_JFIF, 2}}) {
        int worst = 0;
        for (int r = 0; r < 256; r += 3) {
            for (int g = 0; g < 256; g += 3) {
                for (int b = 0; b < 256; b += 3) {
                    const RGB_T in{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b)};
                    YCBCR_T ycc{};
                    RGB_T back{};
                    ConvertRGBtoYCBCR(&in, &ycc, space);
                    ConvertYCBCRtoRGB(&ycc, &back, space);
                    worst =
                        std::max({worst, std::abs(back.R - r), std::abs(back.G - g), std::abs(back.B - b)});
                }
            }
        }
        EXPECT_LE(worst, tolerance) << space;
    }
}

TEST(ColorSpace, Rgb565PacksAndUnpacks) {
    // Packing is reached through the YCbCr conversion: find a colour that converts to exactly (255, 128, 64).
    const RGB_T orange{255, 128, 64};
    YCBCR_T guess{};
    ConvertRGBtoYCBCR(&orange, &guess, COLOR_SPACE_YCBCR_JFIF);
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy) {
        for (int dcb = -3; dcb <= 3 && !found; ++dcb) {
            for (int dcr = -3; dcr <= 3 && !found; ++dcr) {
                const YCBCR_T ycc{static_cast<std::uint8_t>(guess.Y + dy),
                                  static_cast<std::uint8_t>(guess.Cb + dcb),
                                  static_cast<std::uint8_t>(std::min(255, guess.Cr + dcr))};
                RGB_T rgb{};
                ConvertYCBCRtoRGB(&ycc, &rgb, COLOR_SPACE_YCBCR_JFIF);
                if (Of(rgb) == Of(orange)) {
                    found = true;
                    RGB565_T packed{};
                    EXPECT_EQ(ConvertYCBCRtoRGB(&ycc, &packed, COLOR_SPACE_YCBCR_JFIF), VEXO::RES_OK);
                    EXPECT_EQ(packed.word, 0x441F);
                }
            }
        }
    }
    EXPECT_TRUE(found);

    // Unpacking leaves the low bits 0: 0x441F is (248, 128, 64).
    const RGB565_T word{0x441F};
    const RGB_T unpacked{248, 128, 64};
    YCBCR_T fromWord{};
    YCBCR_T fromRgb{};
    ConvertRGBtoYCBCR(&word, &fromWord, COLOR_SPACE_YCBCR601);
    ConvertRGBtoYCBCR(&unpacked, &fromRgb, COLOR_SPACE_YCBCR601);
    EXPECT_EQ(Of(fromWord), Of(fromRgb));
}

TEST(ColorSpace, BgraAndRgbaSourcesReadOnlyTheirColours) {
    const RGBA_T rgba{255, 0, 0, 1};
    const BGRA_T bgra{0, 0, 255, 2};
    YCBCR_T a{};
    YCBCR_T b{};
    ConvertRGBtoYCBCR(&rgba, &a, COLOR_SPACE_YCBCR601);
    ConvertRGBtoYCBCR(&bgra, &b, COLOR_SPACE_YCBCR601);
    EXPECT_EQ(Of(a), Triple(82, 90, 240));
    EXPECT_EQ(Of(b), Triple(82, 90, 240));
}

TEST(ColorSpace, HsvKnownValues) {
    struct ToRgb {
        HSV_T hsv;
        Triple rgb;
    };
    const ToRgb toRgb[] = {
        {{0, 255, 255}, {255, 0, 0}},    {{120, 255, 255}, {0, 255, 0}},   {{240, 255, 255}, {0, 0, 255}},
        {{30, 255, 255}, {255, 127, 0}}, {{400, 255, 255}, {255, 170, 0}},  // hue taken modulo 360
        {{77, 0, 99}, {99, 99, 99}},                                        // no saturation: grey
    };
    for (const ToRgb& c : toRgb) {
        RGB_T rgb{};
        EXPECT_EQ(ConvertHSVtoRGB(&c.hsv, &rgb), VEXO::RES_OK);
        EXPECT_EQ(Of(rgb), c.rgb) << c.hsv.H;
    }

    struct ToHsv {
        RGB_T rgb;
        int h, s, v;
    };
    const ToHsv toHsv[] = {
        {{255, 0, 0}, 0, 255, 255},     {{0, 0, 255}, 240, 255, 255},  {{0, 255, 255}, 180, 255, 255},
        {{255, 0, 128}, 330, 255, 255}, {{100, 100, 100}, 0, 0, 100},  {{0, 0, 0}, 0, 0, 0},
        {{0, 255, 0}, 120, 255, 255},   {{255, 255, 0}, 60, 255, 255},
    };
    for (const ToHsv& c : toHsv) {
        HSV_T hsv{};
        EXPECT_EQ(ConvertRGBtoHSV(&c.rgb, &hsv), VEXO::RES_OK);
        EXPECT_EQ(Triple(hsv.H, hsv.S, hsv.V), Triple(c.h, c.s, c.v))
            << int{c.rgb.R} << "," << int{c.rgb.G} << "," << int{c.rgb.B};
    }
}

TEST(ColorSpace, HsvThroughYcbcr) {
    const HSV_T red{0, 255, 255};
    YCBCR_T ycc{};
    EXPECT_EQ(ConvertHSVtoYCBCR(&red, &ycc, COLOR_SPACE_YCBCR601), VEXO::RES_OK);
    EXPECT_EQ(Of(ycc), Triple(82, 90, 240));
    HSV_T back{};
    EXPECT_EQ(ConvertYCBCRtoHSV(&ycc, &back, COLOR_SPACE_YCBCR601), VEXO::RES_OK);
    EXPECT_EQ(Triple(back.H, back.S, back.V), Triple(0, 255, 255));
}

TEST(ColorSpace, YcbcrBetweenRanges) {
    struct Case {
        YCBCR_T in;
        COLOR_SPACE_T from, to;
        Triple out;
    };
    const Case cases[] = {
        {{235, 240, 16}, COLOR_SPACE_YCBCR601, COLOR_SPACE_YCBCR_JFIF, {255, 255, 1}},
        {{255, 255, 0}, COLOR_SPACE_YCBCR_JFIF, COLOR_SPACE_YCBCR601, {235, 239, 16}},
        {{16, 128, 128}, COLOR_SPACE_YCBCR601, COLOR_SPACE_YCBCR_JFIF, {0, 128, 128}},
        // Outside the studio range the result is limited instead of keeping wrapped low bits.
        {{0, 0, 255}, COLOR_SPACE_YCBCR601, COLOR_SPACE_YCBCR_JFIF, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        YCBCR_T out{};
        EXPECT_EQ(ConvertYCBCRtoYCBCR(&c.in, &out, c.from, c.to), VEXO::RES_OK);
        EXPECT_EQ(Of(out), c.out);
    }
    for (const auto& [from, to] : {std::pair{COLOR_SPACE_YCBCR601, COLOR_SPACE_YCBCR601},
                                   std::pair{COLOR_SPACE_YCBCR_JFIF, COLOR_SPACE_YCBCR_JFIF},
                                   std::pair{COLOR_SPACE_YCBCR601, COLOR_SPACE_RGB}}) {
        const YCBCR_T in{1, 2, 3};
        YCBCR_T out{9, 9, 9};
        EXPECT_EQ(ConvertYCBCRtoYCBCR(&in, &out, from, to), VEXO::ERR_BAD_DATA);
        EXPECT_EQ(Of(out), Triple(9, 9, 9));
    }
}

TEST(ColorSpace, Darken) {
    const YCBCR_T colour{200, 200, 50};
    YCBCR_T out{};
    EXPECT_EQ(DarkenYCBCR(100, &colour, &out, COLOR_SPACE_YCBCR601), VEXO::RES_OK);
    EXPECT_EQ(Of(out), Triple(16, 128, 128));
    DarkenYCBCR(100, &colour, &out, COLOR_SPACE_YCBCR_JFIF);
    EXPECT_EQ(Of(out), Triple(0, 128, 128));
    DarkenYCBCR(50, &colour, &out, COLOR_SPACE_YCBCR_JFIF);
    EXPECT_EQ(Of(out), Triple(100, 164, 89));  // chroma moves halfway to 128, truncated toward zero
    DarkenYCBCR(0, &colour, &out, COLOR_SPACE_YCBCR601);
    EXPECT_EQ(Of(out), Of(colour));

    EXPECT_EQ(DarkenYCBCR(10, nullptr, &out, COLOR_SPACE_YCBCR601), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(ConvertYCBCRtoRGB(&colour, static_cast<RGB_T*>(nullptr), COLOR_SPACE_YCBCR601),
              VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(ConvertRGBtoHSV(nullptr, nullptr), VEXO::ERR_BAD_POINTER);

    YCBCR_T untouched{1, 2, 3};
    EXPECT_EQ(DarkenYCBCR(101, &colour, &untouched, COLOR_SPACE_YCBCR601), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Of(untouched), Triple(1, 2, 3));
}

}  // namespace
