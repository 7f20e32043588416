// The system image's read and write locks are taken on every field access through the tree: an uncontended
// lock and release against std::shared_mutex in the same binary, and part lookups in an image buffer.

#include <benchmark/benchmark.h>

#include <shared_mutex>

#include <imagefile/image_buffer.h>
#include <imagefile/prot_rsc.h>

namespace {

void BM_SharedMutexRead(benchmark::State& state) {
    std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock_shared();
        mutex.unlock_shared();
    }
}
BENCHMARK(BM_SharedMutexRead);

void BM_ProtRscRead(benchmark::State& state) {
    int resource = 0;
    VEXO::CProtRsc guard;
    guard.Init(&resource);
    void* got = nullptr;
    for (auto _ : state) {
        guard.ReadAlloc(&got);
        guard.ReadDealloc();
    }
    benchmark::DoNotOptimize(got);
}
BENCHMARK(BM_ProtRscRead);

void BM_SharedMutexWrite(benchmark::State& state) {
    std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(BM_SharedMutexWrite);

void BM_ProtRscWrite(benchmark::State& state) {
    int resource = 0;
    VEXO::CProtRsc guard;
    guard.Init(&resource);
    for (auto _ : state) {
        guard.UpdateAlloc(nullptr);
        guard.UpdateDealloc();
    }
}
BENCHMARK(BM_ProtRscWrite);

// The system image hands out about thirty tagged parts; lookups walk the list from the head.
void BM_ImageBufferTagLookup(benchmark::State& state) {
    VEXO::CImageBuffer buffer;
    const char bytes[8] = {};
    for (int tag = 1; tag <= 32; ++tag) {
        buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(tag), 1, bytes, sizeof bytes, 100,
                       VEXO::CResourceValue::COPY_REFERENCE);
    }
    VEXO::CResourceValue* value = nullptr;
    for (auto _ : state) {
        buffer.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(32), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ImageBufferTagLookup);

}  // namespace
