// just -> transform x N -> syncWait: the absolute cost of a chain and of one step ("ns_per_step"). There is
// no baseline in this binary that does the same work (inlined arithmetic has no submit, no type erasure and
// no Result), so no ratio is claimed.

#include <morva/sync_wait.h>
#include <morva/transform.h>

#include <benchmark/benchmark.h>

namespace {

using morva::LazyFuture;

const auto step = [](int value) { return value * 3 + 1; };

int runChain(int steps) {
    LazyFuture<int> future = LazyFuture<int>::just(0);
    for (int i = 0; i < steps; ++i) {
        future = morva::transform(std::move(future), step);
    }
    return morva::syncWait(std::move(future)).value();
}

void BM_LazyFutureChain(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    int expected = 0;
    for (int i = 0; i < steps; ++i) {
        expected = step(expected);
    }
    for (auto _ : state) {
        if (runChain(steps) != expected) {
            state.SkipWithError("the chain gave a wrong value");
            break;
        }
    }
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * steps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LazyFutureChain)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
