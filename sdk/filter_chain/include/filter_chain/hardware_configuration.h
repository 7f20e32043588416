#pragma once
// The process-wide record of which compute back ends may be used: built on first use, when it reads the
// MORVA_OPENCL, MORVA_OPENGL, MORVA_CUDA, MORVA_METAL and MORVA_VULKAN flags, probes OpenCL (unless
// MORVA_OPENCL is false), chooses the default device type and logs a one-line hardware report. Only OpenCL
// is detected; the other back ends have records that nothing fills.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <filter_chain/enums.h>
#include <filter_chain/opencl_hardware_info.h>
#include <morva/version.h>

namespace morva::filterChain {

struct OpenGLHardwareInfo {
    morva::Version version;
    bool textureFloatSupported = false;
    bool textureFloatLinearSupported = false;
};

struct CudaHardwareInfo {
    std::string deviceName;
    std::int32_t majorVersion = 0;
    std::int32_t minorVersion = 0;
};

struct MetalHardwareInfo {
    std::string deviceName;
    std::int32_t version = 0;
};

struct VulkanHardwareInfo {
    std::string deviceName;
    std::int32_t version = 0;
};

class HardwareConfiguration {
public:
    // The process-wide configuration; the first call probes OpenCL GPUs, concurrent first callers wait.
    static HardwareConfiguration& instance();

    // A configuration of its own that probes the given OpenCL device-type mask (the process-wide one
    // probes GPUs); for tools and tests that want a CPU device such as PoCL counted.
    explicit HardwareConfiguration(unsigned long long openClDeviceType);
    HardwareConfiguration(const HardwareConfiguration&) = delete;
    HardwareConfiguration& operator=(const HardwareConfiguration&) = delete;
    ~HardwareConfiguration();

    bool isOpenClSupported() const noexcept;
    bool isOpenGlesSupported() const noexcept;
    bool isCudaSupported() const noexcept;
    bool isMetalSupported() const noexcept;
    bool isVulkanSupported() const noexcept;

    std::optional<morva::Version> getOpenClVersion() const;
    std::optional<morva::Version> getOpenGlesVersion() const;
    std::optional<OpenCLHardwareInfo> getOpenClHardwareInfo() const;
    std::optional<OpenGLHardwareInfo> getOpenGlHardwareInfo() const;
    std::optional<CudaHardwareInfo> getCudaHardwareInfo() const;
    std::optional<MetalHardwareInfo> getMetalHardwareInfo() const;
    std::optional<VulkanHardwareInfo> getVulkanHardwareInfo() const;
    bool isOpenGLESTextureFloatSupported() const noexcept;
    bool isOpenGLESTextureFloatLinearSupported() const noexcept;

    // Drop the record; a default device type of that back end is chosen again. The OpenCL library stays
    // loaded.
    void disableOpenClSupport();
    void disableOpenGlesSupport();
    void disableCudaSupport();

    DeviceType getDefaultDeviceType() const noexcept;
    // std::invalid_argument ("OpenCL is not supported", "Invalid device type", ...) for a type whose back
    // end is missing; the default then stays.
    void setDefaultDeviceType(DeviceType type);

    std::string getSystemPath() const;
    // An empty path means the executable's directory; the kernel-cache directory becomes
    // <path>/opencl_kernels.
    void setSystemPath(const std::string& path);
    std::string getOpenCLKernelPath() const;
    // Exactly this directory; nothing is created or checked.
    void setOpenCLKernelPath(const std::string& path);
    bool getTryCacheOpenCLKernels() const noexcept;
    void setTryCacheOpenCLKernels(bool tryCache) noexcept;

    // OpenMP's thread counts; nothing is stored here.
    static int getMaxNumThreads();
    static int getNumThreads();
    static void setNumThreads(int count);

    // The one-line report logged when the configuration was built.
    std::string getReport() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain
