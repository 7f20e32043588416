#include <imagefile/pixel_transform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "pixel_block_fixture.h"

namespace {

using pixel_test::InfoOf;
using pixel_test::MakeBlock;
using pixel_test::NumberedBlock;
using pixel_test::PixelAt;
using pixel_test::PixelsOf;
using VEXO::CResourceValue;
using Pixels = std::vector<std::uint32_t>;

CResourceValue Empty() {
    return CResourceValue(CResourceValue::RES_VAL_TRANSPARENT);
}

// The numbered pixels 1..n repeated in every byte of a pixel, so a pixel copied with the wrong size shows.
std::uint32_t Spread(std::uint32_t number, std::uint16_t pixelSize) {
    std::uint32_t value = 0;
    for (int byte = 0; byte < pixelSize; ++byte) {
        value |= (number + 16u * static_cast<std::uint32_t>(byte)) << (8 * byte);
    }
    return value;
}

CResourceValue SpreadBlock(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    return MakeBlock(VEXO::MakeGeometricInfo(width, height, pixelSize), [=](int x, int y) {
        return Spread(static_cast<std::uint32_t>(y * width + x + 1), pixelSize);
    });
}

Pixels SpreadAll(const Pixels& numbers, std::uint16_t pixelSize) {
    Pixels out;
    for (const std::uint32_t n : numbers) {
        out.push_back(Spread(n, pixelSize));
    }
    return out;
}

struct QuarterTurnCase {
    std::uint16_t width, height;
    double degrees;
    Pixels expected;  // the numbers of the source pixels, in output row order
};

// Source 3 x 2:  1 2 3      Source 2 x 3:  1 2
//                4 5 6                     3 4
//                                          5 6
const QuarterTurnCase kQuarterTurns[] = {
    {3, 2, 90, {4, 1, 5, 2, 6, 3}},
    {3, 2, -90, {3, 6, 2, 5, 1, 4}},
    {2, 3, 90, {5, 3, 1, 6, 4, 2}},
    {2, 3, -90, {2, 4, 6, 1, 3, 5}},
};

TEST(PixelTransform, RotateQuarterTurns) {
    for (const QuarterTurnCase& c : kQuarterTurns) {
        for (const std::uint16_t pixelSize : {1, 2, 3, 4}) {
            const CResourceValue source = SpreadBlock(c.width, c.height, pixelSize);
            CResourceValue out = Empty();
            ASSERT_EQ(RotateImage(source, c.degrees, out), VEXO::RES_OK);
            const GEOMETRIC_INFO_T info = InfoOf(out);
            EXPECT_EQ(info.imageWidth, c.height);
            EXPECT_EQ(info.imageHeight, c.width);
            EXPECT_EQ(PixelsOf(out), SpreadAll(c.expected, pixelSize))
                << c.width << "x" << c.height << " by " << c.degrees << ", pixel size " << pixelSize;
        }
    }
}

struct FlipCase {
    std::uint16_t width, height;
    int type;
    Pixels expected;
};

const FlipCase kFlips[] = {
    {3, 2, 1, {3, 2, 1, 6, 5, 4}}, {3, 2, 2, {4, 5, 6, 1, 2, 3}}, {3, 2, 3, {6, 5, 4, 3, 2, 1}},
    {2, 3, 1, {2, 1, 4, 3, 6, 5}}, {2, 3, 2, {5, 6, 3, 4, 1, 2}}, {2, 3, 3, {6, 5, 4, 3, 2, 1}},
};

TEST(PixelTransform, FlipTypes) {
    for (const FlipCase& c : kFlips) {
        for (const std::uint16_t pixelSize : {1, 2, 3, 4}) {
            const CResourceValue source = SpreadBlock(c.width, c.height, pixelSize);
            CResourceValue out = Empty();
            ASSERT_EQ(FlipImage(source, c.type, out), VEXO::RES_OK);
            EXPECT_EQ(InfoOf(out).imageWidth, c.width);
            EXPECT_EQ(PixelsOf(out), SpreadAll(c.expected, pixelSize))
                << c.width << "x" << c.height << " type " << c.type << ", pixel size " << pixelSize;
        }
    }
}

TEST(PixelTransform, FlipOfWideRowsMatchesThePixelOrder) {
    // Rows long enough for the 16-byte reversal plus a tail.
    for (const std::uint16_t pixelSize : {1, 2, 3, 4}) {
        for (const int type : {1, 3}) {
            const CResourceValue source = SpreadBlock(37, 2, pixelSize);
            CResourceValue out = Empty();
            ASSERT_EQ(FlipImage(source, type, out), VEXO::RES_OK);
            Pixels expected;
            for (int y = 0; y < 2; ++y) {
                const int sourceRow = type == 1 ? y : 1 - y;
                for (int x = 0; x < 37; ++x) {
                    expected.push_back(static_cast<std::uint32_t>(sourceRow * 37 + (36 - x) + 1));
                }
            }
            EXPECT_EQ(PixelsOf(out), SpreadAll(expected, pixelSize))
                << "pixel size " << pixelSize << " type " << type;
        }
    }
}

TEST(PixelTransform, HalfTurnTwiceGivesTheStart) {
    const CResourceValue source = SpreadBlock(5, 3, 3);
    CResourceValue once = Empty();
    CResourceValue twice = Empty();
    ASSERT_EQ(FlipImage(source, 3, once), VEXO::RES_OK);
    ASSERT_EQ(FlipImage(once, 3, twice), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(twice), PixelsOf(source));
}

GEOMETRIC_INFO_T LetterboxedRecord(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, pixelSize);
    info.firstValidX = 1;
    info.lastValidX = 1;
    info.firstValidY = 1;
    info.lastValidY = 1;
    info.upperLeftX = 7;
    info.detectorID = 0x1234;
    info.frameCtr = 55;
    info.minMeasRadius = 3;
    info.stripeFields = 9;
    info.fraction = 4;
    info.frameCtr_MSB = 66;
    return info;
}

void ExpectCarriedFields(const GEOMETRIC_INFO_T& out) {
    EXPECT_EQ(out.upperLeftX, 7);
    EXPECT_EQ(out.detectorID, 0x1234);
    EXPECT_EQ(out.frameCtr, 55);
    EXPECT_EQ(out.stripeFields, 9);
    EXPECT_EQ(out.fraction, 4);
    EXPECT_EQ(out.frameCtr_MSB, 66);
}

TEST(PixelTransform, RotateAndFlipResetTheValidAreaAndCarryTheRest) {
    const CResourceValue source = MakeBlock(
        LetterboxedRecord(3, 2, 2), [](int x, int y) { return x + y; }, 123);
    CResourceValue rotated = Empty();
    ASSERT_EQ(RotateImage(source, 90, rotated), VEXO::RES_OK);
    GEOMETRIC_INFO_T info = InfoOf(rotated);
    EXPECT_EQ(info.firstValidX, 0);
    EXPECT_EQ(info.lastValidX, 1);
    EXPECT_EQ(info.firstValidY, 0);
    EXPECT_EQ(info.lastValidY, 2);
    EXPECT_EQ(info.minMeasRadius, 3);
    ExpectCarriedFields(info);
    EXPECT_EQ(rotated.GetRevision(), 123u);

    CResourceValue flipped = Empty();
    ASSERT_EQ(FlipImage(source, 2, flipped), VEXO::RES_OK);
    info = InfoOf(flipped);
    EXPECT_EQ(info.lastValidX, 2);
    EXPECT_EQ(info.lastValidY, 1);
    ExpectCarriedFields(info);
}

TEST(PixelTransform, RotateAndFlipRefuseBadInput) {
    const CResourceValue source = NumberedBlock(3, 2, 2);
    CResourceValue out = Empty();
    for (const double degrees : {180.0, 45.0, 0.0, 90.5, std::nan("")}) {
        EXPECT_EQ(RotateImage(source, degrees, out), VEXO::ERR_UNSUPPORTED) << degrees;
    }
    for (const int type : {0, 4, -1}) {
        EXPECT_EQ(FlipImage(source, type, out), VEXO::ERR_UNSUPPORTED) << type;
    }
    EXPECT_EQ(out.GetSize(), 0u);

    // A block one byte short or long, a bare record claiming pixels, a value that is no block.
    const std::vector<char> bytes =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(3, 2, 2), [](int, int) { return 0; });
    for (const unsigned size : {43u, 45u, 32u, 31u, 0u}) {
        std::vector<char> held = bytes;
        held.resize(size);
        const CResourceValue bad(held.data(), size, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0);
        EXPECT_EQ(RotateImage(bad, 90, out), VEXO::ERR_BAD_DATA) << size;
        EXPECT_EQ(FlipImage(bad, 1, out), VEXO::ERR_BAD_DATA) << size;
    }
    const CResourceValue number(5);
    EXPECT_EQ(RotateImage(number, 90, out), VEXO::ERR_ILLEGAL_MODE);
    EXPECT_EQ(out.GetSize(), 0u);
}

TEST(PixelTransform, DestinationSharingTheSourceIsNotOverwrittenWhileRead) {
    CResourceValue value = NumberedBlock(3, 2, 1);
    ASSERT_EQ(RotateImage(value, 90, value), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(value), Pixels({4, 1, 5, 2, 6, 3}));
    ASSERT_EQ(FlipImage(value, 1, value), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(value), Pixels({1, 4, 2, 5, 3, 6}));

    // A destination that refers to the source's own bytes is no place to write either.
    const CResourceValue source = NumberedBlock(3, 2, 1);
    unsigned size = 0;
    const char* bytes = pixel_test::BytesOf(source, &size);
    CResourceValue alias(bytes, size, CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE, 0);
    ASSERT_EQ(FlipImage(source, 3, alias), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(alias), Pixels({6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(PixelsOf(source), Pixels({1, 2, 3, 4, 5, 6}));
}

TEST(PixelTransform, RoomyDestinationIsWrittenInPlace) {
    const CResourceValue source = NumberedBlock(3, 2, 1);  // 38 bytes
    std::vector<char> storage(64, 0x5A);
    CResourceValue destination(storage.data(), static_cast<unsigned>(storage.size()),
                               CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE, 7);
    ASSERT_EQ(FlipImage(source, 2, destination), VEXO::RES_OK);
    EXPECT_EQ(pixel_test::BytesOf(destination), storage.data());
    EXPECT_EQ(destination.GetSize(), 64u);  // keeps its own size and revision
    EXPECT_EQ(destination.GetRevision(), 7u);
    EXPECT_EQ(PixelsOf(destination), Pixels({4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(storage[38], 0x5A);

    // Too small: a new block of exactly the output size, with the source's revision.
    std::vector<char> small(20, 0);
    CResourceValue tight(small.data(), static_cast<unsigned>(small.size()), CResourceValue::COPY_REFERENCE,
                         CResourceValue::HINT_NONE, 7);
    ASSERT_EQ(FlipImage(source, 2, tight), VEXO::RES_OK);
    EXPECT_EQ(tight.GetSize(), 38u);
    EXPECT_EQ(tight.GetRevision(), 100u);
    EXPECT_NE(pixel_test::BytesOf(tight), small.data());
}

TEST(PixelTransform, FragmentedSourceIsRead) {
    const std::vector<char> bytes = pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(3, 2, 1),
                                                               [](int x, int y) { return y * 3 + x + 1; });
    CResourceValue source(bytes.data(), 20, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0);
    ASSERT_EQ(source.AddFragment(bytes.data() + 20, static_cast<unsigned>(bytes.size() - 20),
                                 CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    CResourceValue out = Empty();
    ASSERT_EQ(RotateImage(source, -90, out), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(out), Pixels({3, 6, 2, 5, 1, 4}));
}

// 640 x 480, 4-byte pixels holding their own position.
CResourceValue PositionBlock(std::uint16_t width, std::uint16_t height) {
    return MakeBlock(VEXO::MakeGeometricInfo(width, height, 4), [](int x, int y) {
        return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16);
    });
}

std::uint32_t Position(int x, int y) {
    return static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16);
}

TEST(PixelTransform, CropKeepsTheShiftedCentreWindow) {
    const CResourceValue source = PositionBlock(640, 480);
    struct Case {
        double zoomX, zoomY;
        int panX, panY;
        int width, height, x0, y0;
    };
    const Case cases[] = {
        {2, 2, 0, 0, 320, 240, 160, 120},
        {2, 2, 160, -120, 320, 240, 320, 0},  // ends exactly at column 639, starts at row 0
        {4, 1, -240, 0, 160, 480, 0, 0},
        {3, 3, 0, 0, 213, 160, 213, 160},
    };
    for (const Case& c : cases) {
        CResourceValue out = Empty();
        ASSERT_EQ(CropImage(source, c.zoomX, c.zoomY, c.panX, c.panY, out), VEXO::RES_OK);
        const GEOMETRIC_INFO_T info = InfoOf(out);
        EXPECT_EQ(info.imageWidth, c.width);
        EXPECT_EQ(info.imageHeight, c.height);
        EXPECT_EQ(info.firstValidX, 0);
        EXPECT_EQ(info.lastValidX, c.width - 1);
        EXPECT_EQ(info.lastValidY, c.height - 1);
        EXPECT_EQ(out.GetSize(), static_cast<unsigned>(c.width * c.height * 4 + 32));
        EXPECT_EQ(PixelAt(out, 0, 0), Position(c.x0, c.y0));
        EXPECT_EQ(PixelAt(out, c.width - 1, c.height - 1), Position(c.x0 + c.width - 1, c.y0 + c.height - 1));
    }

    CResourceValue single = Empty();
    ASSERT_EQ(CropImage(source, 2.0, 10, 20, single), VEXO::RES_OK);
    EXPECT_EQ(PixelAt(single, 0, 0), Position(170, 140));
}

TEST(PixelTransform, CropWithFractionalPan) {
    const CResourceValue source = PositionBlock(640, 480);
    CResourceValue out = Empty();
    ASSERT_EQ(CropImage(source, 2.0, 2.0, 0.25, -0.25, out), VEXO::RES_OK);
    EXPECT_EQ(PixelAt(out, 0, 0), Position(320, 0));
    EXPECT_EQ(PixelAt(out, 319, 239), Position(639, 239));

    // Beyond half the size: refused before the source is looked at.
    const CResourceValue notABlock(5);
    for (const double fraction : {0.51, -0.51, std::nan("")}) {
        EXPECT_EQ(CropImage(notABlock, 2.0, 2.0, fraction, 0.0, out), VEXO::ERR_UNSUPPORTED) << fraction;
        EXPECT_EQ(CropImage(notABlock, 2.0, 2.0, 0.0, fraction, out), VEXO::ERR_UNSUPPORTED) << fraction;
    }
    EXPECT_EQ(CropImage(notABlock, 2.0, 2.0, 0.0, 0.0, out), VEXO::ERR_ILLEGAL_MODE);
}

TEST(PixelTransform, CropRefusals) {
    const CResourceValue source = PositionBlock(640, 480);
    CResourceValue out = Empty();
    EXPECT_EQ(CropImage(source, 1.0, 1.0, 0, 0, out), RES_CROP_NOTHING_TO_DO);
    EXPECT_EQ(CropImage(source, 0.5, 2.0, 0, 0, out), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(CropImage(source, 2.0, std::nan(""), 0, 0, out), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(CropImage(source, 2.0, 2.0, 161, 0, out), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(CropImage(source, 2.0, 2.0, -161, 0, out), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(CropImage(source, 2.0, 2.0, 0, 121, out), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(CropImage(source, 2.0, 2.0, std::numeric_limits<int>::max(), 0, out), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(CropImage(source, 1000.0, 1.0, 0, 0, out), VEXO::ERR_BAD_DATA);  // an empty window
    EXPECT_EQ(CropImage(source, std::numeric_limits<double>::infinity(), 2.0, 0, 0, out), VEXO::ERR_BAD_DATA);

    // A record claiming more rows than the block holds.
    const std::vector<char> bytes =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(4, 4, 2), [](int, int) { return 0; });
    const CResourceValue shortBlock(bytes.data(), static_cast<unsigned>(bytes.size() - 1),
                                    CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0);
    EXPECT_EQ(CropImage(shortBlock, 2.0, 2.0, 0, 0, out), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(out.GetSize(), 0u);
}

TEST(PixelTransform, CropCarriesTheRecord) {
    const CResourceValue source = MakeBlock(
        LetterboxedRecord(8, 6, 1), [](int x, int) { return x; }, 105);
    CResourceValue out = Empty();
    ASSERT_EQ(CropImage(source, 2.0, 2.0, 0, 0, out), VEXO::RES_OK);
    ExpectCarriedFields(InfoOf(out));
    EXPECT_EQ(out.GetRevision(), 105u);
    EXPECT_EQ(PixelsOf(out), Pixels({2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5}));
}

TEST(PixelTransform, RescaleDownIntoALetterbox) {
    GEOMETRIC_INFO_T record = VEXO::MakeGeometricInfo(100, 50, 2);
    record.minMeasRadius = 3;
    const CResourceValue source = MakeBlock(record, [](int x, int y) { return 1000 + x + 100 * y; });
    CResourceValue out = Empty();
    double scale = 0;
    std::int32_t offsetX = -1;
    std::int32_t offsetY = -1;
    ASSERT_EQ(RescaleImage(source, 50, 50, out, &scale, &offsetX, &offsetY, COLOR_SPACE_YCBCR601),
              VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_EQ(offsetX, 0);
    EXPECT_EQ(offsetY, 12);
    const GEOMETRIC_INFO_T info = InfoOf(out);
    EXPECT_EQ(info.imageWidth, 50);
    EXPECT_EQ(info.imageHeight, 50);
    EXPECT_EQ(info.firstValidY, 12);
    EXPECT_EQ(info.lastValidY, 36);
    EXPECT_EQ(info.firstValidX, 0);
    EXPECT_EQ(info.lastValidX, 49);
    EXPECT_EQ(info.minMeasRadius, 1);
    EXPECT_EQ(out.GetSize(), 50u * 50u * 2u + 32u);
    for (int x = 0; x < 50; ++x) {
        EXPECT_EQ(PixelAt(out, x, 11), 0x8000u);  // 12 top rows of blank
        EXPECT_EQ(PixelAt(out, x, 37), 0x8000u);  // 13 bottom rows
        EXPECT_EQ(PixelAt(out, x, 49), 0x8000u);
        EXPECT_EQ(PixelAt(out, x, 12), 1000u + 2u * static_cast<unsigned>(x));
        EXPECT_EQ(PixelAt(out, x, 36), 1000u + 2u * static_cast<unsigned>(x) + 4800u);
    }
}

TEST(PixelTransform, RescaleToTheSameSizeLeavesTheDestination) {
    const CResourceValue source = NumberedBlock(4, 3, 2);
    CResourceValue out = Empty();
    double scale = 0;
    std::int32_t offsetX = 5;
    std::int32_t offsetY = 5;
    ASSERT_EQ(RescaleImage(source, 4, 3, out, &scale, &offsetX, &offsetY, COLOR_SPACE_YCBCR601),
              VEXO::RES_OK);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(offsetX, 0);
    EXPECT_EQ(offsetY, 0);
    EXPECT_EQ(out.GetSize(), 0u);
}

TEST(PixelTransform, UpscaleInterpolatesSixteenAndEightBitPixels) {
    // 0 1280 / 2560 3840: the output is exactly 10 fx + 20 fy at positions 0, 32, 64, 96 (1/128 pixel).
    for (const std::uint16_t pixelSize : {2, 1}) {
        const std::uint32_t unit = pixelSize == 2 ? 1280 : 5;
        const CResourceValue source = MakeBlock(VEXO::MakeGeometricInfo(2, 2, pixelSize),
                                                [unit](int x, int y) { return unit * (x + 2 * y); });
        CResourceValue out = Empty();
        ASSERT_EQ(RescaleImage(source, 4, 4, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
                  VEXO::RES_OK);
        Pixels expected;
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                expected.push_back(unit * static_cast<std::uint32_t>(32 * i + 64 * j) / 128);
            }
        }
        EXPECT_EQ(PixelsOf(out), expected) << "pixel size " << pixelSize;
    }
}

TEST(PixelTransform, UpscaleOfASinglePixelIsFlat) {
    const CResourceValue source = MakeBlock(VEXO::MakeGeometricInfo(1, 1, 2), [](int, int) { return 4321; });
    CResourceValue out = Empty();
    ASSERT_EQ(RescaleImage(source, 3, 2, out, nullptr, nullptr, nullptr, COLOR_SPACE_RGB), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(out), Pixels(6, 4321));

    // The measurement radius grows with the image but stays within its 16 bits.
    GEOMETRIC_INFO_T record = VEXO::MakeGeometricInfo(1, 1, 2);
    record.minMeasRadius = 60000;
    CResourceValue larger = Empty();
    ASSERT_EQ(RescaleImage(MakeBlock(record, [](int, int) { return 1; }), 2, 2, larger, nullptr, nullptr,
                           nullptr, COLOR_SPACE_RGB),
              VEXO::RES_OK);
    EXPECT_EQ(InfoOf(larger).minMeasRadius, 0xFFFF);
}

TEST(PixelTransform, UpscaleOfColourPixelsLetterboxes) {
    // 2 x 1 to 4 x 4: r = 2, content 4 x 2, one blank row above and below.
    const CResourceValue source = MakeBlock(VEXO::MakeGeometricInfo(2, 1, 3),
                                            [](int x, int) { return x == 0 ? 0x102030u : 0x405060u; });
    CResourceValue out = Empty();
    std::int32_t offsetY = 0;
    ASSERT_EQ(RescaleImage(source, 4, 4, out, nullptr, nullptr, &offsetY, COLOR_SPACE_YCBCR601),
              VEXO::RES_OK);
    EXPECT_EQ(offsetY, 1);
    const std::uint32_t blank = 0x808000;  // Y 0, Cb 128, Cr 128
    EXPECT_EQ(PixelsOf(out), Pixels({blank, blank, blank, blank, 0x102030, 0x102030, 0x405060, 0x405060,
                                     0x102030, 0x102030, 0x405060, 0x405060, blank, blank, blank, blank}));
}

TEST(PixelTransform, FourBytePixelsRescaleWithTheirBlank) {
    const CResourceValue source = MakeBlock(VEXO::MakeGeometricInfo(4, 2, 4),
                                            [](int x, int y) { return 0x01010101u * (x + 4 * y + 1); });
    CResourceValue out = Empty();
    ASSERT_EQ(RescaleImage(source, 2, 2, out, nullptr, nullptr, nullptr, COLOR_SPACE_RGBA), VEXO::RES_OK);
    EXPECT_EQ(PixelsOf(out), Pixels({0x01010101, 0x03030303, 0, 0}));  // r 0.5: one content row, one blank

    // YCbCr has no 4-byte blank pixel: refused, destination unchanged.
    std::vector<char> storage(64, 0x5A);
    CResourceValue inPlace(storage.data(), 64, CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE, 0);
    EXPECT_EQ(RescaleImage(source, 2, 2, inPlace, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
              VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(std::vector<char>(storage.begin(), storage.end()), std::vector<char>(64, 0x5A));
}

TEST(PixelTransform, RescaleRefusesBadBlocksAndSizes) {
    CResourceValue out = Empty();
    const CResourceValue source = NumberedBlock(4, 3, 2);
    for (const auto& [width, height] : {std::pair{0u, 3u}, std::pair{4u, 0u}, std::pair{70000u, 3u}}) {
        EXPECT_EQ(RescaleImage(source, width, height, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
                  VEXO::ERR_BAD_PARAMETER)
            << width << "x" << height;
    }
    // Larger than a value can hold.
    const CResourceValue wide = NumberedBlock(1, 1, 4);
    EXPECT_EQ(RescaleImage(wide, 65535, 65535, out, nullptr, nullptr, nullptr, COLOR_SPACE_RGBA),
              VEXO::ERR_BAD_PARAMETER);

    const std::vector<char> bytes =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(4, 3, 2), [](int, int) { return 0; });
    const CResourceValue shortBlock(bytes.data(), static_cast<unsigned>(bytes.size() - 1),
                                    CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0);
    EXPECT_EQ(RescaleImage(shortBlock, 2, 2, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
              VEXO::ERR_BAD_DATA);
    const CResourceValue emptyImage = NumberedBlock(0, 3, 2);
    EXPECT_EQ(RescaleImage(emptyImage, 2, 2, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
              VEXO::ERR_BAD_DATA);
    const CResourceValue oddPixels = NumberedBlock(2, 2, 0);
    EXPECT_EQ(RescaleImage(oddPixels, 4, 4, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
              VEXO::ERR_UNSUPPORTED_TYPE);
    EXPECT_EQ(RescaleImage(CResourceValue(1.5), 4, 4, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
              VEXO::ERR_ILLEGAL_MODE);
    EXPECT_EQ(out.GetSize(), 0u);
}

// A 4 x 4 byte picture numbered x + 4y, rescaled raw into a target the test watches.
class RawRescale : public ::testing::Test {
protected:
    const std::vector<char> block =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(4, 4, 1), [](int x, int y) { return x + 4 * y; });
    const GEOMETRIC_INFO_T sourceInfo = [this] {
        GEOMETRIC_INFO_T info{};
        std::memcpy(&info, block.data(), sizeof(info));
        return info;
    }();
    const char* pixels = block.data() + 32;
    std::vector<char> buffer = std::vector<char>(64, 0x77);
    char* target = buffer.data();
    GEOMETRIC_INFO_T outInfo = VEXO::MakeGeometricInfo(2, 2, 1);
};

TEST_F(RawRescale, TheWrongDirectionWritesNothing) {
    struct Case {
        bool down;
        std::uint16_t width, height;
        VEXO::RESULT result;
    };
    const Case cases[] = {
        {true, 8, 8, VEXO::ERR_UNSUPPORTED},  {true, 4, 8, VEXO::RES_OK},  {true, 4, 4, VEXO::RES_OK},
        {false, 2, 2, VEXO::ERR_UNSUPPORTED}, {false, 4, 2, VEXO::RES_OK},
    };
    for (const Case& c : cases) {
        GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(c.width, c.height, 1);
        const GEOMETRIC_INFO_T before = info;
        const VEXO::RESULT result =
            c.down ? DownscaleImage(pixels, sourceInfo, &target, buffer.size(), info, COLOR_SPACE_RGB)
                   : UpscaleImage(pixels, sourceInfo, &target, buffer.size(), info, COLOR_SPACE_RGB);
        EXPECT_EQ(result, c.result) << c.down << " " << c.width << "x" << c.height;
        EXPECT_EQ(std::memcmp(&info, &before, sizeof(before)), 0);  // nothing written
        EXPECT_EQ(buffer, std::vector<char>(64, 0x77));
    }
}

TEST_F(RawRescale, TargetsTooSmallOrMissingAreRefused) {
    EXPECT_EQ(DownscaleImage(pixels, sourceInfo, &target, 3, outInfo, COLOR_SPACE_RGB),
              VEXO::ERR_BAD_PARAMETER);
    char* none = nullptr;
    EXPECT_EQ(DownscaleImage(pixels, sourceInfo, &none, 4, outInfo, COLOR_SPACE_RGB),
              VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(DownscaleImage(pixels, sourceInfo, nullptr, 0, outInfo, COLOR_SPACE_RGB),
              VEXO::ERR_BAD_PARAMETER);
}

// Size 0: the pixel area is allocated for the caller.
TEST_F(RawRescale, SizeZeroAllocatesTheTargetForTheCaller) {
    char* none = nullptr;
    ASSERT_EQ(DownscaleImage(pixels, sourceInfo, &none, 0, outInfo, COLOR_SPACE_RGB), VEXO::RES_OK);
    const std::unique_ptr<char[]> allocated(none);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(none[1], 2);
    EXPECT_EQ(none[2], 8);
    EXPECT_EQ(none[3], 10);
    EXPECT_EQ(outInfo.lastValidX, 1);
}

TEST_F(RawRescale, AnUnusualPixelSizeIsUnsupported) {
    GEOMETRIC_INFO_T unusual = sourceInfo;
    unusual.pixelSize = 5;
    EXPECT_EQ(DownscaleImage(pixels, unusual, &target, buffer.size(), outInfo, COLOR_SPACE_RGB),
              VEXO::ERR_UNSUPPORTED_TYPE);
}

}  // namespace
