#include <morva/sync_wait.h>
#include <morva/transform.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using morva::LazyFuture;

const auto step = [](int value) { return value * 3 + 1; };

int runDirect(int steps) {
    int value = 0;
    for (int i = 0; i < steps; ++i) {
        value = step(value);
        benchmark::DoNotOptimize(value);
    }
    return value;
}

int runChain(int steps) {
    LazyFuture<int> future = LazyFuture<int>::just(0);
    for (int i = 0; i < steps; ++i) {
        future = morva::transform(std::move(future), step);
    }
    return morva::syncWait(std::move(future)).value();
}

template <typename Run>
double secondsFor(benchmark::IterationCount iterations, int steps, Run run) {
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < iterations; ++i) {
        benchmark::DoNotOptimize(run(steps));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// just -> transform x N -> syncWait; the counters give the direct calls of the same lambdas and the ratio.
void BM_LazyFutureChain(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(runChain(steps));
    }
    const double chain = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double direct = secondsFor(state.iterations(), steps, runDirect);
    state.counters["direct_ns"] = benchmark::Counter(direct * 1e9 / static_cast<double>(state.iterations()));
    state.counters["chain_per_direct"] = benchmark::Counter(chain / direct);
}
BENCHMARK(BM_LazyFutureChain)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// The baseline on its own: the same lambdas called directly.
void BM_DirectCalls(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(runDirect(steps));
    }
}
BENCHMARK(BM_DirectCalls)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
