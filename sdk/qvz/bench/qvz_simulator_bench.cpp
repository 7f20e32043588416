// Synthetic frames at 640 x 480: one frame costs a time stamp, a copy of the IR ramp, the band rows and,
// every fifth frame, the rainbow line on every visual row. Reported in frames per second and as a ratio to a
// memcpy of the same container bytes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include <qvz/qvz_simulator.h>

namespace {

using Clock = std::chrono::steady_clock;

void BM_QVZSimulatorNextFrame(benchmark::State& state) {
    morva::qvz::QVZSimulator simulator(state.range(0) != 0);
    simulator.create({640, 480}, {640, 480});
    const morva::Bytes container = simulator.getQVZData();
    std::vector<std::uint8_t> copy(container.size());
    double frameSeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        simulator.updateNextFrame();
        benchmark::ClobberMemory();
        const auto updated = Clock::now();
        std::memcpy(copy.data(), container.data(), container.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        const double frameTime = std::chrono::duration<double>(updated - start).count();
        frameSeconds += frameTime;
        copySeconds += std::chrono::duration<double>(copied - updated).count();
        state.SetIterationTime(frameTime);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * container.size()));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ratio_to_memcpy"] = copySeconds > 0 ? frameSeconds / copySeconds : 0;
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
