// Building the in-memory container of a live frame. With the previous frame's vector handed back in, a
// 640 x 480 IR frame plus basic and fusion records costs one pass over the pixels (the download) and no
// allocation: reported as a ratio to a memcpy of the same container bytes. The first frame (a fresh vector)
// is measured apart.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <filter_chain/cpu_buffer.h>
#include <qvz/default_records.h>
#include <qvz/qvz_builder.h>

#include "side_by_side.h"

namespace {

// Host pixels presented by a host buffer without copying, downloaded row by row.
class HostPixels : public morva::filterChain::CPUBuffer {
public:
    HostPixels(int width, int height, int bytesPerPixel)
        : pixels_(static_cast<std::size_t>(width) * height * bytesPerPixel, 0x42) {
        attach(static_cast<const void*>(pixels_.data()), width * bytesPerPixel, width, height,
               morva::filterChain::PixelType::u16c1);
    }

private:
    std::vector<std::uint8_t> pixels_;
};

void BM_CreateQvzReusingTheFrameBuffer(benchmark::State& state) {
    const HostPixels ir(640, 480, 2);
    const BASIC_IMAGE_DATA_T basic = morva::qvz::createDefaultBasicData({640, 480});
    const FUSION_DATA_T fusion = morva::qvz::createDefaultFusionData(basic);
    std::vector<std::uint8_t> frame = morva::qvz::createQvz("bench", &ir, nullptr, &basic, &fusion, {});
    const std::size_t size = frame.size();
    std::vector<std::uint8_t> copy(size);
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            frame = morva::qvz::createQvz("bench", &ir, nullptr, &basic, &fusion, std::move(frame));
            benchmark::DoNotOptimize(frame.data());
            return frame.size() == size;
        },
        [&] {
            std::memcpy(copy.data(), frame.data(), size);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_CreateQvzReusingTheFrameBuffer)->UseManualTime();

void BM_CreateQvzFirstFrame(benchmark::State& state) {
    const HostPixels ir(640, 480, 2);
    const BASIC_IMAGE_DATA_T basic = morva::qvz::createDefaultBasicData({640, 480});
    for (auto _ : state) {
        const std::vector<std::uint8_t> frame =
            morva::qvz::createQvz("bench", &ir, nullptr, &basic, nullptr, {});
        if (frame.empty()) {
            state.SkipWithError("no container");
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_CreateQvzFirstFrame);

}  // namespace
