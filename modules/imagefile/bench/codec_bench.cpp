// Pixel codecs on a 640 x 480 16-bit thermal block: JPEG-LS decoding through the codec against CharLS called
// directly in the same binary (JpegLsDecodeRatio reports codec time / CharLS time as "ratio"), and the
// PNG and JPEG-LS coding of the same block for reference.

#include <benchmark/benchmark.h>

#include <charls/charls.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t kWidth = 640;
constexpr std::uint16_t kHeight = 480;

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
    codec.CompressPixels(&output, &length, block.data(), kWidth, kHeight, buffer, false);
    const std::unique_ptr<unsigned char[]> owned(output);
    return owned ? Bytes(output, output + length) : Bytes();
}

const Bytes& JpegLsBlock() {
    static const Bytes compressed = [] {
        VEXO::CJPEGLScompress codec;
        return Compress(codec, ThermalBlock());
    }();
    return compressed;
}

void DecodeThroughCodec(const Bytes& compressed) {
    VEXO::CJPEGLScompress codec;
    VEXO::CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(compressed.size());
    codec.DecompressPixels(&output, &length, compressed.data(), buffer);
    benchmark::DoNotOptimize(output);
    delete[] output;
}

void DecodeWithCharLS(const Bytes& compressed, Bytes& pixels) {
    charls::jpegls_decoder decoder(compressed.data() + 32, compressed.size() - 32, true);
    decoder.decode(pixels.data(), pixels.size());
    benchmark::DoNotOptimize(pixels.data());
}

void JpegLsDecodeCodec(benchmark::State& state) {
    const Bytes& compressed = JpegLsBlock();
    for (auto _ : state) {
        DecodeThroughCodec(compressed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(JpegLsDecodeCodec)->Unit(benchmark::kMillisecond);

void JpegLsDecodeCharLS(benchmark::State& state) {
    const Bytes& compressed = JpegLsBlock();
    Bytes pixels(std::size_t{kWidth} * kHeight * 2);
    for (auto _ : state) {
        DecodeWithCharLS(compressed, pixels);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(JpegLsDecodeCharLS)->Unit(benchmark::kMillisecond);

// Both in turn, so that the ratio sees the same machine state; goal: ratio at most 1.1.
void JpegLsDecodeRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Bytes& compressed = JpegLsBlock();
    Bytes pixels(std::size_t{kWidth} * kHeight * 2);
    Clock::duration codec{};
    Clock::duration direct{};
    for (auto _ : state) {
        const auto start = Clock::now();
        DecodeThroughCodec(compressed);
        const auto middle = Clock::now();
        DecodeWithCharLS(compressed, pixels);
        direct += Clock::now() - middle;
        codec += middle - start;
    }
    state.counters["ratio"] = static_cast<double>(codec.count()) / static_cast<double>(direct.count());
}
BENCHMARK(JpegLsDecodeRatio)->Unit(benchmark::kMillisecond);

void JpegLsEncode(benchmark::State& state) {
    const Bytes block = ThermalBlock();
    for (auto _ : state) {
        VEXO::CJPEGLScompress codec;
        benchmark::DoNotOptimize(Compress(codec, block));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(JpegLsEncode)->Unit(benchmark::kMillisecond);

void PngRoundTrip(benchmark::State& state) {
    const Bytes block = ThermalBlock();
    for (auto _ : state) {
        VEXO::CPNGcompress codec;
        const Bytes compressed = Compress(codec, block);
        VEXO::CImageBuffer buffer;
        unsigned char* output = nullptr;
        auto length = static_cast<unsigned>(compressed.size());
        codec.DecompressPixels(&output, &length, compressed.data(), buffer);
        delete[] output;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(PngRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
