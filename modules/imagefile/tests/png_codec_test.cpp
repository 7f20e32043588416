// The PNG pixel codec: stream layout, block operations, the bounded output with its stored fallback, and
// streams whose header does not describe the block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>

#include "codec_test_support.h"
#include "png_test_fixture.h"

namespace {

using namespace codec_test;
using VEXO::CPNGcompress;

TEST(PngCodec, BlocksOfEveryPixelSizeReadBackExactly) {
    struct Case {
        std::uint16_t pixelSize;
        int colorType;
    };
    for (const Case c : {Case{1, PNG_COLOR_TYPE_GRAY}, Case{2, PNG_COLOR_TYPE_GRAY},
                         Case{3, PNG_COLOR_TYPE_RGB}, Case{4, PNG_COLOR_TYPE_RGB_ALPHA}}) {
        SCOPED_TRACE(c.pixelSize);
        const Bytes block = Block(37, 11, c.pixelSize);
        CPNGcompress codec;
        const Compressed compressed = CompressBlock(codec, block);
        ASSERT_EQ(compressed.result, VEXO::RES_OK);
        EXPECT_EQ(codec.GetColorType(), c.colorType);
        EXPECT_EQ(std::memcmp(compressed.bytes.data(), block.data(), 32), 0);
        EXPECT_LT(compressed.bytes.size(), block.size());
        const Compressed expanded = DecompressBlock(codec, compressed.bytes);
        ASSERT_EQ(expanded.result, VEXO::RES_OK);
        EXPECT_EQ(expanded.bytes, block);
    }
}

TEST(PngCodec, SixteenBitSamplesKeepTheBlocksByteOrderInTheStream) {
    Bytes block = Block(1, 1, 2);
    block[32] = 0x34;  // 0x1234, low byte first
    block[33] = 0x12;
    CPNGcompress codec;
    const Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    const Bytes stream(compressed.bytes.begin() + 32, compressed.bytes.end());
    // One pixel: whatever the filter, the row holds the sample bytes as they are in the stream.
    const Bytes row = png_test::InflatedIdat(stream, 3);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1], 0x34);
    EXPECT_EQ(row[2], 0x12);
}

TEST(PngCodec, LengthOffByOneIsRefusedWithoutAllocating) {
    const Bytes block = Block(4, 4, 2);
    CPNGcompress codec;
    VEXO::CImageBuffer buffer;
    for (const unsigned length :
         {static_cast<unsigned>(block.size() - 1), static_cast<unsigned>(block.size() + 1)}) {
        unsigned char* output = nullptr;
        unsigned inOut = length;
        EXPECT_EQ(codec.CompressPixels(&output, &inOut, block.data(), 4, 4, buffer, false), 3u);
        EXPECT_EQ(output, nullptr);
    }
}

TEST(PngCodec, BigEndianRecordGivesTheSwappedSizeAndStaysBigEndian) {
    Bytes block = Block(5, 3, 2);
    CPNGcompress codec;
    Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, compressed.bytes.data(), sizeof info);
    VEXO::SwapGeometricInfo(info);
    std::memcpy(compressed.bytes.data(), &info, sizeof info);

    unsigned length = 0;
    const Compressed expanded = DecompressBlock(codec, compressed.bytes, &length);
    ASSERT_EQ(expanded.result, VEXO::RES_OK);
    EXPECT_EQ(length, 5u * 3u * 2u + 32u);
    EXPECT_EQ(std::memcmp(expanded.bytes.data(), &info, sizeof info), 0);
    EXPECT_TRUE(std::equal(block.begin() + 32, block.end(), expanded.bytes.begin() + 32));
}

TEST(PngCodec, OutputNeverPassesItsCapacity) {
    const Bytes block = Noise(64, 64, 1);
    CPNGcompress codec;
    Bytes output(block.size() + 64, 0xEE);
    unsigned capacity = 100;
    EXPECT_EQ(codec.Compress(block.data() + 32, 64, 64, 8, output.data(), &capacity),
              CPNGcompress::kStreamTooLong);
    EXPECT_TRUE(std::all_of(output.begin() + 100, output.end(), [](unsigned char b) { return b == 0xEE; }));
}

TEST(PngCodec, IncompressibleBlocksAreStoredAndReadBack) {
    // Noise, and blocks so small that the PNG chunks alone outgrow the pixels.
    for (const Bytes& block : {Noise(200, 150, 2), Noise(3, 2, 3), Block(1, 1, 1)}) {
        CPNGcompress codec;
        const Compressed compressed = CompressBlock(codec, block);
        ASSERT_EQ(compressed.result, VEXO::RES_OK);
        EXPECT_GE(compressed.bytes.size(), block.size());
        const Compressed expanded = DecompressBlock(codec, compressed.bytes);
        ASSERT_EQ(expanded.result, VEXO::RES_OK);
        EXPECT_EQ(expanded.bytes, block);
    }
}

TEST(PngCodec, StreamsThatDoNotDescribeTheBlockAreRefused) {
    const Bytes grey8(6 * 4, 9);
    const Bytes rgb16(6 * 4 * 6, 9);
    struct Case {
        const char* name;
        Geometry block;
        Bytes stream;
        VEXO::RESULT expected;
    };
    const Case cases[] = {
        {"wider", {5, 4, 1}, png_test::MakePng(6, 4, 8, PNG_COLOR_TYPE_GRAY, grey8), VEXO::ERR_BAD_DATA},
        {"higher", {6, 3, 1}, png_test::MakePng(6, 4, 8, PNG_COLOR_TYPE_GRAY, grey8), VEXO::ERR_BAD_DATA},
        {"8-bit into 16",
         {6, 4, 2},
         png_test::MakePng(6, 4, 8, PNG_COLOR_TYPE_GRAY, grey8),
         VEXO::ERR_BAD_DATA},
        {"16-bit RGB into 8",
         {6, 4, 3},
         png_test::MakePng(6, 4, 16, PNG_COLOR_TYPE_RGB, rgb16),
         VEXO::ERR_UNSUPPORTED_TYPE},
        {"palette",
         {6, 4, 1},
         png_test::MakePng(6, 4, 8, PNG_COLOR_TYPE_PALETTE, grey8),
         VEXO::ERR_UNSUPPORTED_TYPE},
        {"not a PNG", {6, 4, 1}, Bytes(40, 'x'), VEXO::ERR_BAD_DATA},
        {"header only",
         {6, 4, 1},
         png_test::Header(6, 4, 8, PNG_COLOR_TYPE_GRAY),
         CPNGcompress::kLibraryError},
        {"more pixels than the stream can hold",
         {65535, 65535, 1},
         png_test::Header(65535, 65535, 8, PNG_COLOR_TYPE_GRAY),
         VEXO::ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes compressed = WithRecord(c.block, c.stream);
        CPNGcompress codec;
        const Compressed expanded = DecompressBlock(codec, compressed);
        EXPECT_EQ(expanded.result, c.expected);
        EXPECT_TRUE(expanded.bytes.empty());
    }
}

TEST(PngCodec, TruncatedAndCorruptStreamsFailCleanly) {
    const Bytes block = Block(40, 30, 2);
    CPNGcompress codec;
    const Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    // Cut anywhere: a failure, or (when only the trailing chunk is lost) every pixel right.
    for (std::size_t cut = 33; cut < compressed.bytes.size(); ++cut) {
        const Bytes truncated(compressed.bytes.begin(),
                              compressed.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        const Compressed expanded = DecompressBlock(codec, truncated);
        if (expanded.result == VEXO::RES_OK) {
            EXPECT_EQ(expanded.bytes, block) << cut;
            EXPECT_GT(cut, compressed.bytes.size() - 20) << cut;
        }
    }
    Bytes corrupt = compressed.bytes;
    corrupt[corrupt.size() / 2] ^= 0x5A;
    EXPECT_EQ(DecompressBlock(codec, corrupt).result, CPNGcompress::kLibraryError);
    EXPECT_EQ(DecompressBlock(codec, Bytes(20, 0)).result, VEXO::ERR_BAD_DATA);  // shorter than the record
}

}  // namespace
