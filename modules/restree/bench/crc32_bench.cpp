// CCrc32 against zlib's crc32 on 1 MB: "ratio_vs_zlib" is our time over zlib's on the same buffer (goal: at
// most 1.5).

#include <vexo/platform/crc32.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

const std::vector<unsigned char>& Buffer() {
    static const std::vector<unsigned char> buffer = [] {
        std::vector<unsigned char> bytes(kBufferSize);
        std::uint32_t x = 12345;
        for (auto& byte : bytes) {
            x = x * 1664525u + 1013904223u;
            byte = static_cast<unsigned char>(x >> 24);
        }
        return bytes;
    }();
    return buffer;
}

template <typename Work>
double Seconds(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RunAgainstZlib(benchmark::State& state, std::uint32_t polynomial) {
    const auto& data = Buffer();
    double ours = 0;
    double zlib = 0;
    for (auto _ : state) {
        const double oursNow = Seconds([&] {
            VEXO::CCrc32 crc(polynomial);
            benchmark::DoNotOptimize(crc.Calc(data.data(), data.size()));
        });
        zlib +=
            Seconds([&] { benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size()))); });
        ours += oursNow;
        state.SetIterationTime(oursNow);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["ratio_vs_zlib"] = zlib > 0 ? ours / zlib : 0;
}

void BM_Crc32Zlib(benchmark::State& state) {
    const auto& data = Buffer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_CCrc32Standard(benchmark::State& state) {
    RunAgainstZlib(state, VEXO::CCrc32::kStandardPolynomial);
}

// Another polynomial takes our own sliced tables instead of zlib.
void BM_CCrc32OtherPolynomial(benchmark::State& state) {
    RunAgainstZlib(state, 0x1EDC6F41);
}

}  // namespace

BENCHMARK(BM_Crc32Zlib);
BENCHMARK(BM_CCrc32Standard)->UseManualTime();
BENCHMARK(BM_CCrc32OtherPolynomial)->UseManualTime();
