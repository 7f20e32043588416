// The generic pipeline and the OpenCL pipeline. With an OpenCL runtime (PoCL on CI) the OpenCL pipeline makes
// its own context, on a CPU device when there is no GPU; without one it must refuse members and compiling
// rather than pretend to have a device.

#include <filter_chain/cl_pipeline.h>
#include <filter_chain/generic_pipeline.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <filter_chain/cl_context.h>
#include <filter_chain/device_filters.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "opencl_test_support.h"
#include "pipeline_test_filters.h"

namespace morva::filterChain {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using testing::MemberFilter;

// An OpenCL filter that lets itself be made without an interface of its own.
class TestCLFilter : public CLFilter {
public:
    const char* getDescription() const override { return "OpenCL test filter"; }
    void release() override { delete this; }
    FilterResult compileKernels() override { return CLFilter::compileKernels(); }

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

TEST(GenericPipeline, IsDeviceNeutralAndCompilesToItsMembersOutcome) {
    const FilterPtr owned(GenericPipeline::create("generic"));
    auto& pipeline = dynamic_cast<GenericPipeline&>(*owned);
    EXPECT_STREQ(pipeline.getName(), "generic");
    EXPECT_EQ(pipeline.getDeviceType(), DeviceType::undefined);
    EXPECT_STREQ(pipeline.getDescription(), "Default pipeline");
    EXPECT_EQ(pipeline.getType(), FilterType::pipeline);
    EXPECT_TRUE(isReady(pipeline.compile()));

    MemberFilter good;
    MemberFilter failing("failing");
    failing.compileOutcome = make_error_code(errc::openClKernelCompileFailed);
    pipeline.addFilter(&good);
    pipeline.addFilter(&failing);
    tkv_test::LogCapture log(LogLevel::error);
    const FilterResult result = pipeline.compile();
    EXPECT_EQ(result.code, make_error_code(errc::openClKernelCompileFailed));
    EXPECT_EQ(result.filter, &failing);
}

TEST(CLPipeline, StartsWithoutAContext) {
    const std::unique_ptr<CLPipeline, FilterRelease> pipeline(CLPipeline::create("cl"));
    EXPECT_EQ(pipeline->getDeviceType(), DeviceType::gpuOpencl);
    EXPECT_STREQ(pipeline->getDescription(), "OpenCL pipeline");
    EXPECT_FALSE(pipeline->isOpenGLInteropEnabled());
    EXPECT_EQ(pipeline->getContext(), nullptr);
    EXPECT_EQ(pipeline->getCLDeviceType(), 0u);
    EXPECT_STREQ(pipeline->getVendorName(), "");
}

TEST(CLPipelineDeathTest, WithoutAnOpenClLibraryRefusesMembersAndCompiling) {
    testing::expectWithoutOpenClLibrary(
        [] {
            CLPipeline pipeline("cl");
            MemberFilter member;
            tkv_test::LogCapture log(LogLevel::error);
            std::string refusal = "joined";
            try {
                pipeline.addFilter(&member);
            } catch (const std::runtime_error& error) {
                refusal = error.what();
            }
            const FilterResult result = pipeline.compile();
            const std::vector<std::string> lines = log.Texts();
            return refusal + "|" + std::to_string(pipeline.hasFilter(&member)) + "|" +
                   std::to_string(member.getPipeline() != nullptr) + "|" +
                   std::to_string(pipeline.getContext() != nullptr) + "|" + result.code.message() + "|" +
                   std::to_string(result.filter == &pipeline) + "|" + std::to_string(lines.size()) + "|" +
                   (lines.empty() ? std::string() : lines.back()) + "|" +
                   std::to_string(pipeline.initializeContext(4, std::shared_ptr<GLContext>(), nullptr));
        },
        "Failed to initialize the OpenCL context\\|0\\|0\\|0\\|No OpenCL context\\|1\\|1\\|.*Filter "
        "\"Pipeline\" "
        "failed: No OpenCL context\\|0");
}

TEST(CLPipeline, MakesItsOwnContextOnAnyOpenClDevice) {
    if (!CLContext::isSupported() || !CLContext().init(0xFFFFFFFF, nullptr)) {
        GTEST_SKIP() << "no OpenCL device on this machine";
    }
    CLPipeline pipeline("cl");
    MemberFilter member;
    pipeline.addFilter(&member);
    const std::shared_ptr<CLContext> context = pipeline.getContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isInitialized());
    EXPECT_EQ(member.clContext, context);
    EXPECT_GE(context->getNumDevices(0), 1u);
    // A CPU runtime such as PoCL serves the pipeline as an OpenCL CPU device.
    EXPECT_EQ(pipeline.getDeviceType(), context->isGPU(0, 0) ? DeviceType::gpuOpencl : DeviceType::cpuOpencl);
    EXPECT_TRUE(isReady(pipeline.compile()));
    EXPECT_EQ(pipeline.getContext(), context);  // compiling keeps the context
}

TEST(CLPipeline, AGivenContextIsHandedToMembersWithoutNewAttempts) {
    CLPipeline pipeline("cl");
    const auto context = std::make_shared<CLContext>();
    pipeline.setContext(context);
    MemberFilter member;
    pipeline.addFilter(&member);
    EXPECT_EQ(member.clContext, context);
    EXPECT_EQ(context->getDeviceType(), 0xFFFFFFFFu);  // no initialisation was tried
    EXPECT_EQ(pipeline.getContext(), context);

    // The context never came up: the OpenCL member says so when compiled.
    auto* clMember = new TestCLFilter();
    pipeline.addFilter(FilterPtr(clMember));
    EXPECT_EQ(clMember->getCLContext(), context);
    const FilterResult result = pipeline.compile();
    EXPECT_EQ(result.code, make_error_code(errc::openClNotSupported));
    EXPECT_EQ(result.filter, clMember);

    // A failed initialisation keeps the held context.
    EXPECT_FALSE(pipeline.initializeContext(4, "NVIDIA"));
    EXPECT_EQ(pipeline.getContext(), context);
    EXPECT_EQ(pipeline.getCLDeviceType(), 4u);
}

}  // namespace
}  // namespace morva::filterChain
