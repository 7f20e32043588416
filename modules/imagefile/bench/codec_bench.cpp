// Pixel codecs on a 640 x 480 16-bit thermal block: JPEG-LS decoding and encoding through the codec side by
// side with CharLS called directly on the same stream and samples ("ratio_vs_charls"), and the PNG round trip
// of the same block for reference.

#include <benchmark/benchmark.h>

#include <charls/charls.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>

#include "side_by_side.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t kWidth = 640;
constexpr std::uint16_t kHeight = 480;
constexpr std::size_t kPixelBytes = std::size_t{kWidth} * kHeight * 2;

// A scene of warm blobs on a gradient with sensor noise, as 16-bit samples behind the block record.
Bytes ThermalBlock() {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    Bytes block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(block.data(), &info, sizeof info);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const double dx = static_cast<double>(x) - 320.0;
            const double dy = static_cast<double>(y) - 240.0;
            const double blob = (dx * dx + dy * dy) < 90.0 * 90.0 ? 1800.0 : 0.0;
            const auto value = static_cast<std::uint16_t>(7000.0 + x * 2.0 + y + blob + noise(random));
            std::memcpy(&block[32 + (std::size_t{y} * kWidth + x) * 2], &value, 2);
        }
    }
    return block;
}

Bytes Compress(VEXO::CPixelCompress& codec, const Bytes& block) {
    VEXO::CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(block.size());
    const VEXO::RESULT result =
        codec.CompressPixels(&output, &length, block.data(), kWidth, kHeight, buffer, false);
    const std::unique_ptr<unsigned char[]> owned(output);
    return result == VEXO::RES_OK && owned ? Bytes(output, output + length) : Bytes();
}

// Expands a block; true when it gave the whole picture.
bool Decompress(VEXO::CPixelCompress& codec, const Bytes& compressed) {
    VEXO::CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(compressed.size());
    const VEXO::RESULT result = codec.DecompressPixels(&output, &length, compressed.data(), buffer);
    const std::unique_ptr<unsigned char[]> owned(output);
    benchmark::DoNotOptimize(output);
    return result == VEXO::RES_OK && owned && length == kPixelBytes + 32;
}

const Bytes& JpegLsBlock() {
    static const Bytes compressed = [] {
        VEXO::CJPEGLScompress codec;
        return Compress(codec, ThermalBlock());
    }();
    return compressed;
}

// The stream behind the 32-byte record, decoded by CharLS called directly.
bool DecodeWithCharLS(const Bytes& compressed, Bytes& pixels) {
    try {
        charls::jpegls_decoder decoder(compressed.data() + 32, compressed.size() - 32, true);
        decoder.decode(pixels.data(), pixels.size());
    } catch (const charls::jpegls_error&) {
        return false;
    }
    benchmark::DoNotOptimize(pixels.data());
    return true;
}

// Both in turn, so that the ratio sees the same machine state; goal: ratio at most 1.1.
void JpegLsDecode(benchmark::State& state) {
    const Bytes& compressed = JpegLsBlock();
    Bytes pixels(kPixelBytes);
    VEXO::CJPEGLScompress codec;
    tkv::bench::RunSideBySide(
        state, "ratio_vs_charls", 1, [&] { return Decompress(codec, compressed); },
        [&] { return DecodeWithCharLS(compressed, pixels); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPixelBytes);
}
BENCHMARK(JpegLsDecode)->Unit(benchmark::kMillisecond)->UseManualTime();

// The codec's lossless encoding against CharLS encoding the same samples directly.
void JpegLsEncode(benchmark::State& state) {
    const Bytes block = ThermalBlock();
    const Bytes samples(block.begin() + 32, block.end());
    const charls::frame_info frame{kWidth, kHeight, 16, 1};
    tkv::bench::RunSideBySide(
        state, "ratio_vs_charls", 1,
        [&] {
            VEXO::CJPEGLScompress codec;
            return !Compress(codec, block).empty();
        },
        [&] {
            try {
                const Bytes stream = charls::jpegls_encoder::encode(samples, frame);
                return !stream.empty();
            } catch (const charls::jpegls_error&) {
                return false;
            }
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPixelBytes);
}
BENCHMARK(JpegLsEncode)->Unit(benchmark::kMillisecond)->UseManualTime();

// No baseline in this binary: the absolute time of a PNG encode and decode.
void PngRoundTrip(benchmark::State& state) {
    const Bytes block = ThermalBlock();
    for (auto _ : state) {
        VEXO::CPNGcompress codec;
        const Bytes compressed = Compress(codec, block);
        if (compressed.empty() || !Decompress(codec, compressed)) {
            state.SkipWithError("the round trip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPixelBytes);
}
BENCHMARK(PngRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
