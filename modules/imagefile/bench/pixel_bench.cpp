// Per-pixel hot paths side by side with a memcpy in the same loop ("ratio_to_memcpy"): YCbCr to RGB rows,
// flips, quarter turns, crops and rescaling of 640 x 480 images. The memcpy writes as many bytes as the
// transform does (the destination's), from a source of that size.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <imagefile/color_space.h>
#include <imagefile/geometric_info.h>
#include <imagefile/pixel_transform.h>
#include <vexo/resource_value.h>

#include "side_by_side.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A memcpy of `bytes` between buffers of its own, the baseline of every transform.
class Copy {
public:
    explicit Copy(std::size_t bytes) : from_(bytes, 1), to_(bytes) {}
    bool operator()() {
        std::memcpy(to_.data(), from_.data(), from_.size());
        benchmark::DoNotOptimize(to_.data());
        benchmark::ClobberMemory();
        return true;
    }

private:
    std::vector<char> from_;
    std::vector<char> to_;
};

void BM_YcbcrToRgbRow(benchmark::State& state) {
    std::vector<YCBCR_T> source(kWidth * kHeight);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 3),
                     static_cast<std::uint8_t>(i >> 7)};
    }
    std::vector<RGB_T> out(source.size());
    Copy copy(out.size() * sizeof(RGB_T));
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            ConvertYCBCRtoRGBRow(source.data(), out.data(), source.size(), COLOR_SPACE_YCBCR601);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
            return true;
        },
        copy);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_YcbcrToRgbRow)->UseManualTime();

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
    Copy copy(static_cast<std::size_t>(outWidth) * outHeight * 2 + 32);
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            const bool ok = transform(source, destination) == VEXO::RES_OK;
            benchmark::ClobberMemory();
            return ok;
        },
        copy);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (kWidth * kHeight * 2 + 32));
}

void BM_FlipIr(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    RunTransform(state, kWidth, kHeight,
                 [type](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
                     return FlipImage(source, type, out);
                 });
}
BENCHMARK(BM_FlipIr)->Arg(1)->Arg(2)->Arg(3)->UseManualTime();

void BM_RotateIr(benchmark::State& state) {
    RunTransform(state, kHeight, kWidth, [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
        return RotateImage(source, 90.0, out);
    });
}
BENCHMARK(BM_RotateIr)->UseManualTime();

void BM_CropIrHalf(benchmark::State& state) {
    RunTransform(state, kWidth / 2, kHeight / 2,
                 [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
                     return CropImage(source, 2.0, 0, 0, out);
                 });
}
BENCHMARK(BM_CropIrHalf)->UseManualTime();

void BM_RescaleIrDown(benchmark::State& state) {
    RunTransform(state, 320, 240, [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
        return RescaleImage(source, 320, 240, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601);
    });
}
BENCHMARK(BM_RescaleIrDown)->UseManualTime();

void BM_RescaleIrUpBilinear(benchmark::State& state) {
    RunTransform(state, 1280, 960, [](const VEXO::CResourceValue& source, VEXO::CResourceValue& out) {
        return RescaleImage(source, 1280, 960, out, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601);
    });
}
BENCHMARK(BM_RescaleIrUpBilinear)->UseManualTime();

}  // namespace
