// Delivering one 640 x 480 frame through five pass-through filters into a buffer sink, against one memcpy
// of the frame: what the framework itself costs per filter (pin hand-over, dispatch, result), which has to
// stay a small fraction of the one copy a real filter makes.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <filter_chain/buffer_sink_filter.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/pin.h>

#include "side_by_side.h"

namespace {

using namespace morva::filterChain;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFilters = 5;

class PassThroughFilter : public GenericFilter {
public:
    PassThroughFilter() {
        setType(FilterType::transform);
        input_ = addInputPin("input", this, DeviceType::cpu, PixelType::u16c1, {});
        output_ = addOutputPin("output", this, DeviceType::cpu, PixelType::u16c1, {});
    }
    const char* getDescription() const override { return "hands its input on"; }
    void release() override { delete this; }
    InputPin& input() { return *input_; }
    OutputPin& output() { return *output_; }

protected:
    FilterResult updateImpl(const Object& object, const InputPin& /*pin*/) override {
        return output_->deliver(object);
    }

private:
    InputPin* input_;
    OutputPin* output_;
};

void BM_ChainOfFivePassThroughFilters(benchmark::State& state) {
    CPUBuffer frame(kWidth, kHeight, PixelType::u16c1);
    frame.zero();
    OutputPin source("source", nullptr, DeviceType::cpu, PixelType::u16c1, {});
    std::array<PassThroughFilter, kFilters> filters;
    BufferSinkFilter sink;
    source.connect(filters[0].input());
    for (int i = 1; i < kFilters; ++i) {
        filters[static_cast<std::size_t>(i - 1)].output().connect(
            filters[static_cast<std::size_t>(i)].input());
    }
    filters.back().output().connect(*sink.getInputPin());

    const std::size_t bytes = static_cast<std::size_t>(frame.getStride()) * kHeight;
    std::vector<std::uint8_t> copy(bytes);
    std::uint64_t index = 0;
    tkv::bench::RunSideBySide(
        state, "chain_ratio_to_memcpy", 16,
        [&] {
            // A new frame each time, so the sink takes every one.
            frame.setFrameIndex(++index);
            return isReady(source.deliver(frame)) && sink.getBuffer() == &frame;
        },
        [&] {
            std::memcpy(copy.data(), frame.getData(), bytes);
            benchmark::DoNotOptimize(copy.data());
            return true;
        });
    state.counters["per_filter_ratio_to_memcpy"] = state.counters["chain_ratio_to_memcpy"] / kFilters;
}
BENCHMARK(BM_ChainOfFivePassThroughFilters)->UseManualTime();

}  // namespace
