#include <imagefile/test_pattern.h>

#include <gtest/gtest.h>

#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_format.h>

#include "pixel_block_fixture.h"

namespace {

using VEXO::CImageBuffer;

void WantIr(CImageBuffer& buffer, int width, int height) {
    CImageBuffer::PIXEL_PROPERTIES_T properties;
    properties.rect = VEXO::CVexoRect(width, height);
    ASSERT_EQ(buffer.SetDesiredPixelProperties(QVZ_TAG_IR_PIXELS, properties), VEXO::RES_OK);
}

void WantVisual(CImageBuffer& buffer, int width, int height) {
    CImageBuffer::PIXEL_PROPERTIES_T properties;
    properties.rect = VEXO::CVexoRect(width, height);
    ASSERT_EQ(buffer.SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, properties), VEXO::RES_OK);
}

const VEXO::CResourceValue* IrPart(const CImageBuffer& buffer) {
    VEXO::CResourceValue* value = nullptr;
    std::uint16_t subTag = 0;
    if (buffer.GetPartValue(QVZ_TAG_IR_PIXELS, value, &subTag) != VEXO::RES_OK || subTag != 1) {
        return nullptr;
    }
    return value;
}

TEST(TestPattern, IrSquares) {
    CImageBuffer buffer;
    WantIr(buffer, 160, 120);
    ASSERT_EQ(buffer.AddTestPattern(CImageBuffer::TEST_IR_SQUARES), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetFileMode(), VEXO::CFileFormat::FILEFORMAT_QVZ);
    ASSERT_EQ(buffer.GetNumParts(), 1u);
    EXPECT_EQ(buffer.GetPartType(0), CImageBuffer::PART_QVZ_TAG);
    const VEXO::CResourceValue* part = IrPart(buffer);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetSize(), 38432u);
    EXPECT_EQ(part->GetRevision(), 100u);

    const GEOMETRIC_INFO_T info = pixel_test::InfoOf(*part);
    GEOMETRIC_INFO_T expected{};
    expected.pixelSize = 2;
    expected.imageWidth = 160;
    expected.imageHeight = 120;
    expected.lastValidX = 159;
    expected.lastValidY = 119;
    EXPECT_EQ(std::memcmp(&info, &expected, sizeof(info)), 0);  // every other field 0

    EXPECT_EQ(pixel_test::PixelAt(*part, 0, 0), 3000u);
    EXPECT_EQ(pixel_test::PixelAt(*part, 159, 0), 7200u);
    EXPECT_EQ(pixel_test::PixelAt(*part, 0, 119), 19800u);
    EXPECT_EQ(pixel_test::PixelAt(*part, 159, 119), 24000u);
    EXPECT_EQ(pixel_test::PixelAt(*part, 40, 30), 3000u + 1400u * 5u);
}

TEST(TestPattern, IrRampMidSquareAndBlocks) {
    struct Probe {
        CImageBuffer::TEST_PATTERN_T pattern;
        int width, height, x, y;
        std::uint32_t value;
    };
    const Probe probes[] = {
        {CImageBuffer::TEST_IR_RAMP, 160, 120, 10, 20, 3112},
        {CImageBuffer::TEST_IR_RAMP, 20000, 1, 19999, 0, (2048 + 4 * 19999) & 0xFFFF},  // wraps to 16 bits
        {CImageBuffer::TEST_IR_MID_SQUARE, 160, 120, 0, 0, 16384},
        {CImageBuffer::TEST_IR_MID_SQUARE, 160, 120, 80, 60, 24576},
        {CImageBuffer::TEST_IR_MID_SQUARE, 160, 120, 39, 60, 16384},
        {CImageBuffer::TEST_IR_MID_SQUARE, 160, 120, 119, 89, 24576},
        {CImageBuffer::TEST_IR_MID_SQUARE, 160, 120, 120, 90, 16384},
        {CImageBuffer::TEST_IR_MID_SQUARE_INVERTED, 160, 120, 0, 0, 24576},
        {CImageBuffer::TEST_IR_MID_SQUARE_INVERTED, 160, 120, 80, 60, 16384},
        {CImageBuffer::TEST_IR_MID_SQUARE, 3, 8, 1, 4, 16384},  // under 4 columns: all background
        {CImageBuffer::TEST_IR_BLOCKS, 100, 100, 0, 0, 10000},
        {CImageBuffer::TEST_IR_BLOCKS, 100, 100, 95, 5, 10018},
        {CImageBuffer::TEST_IR_BLOCKS, 100, 100, 95, 95, 10306},
        {CImageBuffer::TEST_IR_BLOCKS, 20, 200, 0, 125, 10384},
        {CImageBuffer::TEST_IR_BLOCKS, 20, 200, 0, 135, 10408},  // never above 10408
        {CImageBuffer::TEST_IR_BLOCKS, 20, 200, 19, 199, 10410},
        {CImageBuffer::TEST_IR_BLOCKS, 25, 12, 24, 11, 0},  // beyond the last whole block: cleared
        {CImageBuffer::TEST_IR_BLOCKS, 9, 50, 0, 0, 0},     // too narrow for a block
    };
    for (const Probe& p : probes) {
        CImageBuffer buffer;
        WantIr(buffer, p.width, p.height);
        ASSERT_EQ(buffer.AddTestPattern(p.pattern), VEXO::RES_OK);
        const VEXO::CResourceValue* part = IrPart(buffer);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(pixel_test::PixelAt(*part, p.x, p.y), p.value)
            << "pattern " << p.pattern << " " << p.width << "x" << p.height << " at " << p.x << "," << p.y;
    }
}

TEST(TestPattern, VisualPatterns) {
    struct Probe {
        CImageBuffer::TEST_PATTERN_T pattern;
        int x, y;
        std::uint32_t ycc;  // Y in the low byte, then Cb, then Cr
    };
    const Probe probes[] = {
        {CImageBuffer::TEST_VISUAL_SQUARES, 0, 0, 0x808000},
        {CImageBuffer::TEST_VISUAL_SQUARES, 159, 0, 0x80802F},
        {CImageBuffer::TEST_VISUAL_SQUARES, 0, 119, 0x8080C0},
        {CImageBuffer::TEST_VISUAL_SQUARES, 159, 119, 0x8080EF},
        {CImageBuffer::TEST_VISUAL_SQUARES, 40, 30, 0x80804F},
        {CImageBuffer::TEST_VISUAL_SOLID_DARK, 17, 99, 0x808000},
        {CImageBuffer::TEST_VISUAL_SOLID_COLOR, 159, 119, 0xB86D31},
    };
    for (const Probe& p : probes) {
        CImageBuffer buffer;
        WantVisual(buffer, 160, 120);
        ASSERT_EQ(buffer.AddTestPattern(p.pattern), VEXO::RES_OK);
        EXPECT_EQ(buffer.GetFileMode(), VEXO::CFileFormat::FILEFORMAT_JPEG_NO_IR);
        EXPECT_EQ(buffer.GetPartType(0), CImageBuffer::PART_VISUAL_PIXELS);
        VEXO::CResourceValue* part = nullptr;
        ASSERT_EQ(buffer.GetPartValue(CImageBuffer::PART_VISUAL_PIXELS, part), VEXO::RES_OK);
        EXPECT_EQ(part->GetSize(), 32u + 160u * 120u * 3u);
        EXPECT_EQ(pixel_test::InfoOf(*part).pixelSize, 3);
        EXPECT_EQ(pixel_test::PixelAt(*part, p.x, p.y), p.ycc)
            << "pattern " << p.pattern << " at " << p.x << "," << p.y;
    }
}

TEST(TestPattern, RefusedPatternsAddNothing) {
    CImageBuffer buffer;
    WantIr(buffer, 16, 16);
    EXPECT_EQ(buffer.AddTestPattern(static_cast<CImageBuffer::TEST_PATTERN_T>(8)), VEXO::ERR_BAD_PARAMETER);
    // Nothing wanted for visual pictures: no size to paint.
    EXPECT_EQ(buffer.AddTestPattern(CImageBuffer::TEST_VISUAL_SOLID_DARK), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(buffer.GetNumParts(), 0u);
    EXPECT_EQ(buffer.GetFileMode(), VEXO::CFileFormat::FILEFORMAT_QVZ);
}

TEST(TestPattern, SquaresHonourTheValidArea) {
    // 8 x 8 with the valid area 2..5 x 2..5: one pixel per square, margins around.
    GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(8, 8, 2);
    info.firstValidX = 2;
    info.lastValidX = 5;
    info.firstValidY = 2;
    info.lastValidY = 5;
    std::vector<std::uint16_t> pixels(64, 1);
    VEXO::InitSquares(pixels.data(), info);
    const std::uint16_t A = 4095, L = 2730, R = 819, B = 1911;
    const std::vector<std::uint16_t> expected = {
        A, A, A,     A,     A,     A,     A, A,  //
        A, A, A,     A,     A,     A,     A, A,  //
        L, L, 3000,  4400,  5800,  7200,  R, R,  //
        L, L, 8600,  10000, 11400, 12800, R, R,  //
        L, L, 14200, 15600, 17000, 18400, R, R,  //
        L, L, 19800, 21200, 22600, 24000, R, R,  //
        B, B, B,     B,     B,     B,     B, B,  //
        B, B, B,     B,     B,     B,     B, B,  //
    };
    EXPECT_EQ(pixels, expected);
}

TEST(TestPattern, PaintersStayInsideTheImage) {
    // Valid areas beyond the image or upside down must not lead the painters outside the pixels.
    const std::uint16_t corners[][4] = {
        {0, 500, 0, 500}, {7, 2, 6, 1}, {900, 950, 0, 3}, {0, 65535, 65535, 65535}};
    for (const auto& c : corners) {
        GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(5, 4, 2);
        info.firstValidX = c[0];
        info.lastValidX = c[1];
        info.firstValidY = c[2];
        info.lastValidY = c[3];
        std::vector<std::uint16_t> ir(20);
        std::vector<std::uint8_t> visual(60);
        VEXO::InitSquares(ir.data(), info);
        VEXO::InitMidSquare(ir.data(), info, false);
        VEXO::InitSquares(visual.data(), info);
    }

    // Rows past the last whole band are left as they were.
    const GEOMETRIC_INFO_T tall = VEXO::MakeGeometricInfo(4, 6, 2);
    std::vector<std::uint16_t> pixels(24, 7);
    VEXO::InitSquares(pixels.data(), tall);
    EXPECT_EQ(pixels[15], 24000);
    EXPECT_EQ(pixels[16], 7);
    EXPECT_EQ(pixels[23], 7);
}

}  // namespace
