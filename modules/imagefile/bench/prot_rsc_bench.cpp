// The system image's read and write locks are taken on every field access through the tree: an uncontended
// lock and release side by side with std::shared_mutex ("ratio_vs_shared_mutex"), and a part lookup in an
// image buffer of thirty-two parts side by side with a scan of a plain vector of the same tags
// ("ratio_vs_vector_scan"). Calls of a few tens of nanoseconds are timed in batches.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <shared_mutex>
#include <utility>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/prot_rsc.h>

#include "side_by_side.h"

namespace {

constexpr std::int64_t kBatch = 1024;

// One lock and release of the guard against the same pair on a std::shared_mutex; the branch on `write`
// is the same on both sides.
void RunLockPair(benchmark::State& state, bool write) {
    int resource = 0;
    VEXO::CProtRsc guard;
    std::shared_mutex mutex;
    if (guard.Init(&resource) != VEXO::RES_OK) {
        state.SkipWithError("Init failed");
        return;
    }
    tkv::bench::RunSideBySide(
        state, "ratio_vs_shared_mutex", kBatch,
        [&] {
            void* got = nullptr;
            const VEXO::RESULT result = write ? guard.UpdateAlloc(&got) : guard.ReadAlloc(&got);
            write ? guard.UpdateDealloc() : guard.ReadDealloc();
            return result == VEXO::RES_OK && got == &resource;
        },
        [&] {
            write ? mutex.lock() : mutex.lock_shared();
            benchmark::DoNotOptimize(resource);
            write ? mutex.unlock() : mutex.unlock_shared();
            return true;
        });
}

void BM_ProtRscRead(benchmark::State& state) {
    RunLockPair(state, false);
}
BENCHMARK(BM_ProtRscRead)->UseManualTime();

void BM_ProtRscWrite(benchmark::State& state) {
    RunLockPair(state, true);
}
BENCHMARK(BM_ProtRscWrite)->UseManualTime();

// The system image hands out about thirty tagged parts; lookups walk the list from the head. The last tag
// is looked up, the longest walk.
void BM_ImageBufferTagLookup(benchmark::State& state) {
    constexpr int kParts = 32;
    VEXO::CImageBuffer buffer;
    const char bytes[8] = {};
    for (int tag = 1; tag <= kParts; ++tag) {
        buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(tag), 1, bytes, sizeof bytes, 100,
                       VEXO::CResourceValue::COPY_REFERENCE);
    }
    std::vector<std::pair<int, const char*>> plain;
    for (int tag = 1; tag <= kParts; ++tag) {
        plain.emplace_back(tag, bytes);
    }
    int wanted = kParts;
    benchmark::DoNotOptimize(wanted);
    tkv::bench::RunSideBySide(
        state, "ratio_vs_vector_scan", kBatch,
        [&] {
            VEXO::CResourceValue* value = nullptr;
            return buffer.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(wanted), value) == VEXO::RES_OK &&
                   value != nullptr;
        },
        [&] {
            const auto found = std::find_if(plain.begin(), plain.end(),
                                            [&](const auto& part) { return part.first == wanted; });
            benchmark::DoNotOptimize(found);
            return found != plain.end();
        });
}
BENCHMARK(BM_ImageBufferTagLookup)->UseManualTime();

}  // namespace
