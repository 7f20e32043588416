// The hardware configuration: its OpenCL probe on the machine's runtime (PoCL on CI, counted through a
// configuration that accepts CPU devices), the MORVA_* switches and a process without an OpenCL library
// (both in fresh processes, since the process-wide configuration reads them once).

#include <filter_chain/hardware_configuration.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <filter_chain/cl_context.h>
#include <filter_chain/opencl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <morva/filesystem.h>
#include <tkv_testing/log_capture.h>
#include <opencv2/core/version.hpp>

#include "opencl_test_support.h"

namespace morva::filterChain {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

const std::string otherBackEnds =
    ", OpenGL ES is NOT supported, CUDA is NOT supported, Metal is NOT supported, Vulkan is NOT supported, "
    "OpenCV version " CV_VERSION " is supported, OpenMP version 4.5 is supported, CPU uses little endian";

std::string thrownBy(HardwareConfiguration& configuration, DeviceType type) {
    try {
        configuration.setDefaultDeviceType(type);
        return "accepted";
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
}

// What the process-wide configuration says in a fresh process: support, default, first log line about the
// given variable, report.
std::string describeInstance(const char* variable) {
    tkv_test::LogCapture log(LogLevel::info);
    HardwareConfiguration& configuration = HardwareConfiguration::instance();
    std::string variableLine = "none";
    for (const std::string& line : log.Texts()) {
        if (line.find(variable) != std::string::npos) {
            variableLine = line.substr(line.find("] ", line.rfind("] [") + 3) + 2);
            break;
        }
    }
    return std::to_string(configuration.isOpenClSupported()) + "|" +
           ::testing::PrintToString(configuration.getDefaultDeviceType()) + "|" + variableLine + "|" +
           thrownBy(configuration, DeviceType::gpuOpencl) + "|" + configuration.getReport();
}

TEST(HardwareConfigurationDeathTest, OpenClSwitchedOffIsNotSupported) {
    for (const char* value : {"0", "false", "OFF", "no"}) {
        SCOPED_TRACE(value);
        testing::expectWithoutOpenClLibrary(
            [value] {
                setenv("MORVA_OPENCL", value, 1);
                return describeInstance("MORVA_OPENCL");
            },
            "0\\|DeviceType::cpu\\|Environment variable MORVA_OPENCL set to false\\|OpenCL is not "
            "supported\\|"
            "OpenCL is NOT supported, OpenGL ES is NOT supported.*little endian");
    }
}

TEST(HardwareConfigurationDeathTest, WithoutAnOpenClLibraryTheDefaultIsTheCpu) {
    testing::expectWithoutOpenClLibrary(
        [] {
            unsetenv("MORVA_OPENCL");
            return describeInstance("MORVA_OPENCL") + "|" + std::to_string(CLContext::isSupported());
        },
        "0\\|DeviceType::cpu\\|none\\|OpenCL is not supported\\|OpenCL is NOT supported, .*OpenCV "
        "version " CV_VERSION " is supported.*\\|0");
}

TEST(HardwareConfigurationDeathTest, InvalidSwitchesAreLoggedAndOthersHaveNoEffect) {
    testing::expectWithoutOpenClLibrary(
        [] {
            setenv("MORVA_OPENCL", "maybe", 1);
            setenv("MORVA_CUDA", "1", 1);
            tkv_test::LogCapture log(LogLevel::info);
            const HardwareConfiguration& configuration = HardwareConfiguration::instance();
            std::string lines;
            for (const std::string& line : log.Texts()) {
                if (line.find("nvironment variable") != std::string::npos) {
                    lines += line.substr(line.find("] ", line.rfind("] [") + 3) + 2) + ";";
                }
            }
            return lines + std::to_string(configuration.isCudaSupported()) +
                   std::to_string(CLContext::isSupported());
        },
        // An invalid MORVA_OPENCL probes as if unset: the library was searched for.
        "Invalid value for environment variable MORVA_OPENCL: maybe;Environment variable MORVA_CUDA set to "
        "true;00");
}

TEST(HardwareConfiguration, CountsAnyOpenClDeviceItIsAskedFor) {
    if (!CLContext::isSupported() || !CLContext().init(CL_DEVICE_TYPE_ALL, nullptr)) {
        GTEST_SKIP() << "no OpenCL device on this machine";
    }
    HardwareConfiguration configuration(CL_DEVICE_TYPE_ALL);
    ASSERT_TRUE(configuration.isOpenClSupported());
    const OpenCLHardwareInfo info = *configuration.getOpenClHardwareInfo();
    EXPECT_FALSE(info.deviceName.empty());
    EXPECT_EQ(configuration.getOpenClVersion(), info.version);
    EXPECT_EQ(configuration.getReport(), info.deviceName + " OpenCL version " +
                                             std::to_string(info.version.major) + "." +
                                             std::to_string(info.version.minor) + " by " + info.vendorName +
                                             " is supported" + otherBackEnds);
    EXPECT_FALSE(configuration.isOpenGlesSupported());
    EXPECT_FALSE(configuration.isCudaSupported());
    EXPECT_EQ(configuration.getOpenGlesVersion(), std::nullopt);

    EXPECT_EQ(configuration.getDefaultDeviceType(), DeviceType::gpuOpencl);
    EXPECT_EQ(thrownBy(configuration, DeviceType::cpuOpencl), "accepted");
    configuration.disableOpenClSupport();
    EXPECT_FALSE(configuration.isOpenClSupported());
    EXPECT_EQ(configuration.getDefaultDeviceType(), DeviceType::cpu);
    EXPECT_EQ(thrownBy(configuration, DeviceType::gpuOpencl), "OpenCL is not supported");
    EXPECT_TRUE(CLContext::isSupported());  // the library stays loaded

    HardwareConfiguration again(CL_DEVICE_TYPE_ALL);
    again.setDefaultDeviceType(DeviceType::cpu);
    again.disableOpenClSupport();
    EXPECT_EQ(again.getDefaultDeviceType(), DeviceType::cpu);
}

TEST(HardwareConfiguration, AcceptsDefaultsOnlyForSupportedBackEnds) {
    HardwareConfiguration configuration(CL_DEVICE_TYPE_ALL);
    configuration.disableOpenClSupport();
    const struct {
        DeviceType type;
        const char* outcome;
    } cases[] = {
        {DeviceType::cpu, "accepted"},
        {DeviceType::gpuOpengl, "OpenGL is not supported"},
        {DeviceType::gpuOpencl, "OpenCL is not supported"},
        {DeviceType::cpuOpencl, "OpenCL is not supported"},
        {DeviceType::gpuCuda, "CUDA is not supported"},
        {DeviceType::gpuMetal, "Metal is not supported"},
        {DeviceType::gpuVulkan, "Invalid device type"},
        {DeviceType::undefined, "Invalid device type"},
        {static_cast<DeviceType>(5), "Invalid device type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrownBy(configuration, c.type), c.outcome) << c.type;
        EXPECT_EQ(configuration.getDefaultDeviceType(), DeviceType::cpu);
    }
}

TEST(HardwareConfiguration, KernelCacheFollowsTheSystemPathUnlessSetItself) {
    HardwareConfiguration configuration(CL_DEVICE_TYPE_ALL);
    const std::string executableDirectory = filesystem::toUtf8(filesystem::getExecutableDirectory());
    EXPECT_EQ(configuration.getSystemPath(), executableDirectory);
    EXPECT_EQ(configuration.getOpenCLKernelPath(), executableDirectory + "/opencl_kernels");
    EXPECT_TRUE(configuration.getTryCacheOpenCLKernels());

    configuration.setSystemPath("/data");
    EXPECT_EQ(configuration.getSystemPath(), "/data");
    EXPECT_EQ(configuration.getOpenCLKernelPath(), "/data/opencl_kernels");
    configuration.setOpenCLKernelPath("/tmp/k");
    EXPECT_EQ(configuration.getOpenCLKernelPath(), "/tmp/k");
    configuration.setSystemPath("");
    EXPECT_EQ(configuration.getSystemPath(), executableDirectory);
    EXPECT_EQ(configuration.getOpenCLKernelPath(), executableDirectory + "/opencl_kernels");
    configuration.setTryCacheOpenCLKernels(false);
    EXPECT_FALSE(configuration.getTryCacheOpenCLKernels());
}

}  // namespace
}  // namespace morva::filterChain
