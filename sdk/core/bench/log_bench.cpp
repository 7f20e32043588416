#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// A call below the active level must cost a branch, not a format: compare with a bare memcpy.
void BM_LogBelowLevel(benchmark::State& state) {
    morva::getLogger().setLevel(morva::LogLevel::error);
    const std::string argument = "a fairly long argument that would cost something to format";
    for (auto _ : state) {
        morva::log::debug("value {} and {} and {}", argument, 42, 3.5);
    }
}
BENCHMARK(BM_LogBelowLevel);

void BM_BaselineMemcpy16(benchmark::State& state) {
    char source[16] = "0123456789abcde";
    char target[16];
    for (auto _ : state) {
        std::memcpy(target, source, sizeof target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_BaselineMemcpy16);

}  // namespace
