// Several threads uploading and downloading asynchronously, each on buffers of its own in one shared
// context, while another thread builds programs through the kernel cache on the same context. Run under
// ThreadSanitizer: completions arrive on the runtime's callback thread.

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cl_context.h>
#include <filter_chain/kernel_cache.h>
#include <filter_chain/opencl.h>
#include <gtest/gtest.h>
#include <morva/filesystem.h>
#include <unistd.h>

namespace morva::filterChain {
namespace {

Result<void> wait(LazyFuture<void> future) {
    std::promise<Result<void>> done;
    future.submit([&done](Result<void> result) { done.set_value(result); });
    return done.get_future().get();
}

// Round trips of its own pattern; returns the number of rounds whose pixels came back unchanged.
int roundTrips(const std::shared_ptr<CLContext>& context, int seed, int rounds) {
    constexpr int width = 33;  // odd widths: a padded host stride takes the rectangle path
    constexpr int height = 17;
    const int stride = seed % 2 == 0 ? width * 2 : width * 2 + 6;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(stride) * height);
    std::vector<std::uint8_t> target(source.size());
    CLBuffer buffer(context, CL_MEM_READ_WRITE);
    int good = 0;
    for (int round = 0; round < rounds; ++round) {
        std::iota(source.begin(), source.end(), static_cast<std::uint8_t>(seed * 31 + round));
        std::fill(target.begin(), target.end(), std::uint8_t{0});
        if (!wait(buffer.uploadAsync(source.data(), stride, width, height, PixelType::u16c1, {})) ||
            !wait(buffer.downloadAsync(target.data(), stride, width, height, {}))) {
            continue;
        }
        bool same = true;
        for (int row = 0; row < height; ++row) {
            same =
                same && std::equal(source.begin() + row * stride, source.begin() + row * stride + width * 2,
                                   target.begin() + row * stride);
        }
        good += same ? 1 : 0;
    }
    return good;
}

TEST(CLBufferAsyncStress, TransfersOnSharedContextWhileProgramsAreBuilt) {
    auto context = std::make_shared<CLContext>();
    if (!context->init(CL_DEVICE_TYPE_ALL, nullptr)) {
        GTEST_SKIP() << "no OpenCL platform";
    }
    const auto folder = filesystem::getTempDirectory() / ("tkv-cl-stress-" + std::to_string(::getpid()));
    const std::string directory = filesystem::toUtf8(folder);

    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::atomic<bool> transfersDone{false};
    std::atomic<int> builds{0};
    std::thread builder([&] {
        int variant = 0;
        while (!transfersDone.load() || builds.load() == 0) {
            const std::string source =
                "kernel void add(global int* a) { a[get_global_id(0)] += " + std::to_string(variant++ % 3) +
                "; }";
            const cl::Program program = buildCachedProgram(*context, "add", {1, 0, 0}, source, "", directory);
            builds += program() != nullptr ? 1 : 0;
        }
    });
    std::vector<std::future<int>> workers;
    for (int seed = 0; seed < kThreads; ++seed) {
        workers.push_back(
            std::async(std::launch::async, [&context, seed] { return roundTrips(context, seed, kRounds); }));
    }
    for (auto& worker : workers) {
        EXPECT_EQ(worker.get(), kRounds);
    }
    transfersDone = true;
    builder.join();
    EXPECT_GT(builds.load(), 0);
    filesystem::deleteDirectory(folder);
}

}  // namespace
}  // namespace morva::filterChain
