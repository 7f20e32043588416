// The OpenCL filter base on the machine's runtime (PoCL on CI): a small filter that adds a constant to 16-bit
// pixels goes through the whole update order; contexts, flags, sizings and failures around it.

#include <filter_chain/cl_filter.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/device_filters.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/hardware_configuration.h>
#include <filter_chain/kernel_cache.h>
#include <filter_chain/opencl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>
#include <tkv_testing/temp_folder.h>

#include "cl_program_build.h"

namespace morva::filterChain {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kAddSource = R"(
__kernel void add(__global const ushort* in, __global ushort* out, int width, int height, ushort value) {
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x < width && y < height) {
        out[y * width + x] = in[y * width + x] + value;
    }
}
__kernel void other(__global ushort* out) {}
)";

morva::span<const unsigned char> bytes(const char* text) {
    return {reinterpret_cast<const unsigned char*>(text), std::char_traits<char>::length(text)};
}

std::shared_ptr<CLContext> makeContext() {
    auto context = std::make_shared<CLContext>();
    return CLContext::isSupported() && context->init(CL_DEVICE_TYPE_ALL, nullptr) ? context : nullptr;
}

int countLines(const tkv_test::LogCapture& log, const std::string& text) {
    int count = 0;
    for (const std::string& line : log.Texts()) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Adds a constant to every pixel, following the update order the base's flags assume.
class AddFilter : public CLFilter {
public:
    const char* getDescription() const override { return "adds a constant"; }
    void release() override { delete this; }

    using CLFilter::compileKernels;
    FilterResult compileKernels() override {
        if (!isSourceDirty()) {
            return {};
        }
        FilterResult result = compileSource("add_test", {1, 0, 0}, bytes(source), bytes(source), nullptr);
        if (isSuccess(result)) {
            ++builds;
            setSourceDirty(false);
            setKernelDirty(true);
        }
        return result;
    }
    void cleanupKernels() override { ++cleanups; }

    std::error_code run(const CLBuffer& input, CLBuffer& output, std::uint16_t value) {
        if (const std::error_code error = verifyContext(&input)) {
            return error;
        }
        preProcessing(input);
        if (isDirty()) {
            if (FilterResult result = compileKernels(); !isSuccess(result)) {
                return result.code;
            }
            if (isKernelDirty()) {
                createKernel("add");
                setupKernelDimensions(input.getWidth(), input.getHeight());
                setKernelDirty(false);
            }
        }
        cl::Kernel& kernel = *getKernel();
        kernel.setArg(0, input.getBufferRef());
        kernel.setArg(1, output.getBufferRef());
        kernel.setArg(2, input.getWidth());
        kernel.setArg(3, input.getHeight());
        kernel.setArg(4, static_cast<cl_ushort>(value));
        runKernel();
        postProcessing(input);
        return {};
    }

    const char* source = kAddSource;
    int builds = 0;
    int cleanups = 0;

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

struct CPUFilterStub : CPUFilter {
    const char* getDescription() const override { return "cpu"; }
    void release() override { delete this; }
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

class CLFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = makeContext();
        if (context_ == nullptr) {
            GTEST_SKIP() << "no OpenCL platform on this machine";
        }
    }

    CLBuffer upload(int width, int height, std::uint16_t first) {
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
        std::iota(pixels.begin(), pixels.end(), first);
        CLBuffer buffer(width, height, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
        EXPECT_TRUE(buffer.upload(reinterpret_cast<const std::uint8_t*>(pixels.data()), width * 2, width,
                                  height, PixelType::u16c1));
        return buffer;
    }

    static std::vector<std::uint16_t> download(const CLBuffer& buffer) {
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(buffer.getWidth()) * buffer.getHeight());
        EXPECT_TRUE(buffer.download(reinterpret_cast<std::uint8_t*>(pixels.data()), buffer.getWidth() * 2,
                                    buffer.getWidth(), buffer.getHeight()));
        return pixels;
    }

    static std::vector<std::uint16_t> expected(int width, int height, std::uint16_t first) {
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(width) * height);
        std::iota(pixels.begin(), pixels.end(), first);
        return pixels;
    }

    std::shared_ptr<CLContext> context_;
};

TEST_F(CLFilterTest, RunsItsKernelAndKeepsProgramAndKernelWhileTheFormatStays) {
    AddFilter filter;
    filter.setCLContext(context_);
    EXPECT_EQ(filter.getDeviceType(), context_->isGPU(0, 0) ? DeviceType::gpuOpencl : DeviceType::cpuOpencl);
    const CLBuffer input = upload(13, 5, 100);
    CLBuffer output(13, 5, PixelType::u16c1, context_, CL_MEM_READ_WRITE);

    ASSERT_FALSE(filter.run(input, output, 7));
    EXPECT_EQ(download(output), expected(13, 5, 107));
    EXPECT_STREQ(filter.getKernelName(), "add");
    EXPECT_FALSE(filter.isSourceDirty());
    EXPECT_FALSE(filter.isKernelDirty());
    EXPECT_FALSE(filter.isDirty());
    EXPECT_EQ(filter.getPreviousWidth(), 13);
    EXPECT_EQ(filter.getPreviousHeight(), 5);
    EXPECT_EQ(filter.getPreviousPixelType(), PixelType::u16c1);
    const cl::Kernel* kernel = filter.getKernel();

    // The same format: nothing is built or created again.
    ASSERT_FALSE(filter.run(input, output, 1));
    EXPECT_EQ(download(output), expected(13, 5, 101));
    EXPECT_EQ(filter.builds, 1);
    EXPECT_EQ(filter.cleanups, 1);  // the first input is always a new format
    EXPECT_EQ(filter.getKernel(), kernel);

    // Another size: size-dependent objects go and the kernel is sized again, the program stays.
    const CLBuffer wider = upload(40, 3, 0);
    CLBuffer widerOutput(40, 3, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
    ASSERT_FALSE(filter.run(wider, widerOutput, 2));
    EXPECT_EQ(download(widerOutput), expected(40, 3, 2));
    EXPECT_EQ(filter.builds, 1);
    EXPECT_EQ(filter.cleanups, 2);
    EXPECT_EQ(filter.getPreviousWidth(), 40);
}

TEST_F(CLFilterTest, FormatChangesAndContextChangesSetTheFlags) {
    AddFilter filter;
    filter.setCLContext(context_);
    CLBuffer buffer(4, 2, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
    filter.postProcessing(buffer);
    ASSERT_FALSE(filter.isKernelDirty() || filter.isSourceDirty() || filter.isDirty());

    filter.preProcessing(buffer);
    EXPECT_FALSE(filter.isKernelDirty() || filter.isDirty());
    EXPECT_EQ(filter.cleanups, 0);

    // The pixel type alone counts as a new format.
    CLBuffer bytes8(4, 2, PixelType::u8c1, context_, CL_MEM_READ_WRITE);
    filter.preProcessing(bytes8);
    EXPECT_TRUE(filter.isKernelDirty());
    EXPECT_TRUE(filter.isDirty());
    EXPECT_FALSE(filter.isSourceDirty());
    EXPECT_EQ(filter.cleanups, 1);
    EXPECT_EQ(filter.getPreviousPixelType(), PixelType::u16c1);  // kept until the run completes

    // The same context changes nothing; another one makes everything dirty.
    filter.postProcessing(buffer);
    filter.setCLContext(context_);
    EXPECT_FALSE(filter.isKernelDirty() || filter.isSourceDirty() || filter.isDirty());
    const auto other = makeContext();
    filter.setContext(other);
    EXPECT_TRUE(filter.isKernelDirty() && filter.isSourceDirty() && filter.isDirty());
    EXPECT_EQ(filter.getContext(), other);
}

TEST_F(CLFilterTest, AnInputOnAnotherContextIsTakenOverOnce) {
    AddFilter filter;
    filter.setCLContext(context_);
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    filter.postProcessing(buffer);

    const auto other = makeContext();
    CLBuffer foreign(4, 2, PixelType::u16c1, other, CL_MEM_READ_WRITE);
    tkv_test::LogCapture log(LogLevel::warn);
    EXPECT_FALSE(filter.verifyContext(&foreign));
    EXPECT_FALSE(filter.verifyContext(&foreign));
    EXPECT_EQ(countLines(log, "Source buffer CLContext differs from the"), 1);
    EXPECT_EQ(filter.getCLContext(), other);
    EXPECT_TRUE(filter.isSourceDirty() && filter.isKernelDirty());
    EXPECT_FALSE(filter.isDirty());

    // Two inputs are only checked.
    tkv_test::LogCapture errors(LogLevel::error);
    EXPECT_EQ(filter.verifyContext(&foreign, nullptr), make_error_code(errc::invalidInput));
    EXPECT_EQ(filter.verifyContext(&foreign, &buffer), make_error_code(errc::openClContextMismatch));
    EXPECT_EQ(filter.verifyContext(&buffer, &foreign), make_error_code(errc::openClContextMismatch));
    EXPECT_FALSE(filter.verifyContext(&foreign, &foreign));
    EXPECT_EQ(countLines(errors, "OpenCL context differs on the input buffer 2"), 1);
    EXPECT_EQ(countLines(errors, "OpenCL context differs on the input buffer 1"), 1);
    EXPECT_EQ(filter.getCLContext(), other);
}

TEST_F(CLFilterTest, BuildAndKernelFailuresAreReportedAndKeepWhatWasThere) {
    AddFilter filter;
    filter.setCLContext(context_);
    filter.compileSource(kAddSource, nullptr);
    filter.createKernel("add");
    const cl::Program* program = filter.getProgram();

    tkv_test::LogCapture log(LogLevel::error);
    try {
        filter.compileSource("__kernel void broken( {", nullptr);
        ADD_FAILURE() << "a broken source built";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), StartsWith("Compilation error: "));
        EXPECT_EQ(countLines(log, "Compilation error: "), 1);
    }
    EXPECT_EQ(filter.getProgram(), program);

    // The cached form lets the build failure through too.
    filter.source = "__kernel void broken( {";
    EXPECT_THROW(filter.compileKernels(), std::runtime_error);
    EXPECT_TRUE(filter.isSourceDirty());

    try {
        filter.createKernel("missing");
        ADD_FAILURE() << "a missing kernel was created";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "OpenCL exception: clCreateKernel, error code: CL_INVALID_KERNEL_NAME");
    }
    EXPECT_STREQ(filter.getKernelName(), "add");
    EXPECT_NE(filter.getKernel(), nullptr);
    EXPECT_THROW(CLFilter::createKernel(*program, nullptr), std::invalid_argument);

    // A kernel sized for nothing does not run.
    filter.setGlobal(cl::NDRange(0, 0));
    filter.setLocal(cl::NullRange);
    EXPECT_THAT([&] { filter.runKernel(); }, ::testing::ThrowsMessage<std::runtime_error>(StartsWith(
                                                 "OpenCL exception: clEnqueueNDRangeKernel, error code: ")));
}

TEST_F(CLFilterTest, CachedBuildWritesTheBinaryAndLoadsItNextTime) {
    HardwareConfiguration& configuration = HardwareConfiguration::instance();
    const bool tryCache = configuration.getTryCacheOpenCLKernels();
    const std::string path = configuration.getOpenCLKernelPath();
    tkv_test::TempFolder folder;
    configuration.setOpenCLKernelPath(folder.path().string());
    configuration.setTryCacheOpenCLKernels(true);

    AddFilter first;
    first.setCLContext(context_);
    EXPECT_TRUE(isReady(first.compileKernels()));
    const auto files = std::distance(std::filesystem::directory_iterator(folder.path()), {});
    EXPECT_EQ(files, 1);

    AddFilter second;
    second.setCLContext(context_);
    EXPECT_TRUE(isReady(second.compileKernels()));
    second.createKernel("add");
    EXPECT_NE(second.getKernel(), nullptr);

    configuration.setTryCacheOpenCLKernels(tryCache);
    configuration.setOpenCLKernelPath(path);
}

TEST_F(CLFilterTest, SizingsFollowTheDeviceAndTheKernelsWorkGroupLimit) {
    AddFilter filter;
    filter.setCLContext(context_);
    EXPECT_THROW(filter.setupKernelDimensions(16), std::logic_error);  // no kernel yet
    filter.compileSource(kAddSource, nullptr);
    filter.createKernel("add");
    const std::size_t limit = clbuild::workGroupLimit(*filter.getKernel(), *filter.getDevice());
    const bool gpu = context_->isGPU(0, 0);

    filter.setupKernelDimensions(1000);
    EXPECT_EQ(filter.isGPU(), gpu);
    EXPECT_EQ(filter.getGlobalWidth(),
              gpu ? static_cast<unsigned>(CLFilter::roundUp(1000, clbuild::floorPowerOfTwo(limit))) : 1000u);

    filter.setupConvolutionKernelDimensions(100, 50, 5, 3);
    const clbuild::Block block = clbuild::convolutionBlock(limit);
    EXPECT_EQ(filter.getBlockWidth(), block.width);
    EXPECT_EQ(filter.getTileWidth(), block.width - 4);
    EXPECT_EQ(filter.getTileHeight(), block.height - 2);
    const unsigned x = (100 * block.width - 1) / (block.width - 4) + 1;
    EXPECT_EQ(filter.getGlobalWidth(), gpu ? CLFilter::roundUp(x, block.width) : x);
    EXPECT_EQ(filter.getLocalWidth(), gpu ? block.width : 0u);

    // Sizes that leave no work or no tile are refused before anything is set.
    EXPECT_THROW(filter.setupKernelDimensions(0, 5), std::invalid_argument);
    EXPECT_THROW(filter.setupColConvolutionKernelDimensions(100, 50, 40), std::invalid_argument);
    EXPECT_THROW(filter.setupRowConvolutionKernelDimensions(100, 50, 0), std::invalid_argument);
}

TEST(CLFilterWorkSizes, HelpersFollowTheirFormulas) {
    EXPECT_EQ(CLFilter::roundUp(100, 16), 112);
    EXPECT_EQ(CLFilter::roundUp(96, 16), 96);
    EXPECT_THROW(CLFilter::roundUp(96, 0), std::invalid_argument);
    EXPECT_THROW(CLFilter::roundUp(INT32_MAX, 16), std::out_of_range);

    cl::NDRange range;
    CLFilter::calculateWorkSize(100, 30, 16, 8, true, range);
    EXPECT_EQ(range.dimensions(), 2u);
    EXPECT_EQ(range[0], 112u);
    EXPECT_EQ(range[1], 32u);
    CLFilter::calculateWorkSize(100, 30, 16, 8, false, range);
    EXPECT_EQ(range[0], 100u);
    CLFilter::calculateWorkSize(1000, 512, true, range);
    EXPECT_EQ(range.dimensions(), 1u);
    EXPECT_EQ(range[0], 1024u);
    CLFilter::calculateLocalSize(16, 8, false, range);
    EXPECT_EQ(range.dimensions(), 0u);
    CLFilter::calculateLocalSize(512, true, range);
    EXPECT_EQ(range[0], 512u);

    struct Case {
        std::size_t limit;
        std::size_t width;
        std::size_t height;
    };
    for (const Case c : {Case{4096, 32, 32}, Case{1024, 32, 32}, Case{600, 32, 16}, Case{300, 16, 16},
                         Case{200, 16, 8}, Case{100, 8, 8}, Case{50, 8, 8}}) {
        const clbuild::Block block = clbuild::convolutionBlock(c.limit);
        EXPECT_EQ(block.width, c.width) << c.limit;
        EXPECT_EQ(block.height, c.height) << c.limit;
    }
    EXPECT_EQ(clbuild::floorPowerOfTwo(768), 512u);
    EXPECT_EQ(clbuild::floorPowerOfTwo(1), 1u);
    EXPECT_EQ(clbuild::smallBlock(50).width * clbuild::smallBlock(50).height, 32u);
    EXPECT_THROW(clbuild::smallBlock(0), std::runtime_error);

    // Convolutions: tiles cover the image (a 100-wide image, 5x5 kernel, 16x16 block gives 134).
    struct Tiles {
        int width, height, kernelWidth, kernelHeight;
        clbuild::Block block;
        std::size_t tileWidth, tileHeight;
        int x, y;
    };
    for (const Tiles t :
         {Tiles{100, 10, 5, 5, {16, 16}, 12, 12, 134, 14}, Tiles{640, 480, 8, 1, {32, 32}, 25, 32, 820, 480},
          Tiles{640, 480, 1, 8, {32, 32}, 32, 25, 640, 615}, Tiles{7, 7, 8, 8, {8, 8}, 1, 1, 56, 56}}) {
        const clbuild::Convolution c =
            clbuild::convolution(t.width, t.height, t.block, t.kernelWidth, t.kernelHeight);
        EXPECT_EQ(c.tileWidth, t.tileWidth);
        EXPECT_EQ(c.tileHeight, t.tileHeight);
        EXPECT_EQ(c.width, t.x);
        EXPECT_EQ(c.height, t.y);
    }
    EXPECT_THROW(clbuild::convolution(100, 10, {8, 8}, 9, 1), std::invalid_argument);
    EXPECT_THROW(clbuild::convolution(-1, 10, {8, 8}, 3, 3), std::invalid_argument);
    EXPECT_THROW(clbuild::convolution(INT32_MAX, 10, {32, 32}, 31, 1), std::out_of_range);
}

TEST(CLFilterWithoutContext, ReportsWhatIsMissing) {
    AddFilter filter;
    EXPECT_EQ(filter.getDeviceType(), DeviceType::gpuOpencl);
    EXPECT_THROW(filter.getContextRef(), std::logic_error);
    EXPECT_EQ(filter.compile().code, make_error_code(errc::noOpenClContext) /* from the cached build */);
    EXPECT_EQ(filter.verifyContext(nullptr, nullptr), make_error_code(errc::noOpenClContext));
    EXPECT_THAT([&] { filter.runKernel(); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::StrEq("No OpenCL kernel object")));
    EXPECT_THAT([&] { filter.createKernel("add"); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::StrEq("No OpenCL program object")));
    EXPECT_THROW(filter.createProgram(bytes("a"), bytes("b"), nullptr), std::logic_error);
    EXPECT_THROW(CLFilter::createKernel(cl::Program(), nullptr), std::invalid_argument);

    // compileKernels on others: only OpenCL filters are compiled, on this filter's context.
    CPUFilterStub cpu;
    EXPECT_TRUE(isReady(filter.compileKernels(nullptr)));
    EXPECT_TRUE(isReady(filter.compileKernels(&cpu)));
    AddFilter other;
    const auto context = std::make_shared<CLContext>();
    other.setCLContext(context);
    const FilterResult result = filter.compileKernels(&other);
    EXPECT_EQ(result.code, make_error_code(errc::noOpenClContext));
    EXPECT_EQ(other.getCLContext(), nullptr);
}

TEST(CLFilterWithoutContext, MakesAGpuContextOnlyWhenNothingElseHasOne) {
    if (!CLContext::isSupported()) {
        GTEST_SKIP() << "no OpenCL platform on this machine";
    }
    AddFilter filter;
    tkv_test::LogCapture log(LogLevel::warn);
    const bool ready = filter.verifyContext();
    ASSERT_NE(filter.getCLContext(), nullptr);
    EXPECT_EQ(filter.getCLContext()->getDeviceType(), CL_DEVICE_TYPE_GPU);
    EXPECT_EQ(ready, filter.getCLContext()->getContext(0) != nullptr);
    // A context that never came up stays unusable on the next check instead of passing for ready.
    EXPECT_EQ(filter.verifyContext(), ready);
    EXPECT_EQ(countLines(log, "No CLContext was attached, so create one"), 1);
    if (!ready) {
        EXPECT_THAT([&] { filter.compileSource(kAddSource, nullptr); },
                    ::testing::ThrowsMessage<std::logic_error>(::testing::StrEq("No OpenCL context")));
    }
}

TEST(CLFilterDeathTest, RunsOnAGivenContextWithOpenClSwitchedOff) {
    if (makeContext() == nullptr) {
        GTEST_SKIP() << "no OpenCL platform on this machine";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("MORVA_OPENCL", "0", 1);
            const bool supported = HardwareConfiguration::instance().isOpenClSupported();
            AddFilter filter;
            filter.setCLContext(makeContext());
            const FilterResult result = filter.compileKernels();
            filter.createKernel("add");
            std::fprintf(stderr, "seen: %d %s %d\n", supported, result.code.message().c_str(),
                         filter.getKernel() != nullptr);
            std::fflush(stderr);
            // The runtime's compiler keeps memory until the process ends: leave without the leak check.
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "seen: 0 Success 1");
}

}  // namespace
}  // namespace morva::filterChain
