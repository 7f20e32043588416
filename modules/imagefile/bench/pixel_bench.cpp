// Per-pixel hot paths against memcpy of the same bytes in the same binary: YCbCr to RGB rows, flips, quarter
// turns and rescaling of 640 x 480 images. Compare the *_Memcpy* lines with the lines of the same size.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/pixel_transform.h>
#include <vexo/resource_value.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

void CopyBytes(benchmark::State& state, std::size_t bytes) {
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void BM_MemcpyYcbcrImage(benchmark::State& state) {
    CopyBytes(state, kWidth * kHeight * 3);
}
BENCHMARK(BM_MemcpyYcbcrImage);

void BM_YcbcrToRgbRow(benchmark::State& state) {
    std::vector<YCBCR_T> source(kWidth * kHeight);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 3),
                     static_cast<std::uint8_t>(i >> 7)};
    }
    std::vector<RGB_T> out(source.size());
    for (auto _ : state) {
        ConvertYCBCRtoRGBRow(source.data(), out.data(), source.size(), COLOR_SPACE_YCBCR601);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_YcbcrToRgbRow);

void BM_MemcpyIrBlock(benchmark::State& state) {
    CopyBytes(state, kWidth * kHeight * 2 + 32);
}
BENCHMARK(BM_MemcpyIrBlock);

VEXO::CResourceValue IrBlock(int width, int height) {
    const GEOMETRIC_INFO_T info =
        VEXO::MakeGeometricInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 2);
    std::vector<char> bytes(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(bytes.data(), &info, sizeof(info));
    for (std::size_t i = 32; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    return VEXO::CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()),
                                VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, 100);
}

// The destination keeps its storage between frames, as a pixel part does: no allocation per frame.
template <typename Transform>
void RunTransform(benchmark::State& state, int outWidth, int outHeight, Transform transform) {
    const VEXO::CResourceValue source = IrBlock(kWidth, kHeight);
    VEXO::CResourceValue destination = IrBlock(outWidth, outHeight);
    for (auto _ : state) {
        if (transform(source, destination) != VEXO::RES_OK) {
            state.SkipWithError("transform failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (kWidth * kHeight * 2 + 32));
}

void BM_FlipIr(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    RunTransform(state, kWidth, kHeight,
                 [type](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
                     return FlipImage(source, type, out);
                 });
}
BENCHMARK(BM_FlipIr)->Arg(1)->Arg(2)->Arg(3);

void BM_RotateIr(benchmark::State& state) {
    RunTransform(state, kHeight, kWidth, [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
        return RotateImage(source, 90.0, out);
    });
}
BENCHMARK(BM_RotateIr);

void BM_CropIrHalf(benchmark::State& state) {
    RunTransform(state, kWidth / 2, kHeight / 2,
                 [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
                     return CropImage(source, 2.0, 0, 0, out);
                 });
}
BENCHMARK(BM_CropIrHalf);

void BM_RescaleIrDown(benchmark::State& state) {
    RunTransform(state, 320, 240, [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
        return RescaleImage(source, 320, 240, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601);
    });
}
BENCHMARK(BM_RescaleIrDown);

void BM_RescaleIrUpBilinear(benchmark::State& state) {
    RunTransform(state, 1280, 960, [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
        return RescaleImage(source, 1280, 960, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601);
    });
}
BENCHMARK(BM_RescaleIrUpBilinear);

}  // namespace
