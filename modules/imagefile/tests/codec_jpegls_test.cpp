// The JPEG-LS pixel codec: exact round trips, the stream layout CharLS sees, the allowed error, refusals of
// pixel sizes CharLS cannot code and of streams that do not describe the block.

#include <gtest/gtest.h>

#include <charls/charls.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec_test_support.h"

namespace {

using namespace codec_test;
using VEXO::CJPEGLScompress;

Bytes StreamOf(const Bytes& compressed) {
    return Bytes(compressed.begin() + VEXO::kGeometricInfoSize, compressed.end());
}

// A JPEG-LS stream written by CharLS directly.
Bytes EncodeDirect(const Bytes& pixels, std::uint32_t width, std::uint32_t height, std::int32_t bits,
                   std::int32_t components, charls::interleave_mode mode) {
    return charls::jpegls_encoder::encode(pixels, {width, height, bits, components}, mode);
}

TEST(JpegLsCodec, BlocksReadBackExactly) {
    for (const std::uint16_t pixelSize : {1, 2, 3}) {
        SCOPED_TRACE(pixelSize);
        const Bytes block = Block(33, 17, pixelSize);
        CJPEGLScompress codec;
        const Compressed compressed = CompressBlock(codec, block);
        ASSERT_EQ(compressed.result, VEXO::RES_OK);
        EXPECT_EQ(std::memcmp(compressed.bytes.data(), block.data(), 32), 0);
        const Compressed expanded = DecompressBlock(codec, compressed.bytes);
        ASSERT_EQ(expanded.result, VEXO::RES_OK);
        EXPECT_EQ(expanded.bytes, block);
    }
}

TEST(JpegLsCodec, ColourBlocksAreThreeInterleavedEightBitComponents) {
    const Bytes block = Block(8, 6, 3);
    CJPEGLScompress codec(0);
    const Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    const Bytes stream = StreamOf(compressed.bytes);
    charls::jpegls_decoder decoder(stream, true);
    EXPECT_EQ(decoder.frame_info().component_count, 3);
    EXPECT_EQ(decoder.frame_info().bits_per_sample, 8);
    EXPECT_EQ(decoder.interleave_mode(), charls::interleave_mode::sample);
    EXPECT_EQ(decoder.near_lossless(), 0);
    Bytes pixels(decoder.destination_size());
    decoder.decode(pixels);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), block.begin() + 32));
}

TEST(JpegLsCodec, NearValueBoundsTheError) {
    const Bytes block = Noise(40, 30, 2);
    CJPEGLScompress codec(3);
    const Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    const Compressed expanded = DecompressBlock(codec, compressed.bytes);
    ASSERT_EQ(expanded.result, VEXO::RES_OK);
    ASSERT_EQ(expanded.bytes.size(), block.size());
    for (std::size_t i = 32; i < block.size(); i += 2) {
        const int original = block[i] | block[i + 1] << 8;
        const int decoded = expanded.bytes[i] | expanded.bytes[i + 1] << 8;
        ASSERT_LE(std::abs(original - decoded), 3) << i;
    }
}

TEST(JpegLsCodec, ThirtyTwoBitPixelsAreRefusedWithAClearCode) {
    const Bytes block = Block(4, 4, 4);
    CJPEGLScompress codec;
    const Compressed compressed = CompressBlock(codec, block);
    EXPECT_EQ(compressed.result, VEXO::ERR_UNSUPPORTED_TYPE);
    EXPECT_TRUE(compressed.bytes.empty());
    // A stored block that claims 4-byte pixels is refused before anything is decoded.
    const Bytes stream = EncodeDirect(Bytes(16 * 2, 1), 4, 4, 16, 1, charls::interleave_mode::none);
    EXPECT_EQ(DecompressBlock(codec, WithRecord({4, 4, 4}, stream)).result, VEXO::ERR_UNSUPPORTED_TYPE);
    Bytes output(64);
    EXPECT_EQ(codec.Decompress(stream.data(), static_cast<unsigned>(stream.size()), 4, 4, 32, output.data()),
              VEXO::ERR_UNSUPPORTED_TYPE);
}

TEST(JpegLsCodec, IncompressibleBlocksGetALargerArea) {
    const Bytes block = Noise(64, 48, 2);
    CJPEGLScompress codec;
    const Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    EXPECT_GT(compressed.bytes.size(), block.size());
    EXPECT_EQ(DecompressBlock(codec, compressed.bytes).bytes, block);
}

TEST(JpegLsCodec, NarrowerSamplesFillWiderBlocks) {
    // Camera frames are coded with 12 or 14 bits and expand into 16-bit blocks.
    Bytes pixels(10 * 4 * 2);
    for (std::size_t i = 0; i < pixels.size(); i += 2) {
        pixels[i] = static_cast<unsigned char>(i);
        pixels[i + 1] = static_cast<unsigned char>(i % 16);
    }
    const Bytes stream = EncodeDirect(pixels, 10, 4, 12, 1, charls::interleave_mode::none);
    CJPEGLScompress codec;
    const Compressed expanded = DecompressBlock(codec, WithRecord({10, 4, 2}, stream));
    ASSERT_EQ(expanded.result, VEXO::RES_OK);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), expanded.bytes.begin() + 32));
}

TEST(JpegLsCodec, StreamsThatDoNotDescribeTheBlockAreRefused) {
    const Bytes grey16 = EncodeDirect(Bytes(6 * 4 * 2, 3), 6, 4, 16, 1, charls::interleave_mode::none);
    const Bytes planes = EncodeDirect(Bytes(6 * 4 * 3, 3), 6, 4, 8, 3, charls::interleave_mode::none);
    struct Case {
        const char* name;
        Geometry geometry;
        const Bytes& stream;
        VEXO::RESULT expected;
    };
    const Case cases[] = {
        {"wider", {7, 4, 2}, grey16, VEXO::ERR_BAD_DATA},
        {"higher", {6, 5, 2}, grey16, VEXO::ERR_BAD_DATA},
        {"16 bits into 8", {6, 4, 1}, grey16, VEXO::ERR_BAD_DATA},
        {"grey into colour", {6, 4, 3}, grey16, VEXO::ERR_BAD_DATA},
        {"colour planes", {6, 4, 3}, planes, VEXO::ERR_UNSUPPORTED_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJPEGLScompress codec;
        const Compressed expanded = DecompressBlock(codec, WithRecord(c.geometry, c.stream));
        EXPECT_EQ(expanded.result, c.expected);
        EXPECT_TRUE(expanded.bytes.empty());
    }
}

TEST(JpegLsCodec, TruncatedAndCorruptStreamsFailQuickly) {
    const Bytes block = Block(30, 20, 2);
    CJPEGLScompress codec;
    const Compressed compressed = CompressBlock(codec, block);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    for (std::size_t cut = 32; cut < compressed.bytes.size(); ++cut) {
        Bytes truncated(compressed.bytes.begin(),
                        compressed.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(DecompressBlock(codec, truncated).result, VEXO::ERR_BAD_DATA) << cut;
        // Scan data that ends early but is closed by the end marker.
        truncated.insert(truncated.end(), {0xFF, 0xD9});
        const Compressed expanded = DecompressBlock(codec, truncated);
        if (expanded.result == VEXO::RES_OK) {
            EXPECT_EQ(expanded.bytes, block) << cut;
        }
    }
    for (std::size_t at = 32; at + 2 < compressed.bytes.size(); ++at) {
        Bytes corrupt = compressed.bytes;
        corrupt[at] ^= 0xA5;
        DecompressBlock(codec, corrupt);  // any result, but no fault
    }
    EXPECT_NE(DecompressBlock(codec, WithRecord({30, 20, 2}, Bytes(100, 0xFF))).result, VEXO::RES_OK);
}

}  // namespace
