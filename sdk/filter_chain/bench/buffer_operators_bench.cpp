// Host-buffer operators on a 640 x 480 frame against the OpenCV call that does the same work on the same
// bytes: the operators add only the checks, the header set-up and (for new results) the result buffer.

#include <benchmark/benchmark.h>

#include <cstdint>

#include <opencv2/core.hpp>

#include <filter_chain/cpu_buffer_operators.h>

#include "side_by_side.h"

namespace {

using morva::filterChain::Buffer;
using morva::filterChain::CPUBuffer;
using morva::filterChain::PixelType;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

CPUBuffer frame(PixelType pixelType, int seed) {
    CPUBuffer buffer(kWidth, kHeight, pixelType);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = buffer.getData(0, y);
        for (int x = 0; x < kWidth * buffer.getBytesPerPixel(); ++x) {
            row[x] = static_cast<std::uint8_t>(x * 31 + y * 7 + seed);
        }
    }
    return buffer;
}

cv::Mat header(const CPUBuffer& buffer) {
    return cv::Mat(kHeight, kWidth, Buffer::getOCVTypeFromBuffer(buffer.getPixelType()),
                   const_cast<std::uint8_t*>(buffer.getData()), static_cast<std::size_t>(buffer.getStride()));
}

PixelType pixelTypeOf(const benchmark::State& state) {
    return state.range(0) == 0 ? PixelType::u8c1 : PixelType::u16c1;
}

// Two frames of the benchmark's pixel type and OpenCV headers over them.
struct TwoFrames {
    explicit TwoFrames(const benchmark::State& state)
        : a(frame(pixelTypeOf(state), 0)), b(frame(pixelTypeOf(state), 1)), x(header(a)), y(header(b)) {}
    CPUBuffer a;
    CPUBuffer b;
    cv::Mat x;
    cv::Mat y;
};

// A new result: the operator allocates its buffer, as OpenCV allocates its matrix.
void BM_SumOfTwoFrames(benchmark::State& state) {
    const TwoFrames f(state);
    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            const CPUBuffer sum = f.a + f.b;
            return sum.getWidth() == kWidth;
        },
        [&] {
            cv::Mat sum;
            cv::add(f.x, f.y, sum);
            return sum.cols == kWidth;
        });
}
BENCHMARK(BM_SumOfTwoFrames)->Arg(0)->Arg(1)->UseManualTime();

// In place: nothing is allocated on either side. u16c1 products saturate in the operators' own loop, which
// the compiler vectorises for the baseline instruction set; OpenCV picks AVX2 at run time where it exists.
void BM_ProductInPlace(benchmark::State& state) {
    CPUBuffer a = frame(pixelTypeOf(state), 0);
    const CPUBuffer b = frame(pixelTypeOf(state), 1);
    cv::Mat x = header(frame(pixelTypeOf(state), 0)).clone();
    const cv::Mat y = header(b);
    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            a *= b;
            return a.getWidth() == kWidth;
        },
        [&] {
            cv::multiply(x, y, x, 1.0);
            return x.cols == kWidth;
        });
}
BENCHMARK(BM_ProductInPlace)->Arg(0)->Arg(1)->UseManualTime();

void BM_ScaleInPlace(benchmark::State& state) {
    CPUBuffer a = frame(pixelTypeOf(state), 0);
    cv::Mat x = header(frame(pixelTypeOf(state), 0)).clone();
    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            a *= 0.75;
            return a.getWidth() == kWidth;
        },
        [&] {
            x.convertTo(x, -1, 0.75);
            return x.cols == kWidth;
        });
}
BENCHMARK(BM_ScaleInPlace)->Arg(0)->Arg(1)->UseManualTime();

void BM_EqualityMask(benchmark::State& state) {
    const TwoFrames f(state);
    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv", 1,
        [&] {
            const CPUBuffer mask = f.a == f.b;
            return mask.getWidth() == kWidth;
        },
        [&] {
            cv::Mat mask;
            cv::compare(f.x, f.y, mask, cv::CMP_EQ);
            return mask.cols == kWidth;
        });
}
BENCHMARK(BM_EqualityMask)->Arg(0)->Arg(1)->UseManualTime();

}  // namespace
