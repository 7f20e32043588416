#include <filter_chain/hardware_configuration.h>

#include <omp.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include <filter_chain/cl_context.h>
#include <fmt/format.h>
#include <morva/filesystem.h>
#include <morva/log.h>
#include <morva/strings.h>
#include <opencv2/core/version.hpp>

namespace morva::filterChain {

namespace {

constexpr unsigned long long clDeviceTypeGpu = 4;

std::string openMpPiece() {
#ifdef _OPENMP
    constexpr struct {
        long date;
        const char* version;
    } versions[] = {{200203, "2.0"}, {200505, "2.5"}, {200805, "3.0"},
                    {201107, "3.1"}, {201307, "4.0"}, {201511, "4.5"}};
    for (const auto& known : versions) {
        if (known.date == _OPENMP) {
            return fmt::format(", OpenMP version {} is supported", known.version);
        }
    }
    return fmt::format(", OpenMP version build date {}", static_cast<long>(_OPENMP));
#else
    return ", OpenMP is NOT supported";
#endif
}

}  // namespace

struct HardwareConfiguration::Impl_ {
    std::optional<OpenCLHardwareInfo> openCl;
    std::optional<OpenGLHardwareInfo> openGl;
    std::optional<CudaHardwareInfo> cuda;
    std::optional<MetalHardwareInfo> metal;
    std::optional<VulkanHardwareInfo> vulkan;
    DeviceType defaultDeviceType = DeviceType::cpu;
    std::filesystem::path systemPath;
    std::filesystem::path openClKernelPath;
    bool tryCacheOpenClKernels = true;
    std::string report;

    static std::optional<bool> parseEnvFlag(const char* name) {
        const char* text = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read once, at start-up
        if (text == nullptr) {
            return std::nullopt;
        }
        const std::optional<bool> value = morva::parseBool(text);
        if (value) {
            log::info("Environment variable {} set to {}", name, *value);
        } else {
            log::error("Invalid value for environment variable {}: {}", name, text);
        }
        return value;
    }

    void setSystemPath(std::filesystem::path path) {
        systemPath = path.empty() ? morva::filesystem::getExecutableDirectory() : std::move(path);
        openClKernelPath = morva::filesystem::join(systemPath, "opencl_kernels");
    }

    void checkHardware(unsigned long long openClDeviceType) {
        openCl.reset();
        openGl.reset();
        cuda.reset();
        metal.reset();
        vulkan.reset();
        const std::optional<bool> useOpenCl = parseEnvFlag("MORVA_OPENCL");
        for (const char* unused : {"MORVA_OPENGL", "MORVA_CUDA", "MORVA_METAL", "MORVA_VULKAN"}) {
            parseEnvFlag(unused);
        }
        if (useOpenCl.value_or(true)) {
            CLContext context;
            if (context.init(openClDeviceType, nullptr)) {
                openCl = context.getInfo(0, 0);
                context.printInfo();
            }
        }
        evaluateDefaultDeviceType();
        report = buildReport();
        log::info("{}", report);
    }

    void evaluateDefaultDeviceType() {
        defaultDeviceType = cuda     ? DeviceType::gpuCuda
                            : openCl ? DeviceType::gpuOpencl
                            : openGl ? DeviceType::gpuOpengl
                                     : DeviceType::cpu;
    }

    std::string buildReport() const {
        std::string text = openCl
                               ? fmt::format("{} OpenCL version {}.{} by {} is supported", openCl->deviceName,
                                             openCl->version.major, openCl->version.minor, openCl->vendorName)
                               : std::string("OpenCL is NOT supported");
        text += openGl ? fmt::format(", OpenGL ES version {}.{} is supported", openGl->version.major,
                                     openGl->version.minor)
                       : std::string(", OpenGL ES is NOT supported");
        text += cuda
                    ? fmt::format(", CUDA version {}.{} is supported", cuda->majorVersion, cuda->minorVersion)
                    : std::string(", CUDA is NOT supported");
        text += metal ? fmt::format(", {} Metal {} is supported", metal->deviceName, metal->version)
                      : std::string(", Metal is NOT supported");
        text += vulkan ? fmt::format(", {} Vulkan {} is supported", vulkan->deviceName, vulkan->version)
                       : std::string(", Vulkan is NOT supported");
        text += fmt::format(", OpenCV version {} is supported", CV_VERSION);
        text += openMpPiece();
        text += ", CPU uses little endian";
        return text;
    }
};

HardwareConfiguration& HardwareConfiguration::instance() {
    static HardwareConfiguration configuration(clDeviceTypeGpu);
    return configuration;
}

HardwareConfiguration::HardwareConfiguration(unsigned long long openClDeviceType) {
    auto impl = std::make_unique<Impl_>();
    impl->setSystemPath({});
    impl_ = std::move(impl);
    impl_->checkHardware(openClDeviceType);
}

HardwareConfiguration::~HardwareConfiguration() = default;

bool HardwareConfiguration::isOpenClSupported() const noexcept {
    return impl_->openCl.has_value();
}
bool HardwareConfiguration::isOpenGlesSupported() const noexcept {
    return impl_->openGl.has_value();
}
bool HardwareConfiguration::isCudaSupported() const noexcept {
    return impl_->cuda.has_value();
}
bool HardwareConfiguration::isMetalSupported() const noexcept {
    return impl_->metal.has_value();
}
bool HardwareConfiguration::isVulkanSupported() const noexcept {
    return impl_->vulkan.has_value();
}

std::optional<morva::Version> HardwareConfiguration::getOpenClVersion() const {
    return impl_->openCl ? std::optional(impl_->openCl->version) : std::nullopt;
}
std::optional<morva::Version> HardwareConfiguration::getOpenGlesVersion() const {
    return impl_->openGl ? std::optional(impl_->openGl->version) : std::nullopt;
}
std::optional<OpenCLHardwareInfo> HardwareConfiguration::getOpenClHardwareInfo() const {
    return impl_->openCl;
}
std::optional<OpenGLHardwareInfo> HardwareConfiguration::getOpenGlHardwareInfo() const {
    return impl_->openGl;
}
std::optional<CudaHardwareInfo> HardwareConfiguration::getCudaHardwareInfo() const {
    return impl_->cuda;
}
std::optional<MetalHardwareInfo> HardwareConfiguration::getMetalHardwareInfo() const {
    return impl_->metal;
}
std::optional<VulkanHardwareInfo> HardwareConfiguration::getVulkanHardwareInfo() const {
    return impl_->vulkan;
}
bool HardwareConfiguration::isOpenGLESTextureFloatSupported() const noexcept {
    return impl_->openGl && impl_->openGl->textureFloatSupported;
}
bool HardwareConfiguration::isOpenGLESTextureFloatLinearSupported() const noexcept {
    return impl_->openGl && impl_->openGl->textureFloatLinearSupported;
}

void HardwareConfiguration::disableOpenClSupport() {
    impl_->openCl.reset();
    if (impl_->defaultDeviceType == DeviceType::gpuOpencl ||
        impl_->defaultDeviceType == DeviceType::cpuOpencl) {
        impl_->evaluateDefaultDeviceType();
    }
}

void HardwareConfiguration::disableOpenGlesSupport() {
    impl_->openGl.reset();
    if (impl_->defaultDeviceType == DeviceType::gpuOpengl) {
        impl_->evaluateDefaultDeviceType();
    }
}

void HardwareConfiguration::disableCudaSupport() {
    impl_->cuda.reset();
    if (impl_->defaultDeviceType == DeviceType::gpuCuda) {
        impl_->evaluateDefaultDeviceType();
    }
}

DeviceType HardwareConfiguration::getDefaultDeviceType() const noexcept {
    return impl_->defaultDeviceType;
}

void HardwareConfiguration::setDefaultDeviceType(DeviceType type) {
    const auto require = [](bool supported, const char* text) {
        if (!supported) {
            throw std::invalid_argument(text);
        }
    };
    switch (type) {
        case DeviceType::cpu:
            break;
        case DeviceType::gpuOpengl:
            require(isOpenGlesSupported(), "OpenGL is not supported");
            break;
        case DeviceType::gpuOpencl:
        case DeviceType::cpuOpencl:
            require(isOpenClSupported(), "OpenCL is not supported");
            break;
        case DeviceType::gpuCuda:
            require(isCudaSupported(), "CUDA is not supported");
            break;
        case DeviceType::gpuMetal:
            require(isMetalSupported(), "Metal is not supported");
            break;
        default:
            throw std::invalid_argument("Invalid device type");
    }
    impl_->defaultDeviceType = type;
}

std::string HardwareConfiguration::getSystemPath() const {
    return morva::filesystem::toUtf8(impl_->systemPath);
}

void HardwareConfiguration::setSystemPath(const std::string& path) {
    impl_->setSystemPath(std::filesystem::path(path));
}

std::string HardwareConfiguration::getOpenCLKernelPath() const {
    return morva::filesystem::toUtf8(impl_->openClKernelPath);
}

void HardwareConfiguration::setOpenCLKernelPath(const std::string& path) {
    impl_->openClKernelPath = std::filesystem::path(path);
}

bool HardwareConfiguration::getTryCacheOpenCLKernels() const noexcept {
    return impl_->tryCacheOpenClKernels;
}

void HardwareConfiguration::setTryCacheOpenCLKernels(bool tryCache) noexcept {
    impl_->tryCacheOpenClKernels = tryCache;
}

int HardwareConfiguration::getMaxNumThreads() {
    return omp_get_max_threads();
}

int HardwareConfiguration::getNumThreads() {
    return omp_get_num_threads();
}

void HardwareConfiguration::setNumThreads(int count) {
    omp_set_num_threads(count);
}

std::string HardwareConfiguration::getReport() const {
    return impl_->report;
}

}  // namespace morva::filterChain
