#pragma once
// Times a measured path against its baseline in the same benchmark: both alternately, batch by batch, so that
// both see the same machine state, each batch between one pair of clock reads, so that calls of about 100 ns
// are not dominated by the clock. Both run on the same bytes and return whether their call succeeded (a
// return code or a result checked against the expected one); a failure stops the benchmark with an error.
// Register with ->UseManualTime(): the reported time is the measured path's time per batch, the counter
// "ns_per_call" its time per call and the counter named `ratio` its time over the baseline's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace tkv::bench {

template <typename Measured, typename Baseline>
void RunSideBySide(benchmark::State& state, const char* ratio, std::int64_t batch, Measured&& measured,
                   Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration measuredTime{};
    Clock::duration baselineTime{};
    const auto runBatch = [batch](auto& call) {
        bool ok = true;
        for (std::int64_t i = 0; i < batch; ++i) {
            ok = call() && ok;
        }
        return ok;
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool measuredOk = runBatch(measured);
        const auto middle = Clock::now();
        const bool baselineOk = runBatch(baseline);
        const auto end = Clock::now();
        if (!measuredOk || !baselineOk) {
            state.SkipWithError(measuredOk ? "the baseline failed" : "the measured path failed");
            break;
        }
        measuredTime += middle - start;
        baselineTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(batch);
    state.counters["ns_per_call"] =
        calls > 0 ? std::chrono::duration<double, std::nano>(measuredTime).count() / calls : 0.0;
    state.counters[ratio] = baselineTime.count() > 0 ? static_cast<double>(measuredTime.count()) /
                                                           static_cast<double>(baselineTime.count())
                                                     : 0.0;
}

}  // namespace tkv::bench
