// Building a small OpenCL program from a cached binary against compiling its source, on the machine's
// OpenCL runtime: what the kernel cache saves on every start. Skipped without an OpenCL device.

#include <benchmark/benchmark.h>

#include <string>

#include <filter_chain/cl_context.h>
#include <filter_chain/kernel_cache.h>
#include <filter_chain/opencl.h>
#include <morva/filesystem.h>
#include <unistd.h>

namespace {

using namespace morva::filterChain;

const std::string kSource =
    "kernel void scale(global float* a, float f) { size_t i = get_global_id(0); a[i] = a[i] * f + 1.0f; }";

void buildBenchmark(benchmark::State& state, bool cached) {
    CLContext context;
    if (!CLContext::isSupported() || !context.init(CL_DEVICE_TYPE_ALL, nullptr)) {
        state.SkipWithError("no OpenCL device");
        return;
    }
    const auto folder =
        morva::filesystem::getTempDirectory() / ("tkv-kcache-bench-" + std::to_string(::getpid()));
    const std::string directory = cached ? morva::filesystem::toUtf8(folder) : std::string();
    buildCachedProgram(context, "scale", {1, 0, 0}, kSource, "", directory);
    for (auto _ : state) {
        bool fromCache = false;
        benchmark::DoNotOptimize(
            buildCachedProgram(context, "scale", {1, 0, 0}, kSource, "", directory, &fromCache));
        if (fromCache != cached) {
            state.SkipWithError("cache not used as expected");
            break;
        }
    }
    morva::filesystem::deleteDirectory(folder);
}

void BM_BuildProgramFromSource(benchmark::State& state) {
    buildBenchmark(state, false);
}
void BM_LoadCachedProgram(benchmark::State& state) {
    buildBenchmark(state, true);
}

BENCHMARK(BM_BuildProgramFromSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCachedProgram)->Unit(benchmark::kMillisecond);

}  // namespace
