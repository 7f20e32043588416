// Host <-> OpenCL transfers of one 640 x 512 u16c1 frame through CLBuffer against the plain blocking
// clEnqueueWriteBuffer / clEnqueueReadBuffer of the same bytes on the same queue; the ratio of each pair is
// what the buffer adds. Skipped without an OpenCL device.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cl_context.h>
#include <filter_chain/opencl.h>

namespace {

using namespace morva::filterChain;

constexpr int kWidth = 640;
constexpr int kHeight = 512;
constexpr int kStride = kWidth * 2;
constexpr std::size_t kBytes = static_cast<std::size_t>(kStride) * kHeight;

struct Fixture {
    std::shared_ptr<CLContext> context = std::make_shared<CLContext>();
    std::vector<std::uint8_t> host = std::vector<std::uint8_t>(kBytes);
    std::unique_ptr<CLBuffer> buffer;

    bool init(benchmark::State& state) {
        if (!CLContext::isSupported() || !context->init(CL_DEVICE_TYPE_ALL, nullptr)) {
            state.SkipWithError("no OpenCL device");
            return false;
        }
        std::iota(host.begin(), host.end(), std::uint8_t{0});
        buffer = std::make_unique<CLBuffer>(kWidth, kHeight, PixelType::u16c1, context, CL_MEM_READ_WRITE);
        return true;
    }
    cl::CommandQueue& queue() { return *context->getCommandQueue(0, 0); }
};

// Runs transfer (which returns whether it succeeded) once per iteration on a fresh fixture.
template <typename Transfer>
void transferBenchmark(benchmark::State& state, Transfer transfer) {
    Fixture fixture;
    if (!fixture.init(state)) {
        return;
    }
    for (auto _ : state) {
        if (!transfer(fixture)) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void BM_CLBufferUpload(benchmark::State& state) {
    transferBenchmark(state, [](Fixture& f) {
        return static_cast<bool>(f.buffer->upload(f.host.data(), kStride, kWidth, kHeight, PixelType::u16c1));
    });
}

void BM_PlainWriteBuffer(benchmark::State& state) {
    transferBenchmark(state, [](Fixture& f) {
        return clEnqueueWriteBuffer(f.queue()(), f.buffer->getBufferRef()(), CL_TRUE, 0, kBytes,
                                    f.host.data(), 0, nullptr, nullptr) == CL_SUCCESS;
    });
}

void BM_CLBufferDownload(benchmark::State& state) {
    transferBenchmark(state, [](Fixture& f) {
        return static_cast<bool>(f.buffer->download(f.host.data(), kStride, kWidth, kHeight));
    });
}

void BM_PlainReadBuffer(benchmark::State& state) {
    transferBenchmark(state, [](Fixture& f) {
        return clEnqueueReadBuffer(f.queue()(), f.buffer->getBufferRef()(), CL_TRUE, 0, kBytes, f.host.data(),
                                   0, nullptr, nullptr) == CL_SUCCESS;
    });
}

BENCHMARK(BM_CLBufferUpload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWriteBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CLBufferDownload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReadBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
