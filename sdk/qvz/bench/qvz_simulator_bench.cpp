// Synthetic frames at 640 x 480: one frame costs a time stamp, a copy of the IR ramp, the band rows and,
// every fifth frame, the rainbow line on every visual row. Reported in frames per second and as a ratio to a
// memcpy of the same container bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <qvz/qvz_simulator.h>

#include "side_by_side.h"

namespace {

void BM_QVZSimulatorNextFrame(benchmark::State& state) {
    morva::qvz::QVZSimulator simulator(state.range(0) != 0);
    simulator.create({640, 480}, {640, 480});
    const std::size_t size = simulator.getQVZData().size();
    std::vector<std::uint8_t> copy(size);
    tkv::bench::RunSideBySide(
        state, "ratio_to_memcpy", 1,
        [&] {
            simulator.updateNextFrame();
            benchmark::ClobberMemory();
            return simulator.getQVZData().size() == size;
        },
        [&] {
            std::memcpy(copy.data(), simulator.getQVZData().data(), size);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            return true;
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QVZSimulatorNextFrame)->ArgName("visual")->Arg(1)->Arg(0)->UseManualTime();

void BM_QVZSimulatorCreate(benchmark::State& state) {
    morva::qvz::QVZSimulator simulator;
    for (auto _ : state) {
        simulator.create({640, 480}, {640, 480});
        benchmark::DoNotOptimize(simulator.getQVZData().data());
    }
}
BENCHMARK(BM_QVZSimulatorCreate);

}  // namespace
