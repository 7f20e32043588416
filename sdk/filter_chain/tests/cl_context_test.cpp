// The OpenCL context over the run-time loaded entry points: on the machine's runtime (PoCL on CI, a CPU
// device), and in a process without one.

#include <filter_chain/cl_context.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include <filter_chain/opencl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "cl_version_text.h"
#include "opencl_test_support.h"

namespace morva::filterChain {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using testing::expectWithoutOpenClLibrary;

bool hasOpenClPlatform() {
    std::vector<cl::Platform> platforms;
    try {
        cl::Platform::get(&platforms);
    } catch (const cl::Error&) {
        return false;
    }
    return !platforms.empty();
}

TEST(CLContext, ReadsVersionTexts) {
    const struct {
        const char* text;
        int major;
        int minor;
    } cases[] = {
        {"OpenCL 3.0 PoCL 5.0", 3, 0}, {"OpenCL 1.2", 1, 2},   {"OpenCL 2..1", 2, 1},
        {"OpenCL C 1.2", -1, -1},      {"OpenCL 2", -1, -1},   {"OpenCL 2.x", -1, -1},
        {"OpenCL x.2", -1, -1},        {"OpenCL ", -1, -1},    {"OpenCL 1.1 Vendor", 1, 1},
        {"Xyzabc 2.1", 2, 1},          {"OpenCL -1.5", -1, 5},
    };
    for (const auto& c : cases) {
        int major = 7;
        int minor = 7;
        parseVersionString(c.text, major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
    int major = 0;
    int minor = 0;
    EXPECT_THROW(parseVersionString("OpenCL", major, minor), std::out_of_range);

    // From 1.2 on.
    EXPECT_FALSE(isAcceptedVersion(1, 1));
    EXPECT_TRUE(isAcceptedVersion(1, 2));
    EXPECT_TRUE(isAcceptedVersion(2, 0));
    EXPECT_TRUE(isAcceptedVersion(3, 0));
    EXPECT_FALSE(isAcceptedVersion(-1, -1));
}

TEST(CLContext, ExtensionNamesMatchWhole) {
    const CLContext context;
    EXPECT_TRUE(context.checkExtension("cl_khr_fp16 cl_khr_fp64", "cl_khr_fp64"));
    EXPECT_TRUE(context.checkExtension("cl_khr_fp16 cl_khr_fp64", "cl_khr_fp16"));
    EXPECT_TRUE(context.checkExtension("cl_khr_fp16", "cl_khr_fp16"));
    EXPECT_TRUE(context.checkExtension("a  cl_khr_fp16 ", "cl_khr_fp16"));
    EXPECT_FALSE(context.checkExtension("cl_khr_fp16 ", "cl_khr_fp1"));
    EXPECT_FALSE(context.checkExtension("", "cl_khr_fp16"));
    EXPECT_FALSE(context.checkExtension("cl_khr_fp16", ""));
}

TEST(CLContext, BeforeInitHoldsNothingAndReportsOneLine) {
    CLContext context;
    EXPECT_FALSE(context.isInitialized());
    EXPECT_EQ(context.getDeviceType(), 0xFFFFFFFFu);
    EXPECT_STREQ(context.getVendorName(), "");
    EXPECT_EQ(context.getVersion(), (morva::Version{0, 0, 0}));
    EXPECT_EQ(context.getNumPlatforms(), 0u);
    EXPECT_EQ(context.getNumDevices(0), 0u);
    EXPECT_EQ(context.getPlatform(0), nullptr);
    EXPECT_EQ(context.getDevice(0, 0), nullptr);
    EXPECT_EQ(context.getContext(0), nullptr);
    EXPECT_EQ(context.getCommandQueue(0, 0), nullptr);
    EXPECT_EQ(context.getQelContext(), nullptr);
    EXPECT_FALSE(context.isGPU(0, 0));
    EXPECT_FALSE(context.isOpenGLInteropEnabled());
    const OpenCLHardwareInfo info = context.getInfo(0, 0);
    EXPECT_EQ(info.deviceName, "");
    EXPECT_EQ(info.maxComputeUnits, 0u);

    tkv_test::LogCapture log(LogLevel::info);
    context.printInfo();
    EXPECT_EQ(context.getGLContext(), nullptr);
    context.setGLContext(nullptr);
    EXPECT_THAT(log.Texts(),
                ElementsAre(EndsWith("] [CLContext::printInfo]: OpenCL is not supported"),
                            EndsWith("] OpenGL isn't supported"), EndsWith("] OpenGL isn't supported")));
}

// Counts the engine contexts alive and remembers the device version the last one was made for.
struct EngineProbe : qel::Context {
    static inline int alive = 0;
    static inline std::string deviceVersion;
    EngineProbe() { ++alive; }
    ~EngineProbe() override { --alive; }
};

TEST(CLContext, FindsTheRuntimesDevices) {
    if (!hasOpenClPlatform()) {
        GTEST_SKIP() << "no OpenCL platform on this machine";
    }
    CLContext::setQelContextMaker(
        [](const cl::CommandQueue& queue, const cl::Device&, const std::string& version) {
            EXPECT_NE(queue(), nullptr);
            EngineProbe::deviceVersion = version;
            return std::make_unique<EngineProbe>();
        });
    {
        CLContext context;
        ASSERT_TRUE(context.init(CL_DEVICE_TYPE_ALL, nullptr));
        EXPECT_TRUE(CLContext::isSupported());
        EXPECT_EQ(context.getDeviceType(), 0xFFFFFFFFu);
        ASSERT_GE(context.getNumPlatforms(), 1u);
        ASSERT_GE(context.getNumDevices(0), 1u);
        ASSERT_NE(context.getCommandQueue(0, 0), nullptr);
        EXPECT_NE((*context.getCommandQueue(0, 0))(), nullptr);
        EXPECT_NE(context.getContext(0), nullptr);
        EXPECT_EQ(context.getDevice(0, context.getNumDevices(0)), nullptr);
        EXPECT_GE(context.getVersion(), (morva::Version{1, 2, 0}));

        const OpenCLHardwareInfo info = context.getInfo(0, 0);
        std::cout << "OpenCL device: " << info.deviceName << " (" << info.deviceVersion << ", "
                  << info.vendorName << ")\n";
        EXPECT_FALSE(info.deviceName.empty());
        EXPECT_EQ(info.version, context.getVersion());
        EXPECT_GT(info.maxComputeUnits, 0u);
        EXPECT_GT(info.globalMemSize, 0u);
        EXPECT_EQ(context.getInfo(5, 0).deviceName, "");
        EXPECT_EQ(context.getInfo(5, 0).version, context.getVersion());

        EXPECT_NE(context.getQelContext(), nullptr);
        EXPECT_EQ(EngineProbe::alive, 1);
        EXPECT_EQ(EngineProbe::deviceVersion, info.deviceVersion);

        tkv_test::LogCapture log(LogLevel::info);
        context.printInfo();
        EXPECT_THAT(log.Texts(), Contains(EndsWith("] Device name: " + info.deviceName)));
        EXPECT_THAT(log.Texts(), Contains(EndsWith("] Number of platforms: " +
                                                   std::to_string(context.getNumPlatforms()))));

        // A vendor that no device has: nothing accepted, versions back to 0.
        EXPECT_FALSE(context.init(CL_DEVICE_TYPE_ALL, "no such vendor"));
        EXPECT_EQ(context.getVersion(), (morva::Version{0, 0, 0}));
        EXPECT_EQ(context.getInfo(0, 0).deviceName, "");

        // Again on the same object, filtered by the device's own vendor.
        ASSERT_TRUE(context.init(CL_DEVICE_TYPE_ALL, info.vendorName.c_str()));
        EXPECT_EQ(context.getVendorName(), info.vendorName);
        EXPECT_EQ(EngineProbe::alive, 1);  // the earlier engine context was replaced
    }
    EXPECT_EQ(EngineProbe::alive, 0);
    CLContext::setQelContextMaker(nullptr);
}

TEST(CLContext, APlatformWithoutADeviceOfTheTypeIsSkipped) {
    if (!hasOpenClPlatform()) {
        GTEST_SKIP() << "no OpenCL platform on this machine";
    }
    // A mask no device has: every platform's device query fails, which is not an error.
    CLContext context;
    EXPECT_FALSE(context.init(CL_DEVICE_TYPE_CUSTOM, nullptr));
    EXPECT_EQ(context.getNumPlatforms(), 0u);
    EXPECT_EQ(context.getDeviceType(), CL_DEVICE_TYPE_CUSTOM);
    // The same object comes up for any device afterwards (as the OpenCL pipeline retries).
    EXPECT_TRUE(context.init(CL_DEVICE_TYPE_ALL, nullptr));
    EXPECT_EQ(context.isGPU(0, 0), context.getDevice(0, 0)->getInfo<CL_DEVICE_TYPE>() == CL_DEVICE_TYPE_GPU);
}

TEST(CLContextDeathTest, WithoutAnOpenClLibraryInitFails) {
    expectWithoutOpenClLibrary(
        [] {
            CLContext context;
            const bool ready = context.init(CL_DEVICE_TYPE_ALL, nullptr);
            return std::to_string(CLContext::isSupported()) + " " + std::to_string(ready) + " " +
                   std::to_string(context.getNumPlatforms()) + " " + std::to_string(context.getDeviceType());
        },
        "0 0 0 4294967295");
}

}  // namespace
}  // namespace morva::filterChain
