// Host-buffer paths on a 640 x 480 frame, each against a baseline doing the same work on the same bytes:
// row copies against memcpy, sub-area views against OpenCV's region-of-interest header, and YUV 4:2:0
// unpacking against memcpy of the output and OpenCV's cvtColor from the same NV12 or I420 planes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <filter_chain/cpu_buffer.h>

#include "side_by_side.h"

namespace {

using morva::ColorSpaceType;
using morva::filterChain::Buffer;
using morva::filterChain::CPUBuffer;
using morva::filterChain::CPUBufferView;
using morva::filterChain::PixelType;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    return bytes;
}

// Equal pitches: one block copy, as a memcpy of the frame.
void BM_UploadFrame(benchmark::State& state) {
    const int stride = kWidth * 3;
    const std::vector<std::uint8_t> source = pattern(static_cast<std::size_t>(stride) * kHeight);
    CPUBuffer buffer(kWidth, kHeight, PixelType::u8c3);
    std::vector<std::uint8_t> copy(source.size());
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            return static_cast<bool>(buffer.upload(source.data(), stride, kWidth, kHeight, PixelType::u8c3));
        },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
            return true;
        });
}
BENCHMARK(BM_UploadFrame)->UseManualTime();

// Differing pitches: one copy per row, against memcpy of the same bytes.
void BM_DownloadRowsToWiderPitch(benchmark::State& state) {
    CPUBuffer buffer(kWidth, kHeight, PixelType::u16c1, Buffer::Flag::noPadding);
    const int wide = kWidth * 2 + 64;
    std::vector<std::uint8_t> target(static_cast<std::size_t>(wide) * kHeight);
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(buffer.getStride()) * kHeight);
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] { return static_cast<bool>(buffer.download(target.data(), wide, kWidth, kHeight)); },
        [&] {
            std::memcpy(copy.data(), buffer.getData(), copy.size());
            benchmark::DoNotOptimize(copy.data());
            return true;
        });
}
BENCHMARK(BM_DownloadRowsToWiderPitch)->UseManualTime();

// A sub-area is a header over the same memory, as an OpenCV region of interest.
void BM_SubareaView(benchmark::State& state) {
    const CPUBuffer buffer(kWidth, kHeight, PixelType::u8c3, Buffer::Flag::zeroFill);
    const cv::Mat matrix(kHeight, kWidth, CV_8UC3, const_cast<std::uint8_t*>(buffer.getData()),
                         static_cast<std::size_t>(buffer.getStride()));
    tkv::bench::RunSideBySide(
        state, "ratio_to_opencv_roi", 256,
        [&] {
            const CPUBufferView area = buffer.subarea(100, 50, 320, 240);
            benchmark::DoNotOptimize(area.getData());
            return area.getWidth() == 320;
        },
        [&] {
            const cv::Mat area(matrix, cv::Rect(100, 50, 320, 240));
            benchmark::DoNotOptimize(area.data);
            return area.cols == 320;
        });
}
BENCHMARK(BM_SubareaView)->UseManualTime();

struct Planes {
    std::vector<std::uint8_t> frame = pattern(static_cast<std::size_t>(kWidth) * kHeight * 3 / 2);
    const std::uint8_t* luma() const { return frame.data(); }
    const std::uint8_t* chroma() const { return frame.data() + kWidth * kHeight; }
    const std::uint8_t* second() const { return chroma() + kWidth * kHeight / 4; }
};

bool unpack(CPUBuffer& buffer, const Planes& planes, ColorSpaceType layout) {
    const int chromaPitch = layout == ColorSpaceType::nv12 ? kWidth : kWidth / 2;
    return static_cast<bool>(buffer.uploadAndUnpackYuv420(layout, planes.luma(), kWidth, planes.chroma(),
                                                          chromaPitch, planes.second(), kWidth / 2, kWidth,
                                                          kHeight));
}

// OpenCV has no plain unpacking to 4:4:4; its nearest conversion from the same planes also does the colour
// maths, so it is the bar to meet rather than the same work.
void BM_UnpackYuv420VsCvtColor(benchmark::State& state) {
    const ColorSpaceType layout = state.range(0) == 0 ? ColorSpaceType::nv12 : ColorSpaceType::yv12;
    const int code = layout == ColorSpaceType::nv12 ? cv::COLOR_YUV2RGB_NV12 : cv::COLOR_YUV2RGB_YV12;
    const Planes planes;
    CPUBuffer buffer;
    const cv::Mat yuv(kHeight * 3 / 2, kWidth, CV_8UC1, const_cast<std::uint8_t*>(planes.frame.data()));
    cv::Mat rgb(kHeight, kWidth, CV_8UC3);
    tkv::bench::RunSideBySide(
        state, "ratio_to_cvtcolor", 1, [&] { return unpack(buffer, planes, layout); },
        [&] {
            cv::cvtColor(yuv, rgb, code);
            return rgb.cols == kWidth;
        });
}
BENCHMARK(BM_UnpackYuv420VsCvtColor)->Arg(0)->Arg(1)->UseManualTime();

void BM_UnpackNv12VsMemcpy(benchmark::State& state) {
    const Planes planes;
    CPUBuffer buffer;
    std::vector<std::uint8_t> source = pattern(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::vector<std::uint8_t> copy(source.size());
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1, [&] { return unpack(buffer, planes, ColorSpaceType::nv12); },
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::DoNotOptimize(copy.data());
            return true;
        });
}
BENCHMARK(BM_UnpackNv12VsMemcpy)->UseManualTime();

}  // namespace
