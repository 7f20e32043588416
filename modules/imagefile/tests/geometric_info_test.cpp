#include <imagefile/geometric_info.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// A record with a distinct value in every field, so a swap that misses or moves a field shows.
GEOMETRIC_INFO_T DistinctRecord() {
    GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(4, 3, 2);
    info.upperLeftX = 0x0102;
    info.upperLeftY = 0x0304;
    info.detectorDeep = 2;
    info.detectorID = 0x0506;
    info.upSampling = 0x0708;
    info.frameCtr = 0x090A;
    info.minMeasRadius = 3;
    info.stripeFields = 0x11;
    info.fraction = 0x22;
    info.frameCtr_MSB = 0x0B0C;
    return info;
}

TEST(GeometricInfo, FreshRecordCoversTheWholeImage) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(160, 120, 2);
    EXPECT_EQ(info.pixelSize, 2);
    EXPECT_EQ(info.imageWidth, 160);
    EXPECT_EQ(info.imageHeight, 120);
    EXPECT_EQ(info.firstValidX, 0);
    EXPECT_EQ(info.lastValidX, 159);
    EXPECT_EQ(info.firstValidY, 0);
    EXPECT_EQ(info.lastValidY, 119);
    EXPECT_EQ(info.detectorDeep, 0);
    EXPECT_EQ(info.minMeasRadius, 0);
}

TEST(GeometricInfo, BlockSizeIsExact) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(4, 3, 2);
    EXPECT_EQ(VEXO::PixelBlockBytes(info), 56u);
    EXPECT_EQ(VEXO::CheckPixelBlock(info, 56), VEXO::RES_OK);
    EXPECT_EQ(VEXO::CheckPixelBlock(info, 55), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(VEXO::CheckPixelBlock(info, 57), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(VEXO::CheckPixelBlockAtLeast(info, 57), VEXO::RES_OK);
    EXPECT_EQ(VEXO::CheckPixelBlockAtLeast(info, 55), VEXO::ERR_BAD_DATA);

    // The largest record a file can claim does not wrap in 32 bits.
    const GEOMETRIC_INFO_T huge = VEXO::MakeGeometricInfo(0xFFFF, 0xFFFF, 0xFFFF);
    EXPECT_EQ(VEXO::PixelBlockBytes(huge), 0xFFFFull * 0xFFFF * 0xFFFF + 32);
    EXPECT_EQ(VEXO::CheckPixelBlock(huge, 32), VEXO::ERR_BAD_DATA);

    // Pixels without bytes would fit any block while every pixel loop walks all of them.
    const GEOMETRIC_INFO_T empty = VEXO::MakeGeometricInfo(0xFFFF, 0xFFFF, 0);
    EXPECT_EQ(VEXO::CheckPixelBlock(empty, 32), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(VEXO::CheckPixelBlockAtLeast(empty, 32), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(VEXO::CheckPixelBlock(VEXO::MakeGeometricInfo(0, 0, 0), 32), VEXO::RES_OK);
}

TEST(GeometricInfo, ForeignByteOrderIsRecognisedAndSwapped) {
    // First byte 0, second byte 2: a big-endian record of pixel size 2.
    std::array<unsigned char, 32> stored{};
    stored[1] = 2;
    stored[3] = 4;  // width 4
    stored[5] = 3;  // height 3
    stored[28] = 0x11;
    stored[29] = 0x22;
    stored[30] = 0x0B;
    stored[31] = 0x0C;
    EXPECT_TRUE(VEXO::IsForeignByteOrder(stored.data()));

    GEOMETRIC_INFO_T info{};
    bool swapped = false;
    ASSERT_EQ(VEXO::ReadGeometricInfo(stored.data(), stored.size(), info, &swapped), VEXO::RES_OK);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(info.pixelSize, 2);
    EXPECT_EQ(info.imageWidth, 4);
    EXPECT_EQ(info.imageHeight, 3);
    EXPECT_EQ(info.stripeFields, 0x11);  // the 8-bit fields stay
    EXPECT_EQ(info.fraction, 0x22);
    EXPECT_EQ(info.frameCtr_MSB, 0x0B0C);

    const GEOMETRIC_INFO_T host = DistinctRecord();
    EXPECT_FALSE(VEXO::IsForeignByteOrder(&host));
    ASSERT_EQ(VEXO::ReadGeometricInfo(&host, sizeof(host), info, &swapped), VEXO::RES_OK);
    EXPECT_FALSE(swapped);
    EXPECT_EQ(std::memcmp(&info, &host, sizeof(info)), 0);

    EXPECT_EQ(VEXO::ReadGeometricInfo(stored.data(), 31, info), VEXO::ERR_BAD_DATA);
}

TEST(GeometricInfo, SwapReversesEverySixteenBitFieldOnly) {
    const GEOMETRIC_INFO_T original = DistinctRecord();
    GEOMETRIC_INFO_T swapped = original;
    VEXO::SwapGeometricInfo(swapped);
    EXPECT_EQ(swapped.pixelSize, 0x0200);
    EXPECT_EQ(swapped.upperLeftX, 0x0201);
    EXPECT_EQ(swapped.detectorID, 0x0605);
    EXPECT_EQ(swapped.frameCtr_MSB, 0x0C0B);
    EXPECT_EQ(swapped.stripeFields, 0x11);
    EXPECT_EQ(swapped.fraction, 0x22);
    VEXO::SwapGeometricInfo(swapped);
    EXPECT_EQ(std::memcmp(&swapped, &original, sizeof(original)), 0);
}

std::vector<unsigned char> BigEndianBlock(std::uint16_t pixelSize, const std::vector<std::uint32_t>& samples,
                                          std::uint16_t width, std::uint16_t height) {
    GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, pixelSize);
    VEXO::SwapGeometricInfo(info);
    std::vector<unsigned char> block(sizeof(info));
    std::memcpy(block.data(), &info, sizeof(info));
    for (const std::uint32_t sample : samples) {
        for (int byte = pixelSize - 1; byte >= 0; --byte) {
            block.push_back(static_cast<unsigned char>(sample >> (8 * byte)));
        }
    }
    return block;
}

TEST(GeometricInfo, BlocksComeToHostOrder) {
    // 16-bit IR pixels are swapped with the record.
    std::vector<unsigned char> ir = BigEndianBlock(2, {0x1234, 0xABCD}, 2, 1);
    bool swapped = false;
    ASSERT_EQ(VEXO::PixelBlockToHostOrder(ir.data(), ir.size(), VEXO::PixelSwap::bySize, &swapped),
              VEXO::RES_OK);
    EXPECT_TRUE(swapped);
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, ir.data(), sizeof(info));
    EXPECT_EQ(info.pixelSize, 2);
    std::uint16_t pixels[2];
    std::memcpy(pixels, ir.data() + 32, sizeof(pixels));
    EXPECT_EQ(pixels[0], 0x1234);
    EXPECT_EQ(pixels[1], 0xABCD);

    // A second call finds host order and changes nothing.
    const std::vector<unsigned char> before = ir;
    ASSERT_EQ(VEXO::PixelBlockToHostOrder(ir.data(), ir.size(), VEXO::PixelSwap::bySize, &swapped),
              VEXO::RES_OK);
    EXPECT_FALSE(swapped);
    EXPECT_EQ(ir, before);

    // Float maps swap 32-bit values; by size they stay.
    std::vector<unsigned char> map = BigEndianBlock(4, {0x01020304}, 1, 1);
    std::vector<unsigned char> visual = map;
    ASSERT_EQ(VEXO::PixelBlockToHostOrder(map.data(), map.size(), VEXO::PixelSwap::float32), VEXO::RES_OK);
    std::uint32_t value = 0;
    std::memcpy(&value, map.data() + 32, sizeof(value));
    EXPECT_EQ(value, 0x01020304u);
    ASSERT_EQ(VEXO::PixelBlockToHostOrder(visual.data(), visual.size(), VEXO::PixelSwap::bySize),
              VEXO::RES_OK);
    EXPECT_EQ(visual[32], 0x01);
}

TEST(GeometricInfo, BlockOfTheWrongSizeIsRefusedUnchanged) {
    for (const int delta : {-1, 1}) {
        std::vector<unsigned char> block = BigEndianBlock(2, {1, 2, 3, 4, 5, 6}, 3, 2);
        block.resize(static_cast<std::size_t>(static_cast<int>(block.size()) + delta));
        const std::vector<unsigned char> before = block;
        EXPECT_EQ(VEXO::PixelBlockToHostOrder(block.data(), block.size(), VEXO::PixelSwap::bySize),
                  VEXO::ERR_BAD_DATA);
        EXPECT_EQ(block, before);
    }
    unsigned char tiny[8] = {};
    EXPECT_EQ(VEXO::PixelBlockToHostOrder(tiny, sizeof(tiny), VEXO::PixelSwap::bySize), VEXO::ERR_BAD_DATA);
}

TEST(GeometricInfo, BlankPixels) {
    struct Case {
        int space;
        unsigned short pixelSize;
        VEXO::RESULT result;
        std::array<unsigned char, 4> bytes;  // 0xEE: left as it was
    };
    constexpr unsigned char kOld = 0xEE;
    const Case cases[] = {
        {COLOR_SPACE_YCBCR601, 1, VEXO::RES_OK, {0x80, kOld, kOld, kOld}},
        {COLOR_SPACE_YCBCR601, 2, VEXO::RES_OK, {0x00, 0x80, kOld, kOld}},  // 0x8000 in host order
        {COLOR_SPACE_YCBCR601, 3, VEXO::RES_OK, {0x00, 0x80, 0x80, kOld}},
        {COLOR_SPACE_YCBCR601, 4, VEXO::ERR_UNSUPPORTED, {kOld, kOld, kOld, kOld}},
        {COLOR_SPACE_YCBCR_JFIF, 3, VEXO::RES_OK, {0x00, 0x80, 0x80, kOld}},
        {COLOR_SPACE_YCBCR_JFIF, 2, VEXO::RES_OK, {0x00, 0x80, kOld, kOld}},
        {COLOR_SPACE_RGB, 1, VEXO::RES_OK, {0, kOld, kOld, kOld}},
        {COLOR_SPACE_RGB, 2, VEXO::RES_OK, {0, 0, kOld, kOld}},
        {COLOR_SPACE_RGB, 3, VEXO::RES_OK, {0, 0, 0, kOld}},
        {COLOR_SPACE_RGB, 4, VEXO::ERR_UNSUPPORTED, {kOld, kOld, kOld, kOld}},
        {COLOR_SPACE_HSV, 1, VEXO::ERR_UNSUPPORTED, {kOld, kOld, kOld, kOld}},
        {COLOR_SPACE_HSV, 3, VEXO::RES_OK, {0, 0, 0, kOld}},
        {COLOR_SPACE_RGBA, 3, VEXO::ERR_UNSUPPORTED, {kOld, kOld, kOld, kOld}},
        {COLOR_SPACE_RGBA, 4, VEXO::RES_OK, {0, 0, 0, 0}},
        {COLOR_SPACE_UNDEFINED, 1, VEXO::ERR_UNSUPPORTED, {kOld, kOld, kOld, kOld}},
        {7, 3, VEXO::RES_OK, {kOld, kOld, kOld, kOld}},  // not a colour space: nothing written
        {99, 2, VEXO::RES_OK, {kOld, kOld, kOld, kOld}},
        {COLOR_SPACE_RGB, 0, VEXO::ERR_BAD_PARAMETER, {kOld, kOld, kOld, kOld}},
        {COLOR_SPACE_RGB, 5, VEXO::ERR_UNSUPPORTED_TYPE, {kOld, kOld, kOld, kOld}},
    };
    for (const Case& c : cases) {
        std::array<unsigned char, 8> pixel;
        pixel.fill(kOld);
        EXPECT_EQ(GetBlankPixel(static_cast<COLOR_SPACE_T>(c.space), pixel.data(), c.pixelSize), c.result)
            << c.space << "/" << c.pixelSize;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(pixel[i], c.bytes[i]) << c.space << "/" << c.pixelSize << " byte " << i;
        }
    }
    EXPECT_EQ(GetBlankPixel(COLOR_SPACE_RGB, nullptr, 1), VEXO::ERR_BAD_PARAMETER);

    std::uint16_t mid = 0;
    GetBlankPixel(COLOR_SPACE_YCBCR601, &mid, 2);
    EXPECT_EQ(mid, 0x8000);
}

}  // namespace
