// CCrc32 against zlib's crc32 on the same bytes, in the same loop: "ratio_vs_zlib" is our time over zlib's.
// Sizes: a small record, a page, a 640 x 480 container and 1 MB. The standard polynomial must beat zlib by
// far (the default container read checks one CRC over all its bytes); another polynomial takes our sliced
// tables and is set against zlib's table CRC of the same bytes.

#include <vexo/platform/crc32.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "side_by_side.h"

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

std::uint32_t Zlib(const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}

void RunAgainstZlib(benchmark::State& state, std::uint32_t polynomial) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const unsigned char* data = Buffer().data();
    VEXO::CCrc32 crc(
        polynomial);  // built once: another polynomial's tables are not part of the per-call cost
    const std::uint32_t expected = crc.Calc(data, size);
    const std::uint32_t zlibExpected = Zlib(data, size);
    if (polynomial == VEXO::CCrc32::kStandardPolynomial && expected != zlibExpected) {
        state.SkipWithError("CCrc32 differs from zlib");
        return;
    }
    // About 64 KB per batch, so that small calls are not timed one by one.
    const auto batch = static_cast<std::int64_t>(std::max<std::size_t>(1, (64u << 10) / size));
    tkv::bench::RunSideBySide(
        state, "ratio_vs_zlib", batch,
        [&] {
            crc.Reset();
            return crc.Calc(data, size) == expected;
        },
        [&] { return Zlib(data, size) == zlibExpected; });
    state.SetBytesProcessed(state.iterations() * batch * static_cast<std::int64_t>(size));
}

void BM_CCrc32Standard(benchmark::State& state) {
    RunAgainstZlib(state, VEXO::CCrc32::kStandardPolynomial);
}

void BM_CCrc32OtherPolynomial(benchmark::State& state) {
    RunAgainstZlib(state, 0x1EDC6F41);
}

}  // namespace

BENCHMARK(BM_CCrc32Standard)->Arg(64)->Arg(4096)->Arg(640 * 480 * 2 + 2800)->Arg(1 << 20)->UseManualTime();
BENCHMARK(BM_CCrc32OtherPolynomial)->Arg(64)->Arg(4096)->Arg(1 << 20)->UseManualTime();
