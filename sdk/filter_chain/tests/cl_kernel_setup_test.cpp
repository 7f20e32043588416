// The kernel setup on the machine's runtime (PoCL on CI): programs, kernels and the work sizes handed back.

#include <filter_chain/cl_kernel_setup.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <filter_chain/cl_context.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "cl_program_build.h"

namespace morva::filterChain {
namespace {

using ::testing::StartsWith;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr const char* kSource = R"(
__kernel void fill(__global ushort* out, int width) {
    out[get_global_id(1) * width + get_global_id(0)] = 1;
}
__kernel void second(__global ushort* out) {}
)";

morva::span<const unsigned char> bytes(const char* text) {
    return {reinterpret_cast<const unsigned char*>(text), std::char_traits<char>::length(text)};
}

class CLKernelSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_shared<CLContext>();
        if (!CLContext::isSupported() || !context_->init(CL_DEVICE_TYPE_ALL, nullptr)) {
            GTEST_SKIP() << "no OpenCL platform on this machine";
        }
        setup_.setContext(context_);
    }

    std::shared_ptr<CLContext> context_;
    CLKernelSetup setup_;
};

TEST(CLKernelSetupWithoutContext, ThrowsOrReportsAndMakesNone) {
    CLKernelSetup setup;
    EXPECT_FALSE(setup.isGPU());
    EXPECT_THAT([&] { setup.createProgram(kSource, nullptr); },
                ThrowsMessage<std::logic_error>(StrEq("No OpenCL context")));
    EXPECT_THAT([&] { setup.createProgram(bytes(kSource), bytes(kSource), nullptr); },
                ThrowsMessage<std::logic_error>(StrEq("No OpenCL context")));
    EXPECT_EQ(setup.createProgram("fill", {1, 0, 0}, bytes(kSource), bytes(kSource), nullptr),
              make_error_code(errc::noOpenClContext));
    EXPECT_EQ(setup.getContext(), nullptr);
    std::size_t size = 0;
    cl::NDRange global;
    cl::NDRange local;
    EXPECT_THAT([&] { setup.setupKernel("fill", size, global, local, 10, true); },
                ThrowsMessage<std::logic_error>(StrEq("No OpenCL context")));

    // A context that never came up has no device.
    setup.setContext(std::make_shared<CLContext>());
    EXPECT_EQ(setup.createProgram("fill", {1, 0, 0}, bytes(kSource), bytes(kSource), nullptr),
              make_error_code(errc::noOpenClContext));
    EXPECT_THAT([&] { setup.createProgram(kSource, nullptr); },
                ThrowsMessage<std::logic_error>(StrEq("No OpenCL device")));

    // Moved from: only destruction and assignment are meant; anything else says so.
    CLKernelSetup moved(std::move(setup));
    EXPECT_THROW(setup.getContext(), std::logic_error);  // NOLINT(bugprone-use-after-move)
    setup = std::move(moved);
    EXPECT_NE(setup.getContext(), nullptr);
    CLKernelSetup destroyedUnused(std::move(setup));
}

TEST_F(CLKernelSetupTest, BuildsAndSizesKernelsForTheDevice) {
    setup_.createProgram(kSource, nullptr);
    EXPECT_EQ(setup_.isGPU(), context_->isGPU(0, 0));
    const bool gpu = setup_.isGPU();

    std::size_t blockWidth = 3;
    std::size_t blockHeight = 5;
    cl::NDRange global;
    cl::NDRange local;
    auto kernel = setup_.setupKernel("fill", blockWidth, blockHeight, global, local, 100, 30, true);
    ASSERT_NE(kernel, nullptr);
    const std::size_t limit = clbuild::workGroupLimit(*kernel, *context_->getDevice(0, 0));
    const clbuild::Block block = clbuild::convolutionBlock(limit);
    // The automatic block is written on every device.
    EXPECT_EQ(blockWidth, block.width);
    EXPECT_EQ(blockHeight, block.height);
    EXPECT_EQ(global[0], gpu ? static_cast<std::size_t>(clbuild::roundUp(100, block.width)) : 100u);
    EXPECT_EQ(local.dimensions(), gpu ? 2u : 0u);

    // One dimension: an automatic local size is a power of two; a given one must fit the limit.
    std::size_t localSize = 0;
    setup_.setupKernel("fill", localSize, global, local, 1000, true);
    EXPECT_EQ(localSize, clbuild::floorPowerOfTwo(limit));
    EXPECT_EQ(global[0], gpu ? static_cast<std::size_t>(clbuild::roundUp(1000, localSize)) : 1000u);
    localSize = limit + 1;
    EXPECT_THAT([&] { setup_.setupKernel("fill", localSize, global, local, 1000, false); },
                ThrowsMessage<std::logic_error>(
                    StrEq("Try to create a kernel with a workgroup size bigger than max size")));
    localSize = limit;
    EXPECT_NE(setup_.setupKernel("fill", localSize, global, local, 1000, false), nullptr);

    // Convolutions elsewhere than on a GPU take the image size and leave block and tile alone.
    std::size_t tileWidth = 7;
    std::size_t tileHeight = 9;
    blockWidth = 3;
    blockHeight = 5;
    setup_.setupColConvolutionKernel("fill", blockWidth, blockHeight, tileWidth, tileHeight, global, local, 8,
                                     640, 480, true);
    if (!gpu) {
        EXPECT_EQ(global[0], 640u);
        EXPECT_EQ(global[1], 480u);
        EXPECT_EQ(local.dimensions(), 0u);
        EXPECT_EQ(blockWidth, 3u);
        EXPECT_EQ(tileWidth, 7u);
    } else {
        EXPECT_EQ(tileWidth, blockWidth - 7);
        EXPECT_EQ(tileHeight, blockHeight);
    }
    setup_.setupRowConvolutionKernel("fill", blockWidth, blockHeight, tileWidth, tileHeight, global, local, 8,
                                     640, 480, true);
    setup_.setupConvolutionKernel("fill", blockWidth, blockHeight, tileWidth, tileHeight, global, local, 3, 3,
                                  640, 480, true);
    EXPECT_EQ(global[1], gpu ? global[1] : 480u);

    EXPECT_THROW(setup_.setupKernel("missing", localSize, global, local, 10, true), cl::Error);
    EXPECT_THROW(setup_.setupKernel("fill", blockWidth, blockHeight, global, local, 0, 10, true),
                 std::invalid_argument);
}

TEST_F(CLKernelSetupTest, AFailedBuildKeepsTheProgramAndTheCachedBuildReportsCodes) {
    EXPECT_THAT(
        [&] {
            std::size_t size = 0;
            cl::NDRange global;
            cl::NDRange local;
            setup_.setupKernel("fill", size, global, local, 10, true);
        },
        ThrowsMessage<std::logic_error>(StrEq("No OpenCL program")));

    EXPECT_FALSE(setup_.createProgram("setup_test", {1, 0, 0}, bytes(kSource), bytes(kSource), nullptr));
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_THAT([&] { setup_.createProgram("__kernel void broken( {", nullptr); },
                ThrowsMessage<std::runtime_error>(StartsWith("Compilation error: ")));
    EXPECT_EQ(log.Texts().size(), 1u);

    // The program built before still serves kernels.
    std::size_t size = 0;
    cl::NDRange global;
    cl::NDRange local;
    EXPECT_NE(setup_.setupKernel("second", size, global, local, 10, true), nullptr);

    // A new context keeps the program; setProgram replaces it.
    setup_.setContext(context_);
    setup_.setProgram(nullptr);
    EXPECT_THROW(setup_.setupKernel("second", size, global, local, 10, true), std::logic_error);
}

}  // namespace
}  // namespace morva::filterChain
