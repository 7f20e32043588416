#include <filter_chain/cl_context.h>

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include <filter_chain/opencl.h>
#include <filter_chain/opencl_library.h>
#include <morva/annotated_mutex.h>
#include <morva/log.h>

#include "cl_version_text.h"

namespace morva::filterChain {

namespace {

struct QelContextMakerSlot {
    morva::Mutex mutex;
    CLContext::QelContextMaker maker MORVA_GUARDED_BY(mutex);
};

QelContextMakerSlot& qelContextMakerSlot() {
    static QelContextMakerSlot slot;
    return slot;
}

constexpr const char* separator = "=====================================================";

const char* yesNo(cl_bool value) {
    return value != CL_FALSE ? "Yes" : "No";
}

}  // namespace

struct CLContext::Impl_ {
    unsigned long long deviceType = CL_DEVICE_TYPE_ALL;
    std::vector<cl::Platform> platforms;
    std::vector<std::vector<cl::Device>> devices;
    std::vector<cl::Context> contexts;
    std::vector<std::vector<cl::CommandQueue>> queues;
    std::string vendorName;
    std::unique_ptr<qel::Context> qelContext;

    // The accepted devices of one platform, in runtime order; none when the platform has no device of the
    // mask.
    std::vector<cl::Device> acceptedDevices(const cl::Platform& platform, const char* vendorFilter) {
        std::vector<cl::Device> all;
        try {
            platform.getDevices(deviceType, &all);
        } catch (const cl::Error& error) {
            if (error.err() != CL_DEVICE_NOT_FOUND) {
                throw;
            }
        }
        std::vector<cl::Device> accepted;
        for (cl::Device& device : all) {
            if (vendorFilter != nullptr) {
                std::string vendor = device.getInfo<CL_DEVICE_VENDOR>();
                if (vendor.find(vendorFilter) == std::string::npos) {
                    continue;
                }
                if (!versionAccepted(device)) {
                    continue;
                }
                vendorName = std::move(vendor);
            } else if (!versionAccepted(device)) {
                continue;
            }
            accepted.push_back(std::move(device));
        }
        return accepted;
    }

    static bool versionAccepted(const cl::Device& device) {
        int major = 0;
        int minor = 0;
        parseVersionString(device.getInfo<CL_DEVICE_VERSION>(), major, minor);
        return isAcceptedVersion(major, minor);
    }

    // Context and queues of platform p over its accepted devices; true when some queue was made.
    bool setUpPlatform(std::size_t p, std::vector<cl::Device> accepted) {
        contexts[p] = cl::Context(accepted);
        devices[p] = std::move(accepted);
        queues[p].resize(devices[p].size());
        bool anyQueue = false;
        for (std::size_t d = 0; d < devices[p].size(); ++d) {
            try {
                queues[p][d] = cl::CommandQueue(contexts[p], devices[p][d], 0);
                anyQueue = true;
            } catch (const cl::Error&) {
                // A device without a queue stays listed; its entry is an empty handle.
            }
        }
        return anyQueue;
    }

    void removePlatform(std::size_t p) {
        const auto at = static_cast<std::ptrdiff_t>(p);
        queues.erase(queues.begin() + at);
        contexts.erase(contexts.begin() + at);
        devices.erase(devices.begin() + at);
        platforms.erase(platforms.begin() + at);
    }
};

CLContext::CLContext() : impl_(std::make_unique<Impl_>()) {}

CLContext::~CLContext() {
    impl_->queues.clear();
    impl_->contexts.clear();
    impl_->devices.clear();
    impl_->platforms.clear();
    impl_->qelContext.reset();
}

bool CLContext::isSupported() {
    return fetchOpenClLibrary().isLoaded();
}

bool CLContext::init(unsigned long long deviceType, const char* vendorFilter) {
    impl_->deviceType = deviceType;
    ready_ = isSupported();
    if (!ready_) {
        return false;
    }
    try {
        cl::Platform::get(&impl_->platforms);
    } catch (const cl::Error&) {
        impl_->platforms.clear();
    }
    const std::size_t count = impl_->platforms.size();
    if (count == 0) {
        ready_ = false;
        return false;
    }
    impl_->devices.resize(count);
    impl_->contexts.resize(count);
    impl_->queues.resize(count);

    // A platform is kept when one of its devices got a queue; one without a device of the mask, or whose
    // OpenCL calls fail, is skipped without spoiling the others.
    std::vector<bool> usable(count, false);
    for (std::size_t p = 0; p < count; ++p) {
        try {
            std::vector<cl::Device> accepted = impl_->acceptedDevices(impl_->platforms[p], vendorFilter);
            impl_->devices[p].clear();
            if (!accepted.empty()) {
                usable[p] = impl_->setUpPlatform(p, std::move(accepted));
            }
        } catch (const cl::Error&) {
            usable[p] = false;
        }
    }
    for (std::size_t p = count; p-- > 0;) {
        if (!usable[p]) {
            impl_->removePlatform(p);
        }
    }
    ready_ = !impl_->platforms.empty();
    if (!ready_) {
        majorVersion_ = 0;
        minorVersion_ = 0;
        return false;
    }
    parseVersionString(impl_->devices[0][0].getInfo<CL_DEVICE_VERSION>(), majorVersion_, minorVersion_);
    createQelContext();
    return ready_;
}

unsigned CLContext::getDeviceType() const noexcept {
    return static_cast<unsigned>(impl_->deviceType);
}

const char* CLContext::getVendorName() const noexcept {
    return impl_->vendorName.c_str();
}

unsigned CLContext::getNumPlatforms() const noexcept {
    return static_cast<unsigned>(impl_->platforms.size());
}

unsigned CLContext::getNumDevices(unsigned platform) const noexcept {
    return platform < impl_->devices.size() ? static_cast<unsigned>(impl_->devices[platform].size()) : 0;
}

cl::Platform* CLContext::getPlatform(unsigned platform) noexcept {
    return platform < impl_->platforms.size() ? &impl_->platforms[platform] : nullptr;
}

const cl::Platform* CLContext::getPlatform(unsigned platform) const noexcept {
    return const_cast<CLContext*>(this)->getPlatform(platform);
}

cl::Device* CLContext::getDevice(unsigned platform, unsigned device) noexcept {
    if (platform >= impl_->devices.size() || device >= impl_->devices[platform].size()) {
        return nullptr;
    }
    return &impl_->devices[platform][device];
}

const cl::Device* CLContext::getDevice(unsigned platform, unsigned device) const noexcept {
    return const_cast<CLContext*>(this)->getDevice(platform, device);
}

cl::Context* CLContext::getContext(unsigned platform) noexcept {
    return platform < impl_->contexts.size() ? &impl_->contexts[platform] : nullptr;
}

const cl::Context* CLContext::getContext(unsigned platform) const noexcept {
    return const_cast<CLContext*>(this)->getContext(platform);
}

cl::CommandQueue* CLContext::getCommandQueue(unsigned platform, unsigned device) noexcept {
    if (platform >= impl_->queues.size() || device >= impl_->queues[platform].size()) {
        return nullptr;
    }
    return &impl_->queues[platform][device];
}

const cl::CommandQueue* CLContext::getCommandQueue(unsigned platform, unsigned device) const noexcept {
    return const_cast<CLContext*>(this)->getCommandQueue(platform, device);
}

qel::Context* CLContext::getQelContext() noexcept {
    return impl_->qelContext.get();
}

void CLContext::createQelContext() {
    const cl::Device& device = impl_->devices.at(0).at(0);
    const std::string version = device.getInfo<CL_DEVICE_VERSION>();
    QelContextMaker maker;
    {
        QelContextMakerSlot& slot = qelContextMakerSlot();
        const morva::MutexLock lock(slot.mutex);
        maker = slot.maker;
    }
    impl_->qelContext = maker ? maker(impl_->queues.at(0).at(0), device, version) : nullptr;
}

void CLContext::setQelContextMaker(QelContextMaker maker) {
    QelContextMakerSlot& slot = qelContextMakerSlot();
    const morva::MutexLock lock(slot.mutex);
    slot.maker = std::move(maker);
}

bool CLContext::isGPU(unsigned platform, unsigned device) const {
    const cl::Device* found = getDevice(platform, device);
    return found != nullptr && found->getInfo<CL_DEVICE_TYPE>() == CL_DEVICE_TYPE_GPU;
}

bool CLContext::checkExtension(const std::string& extensions, const std::string& name) const {
    std::size_t start = 0;
    while (start <= extensions.size()) {
        const std::size_t end = std::min(extensions.find(' ', start), extensions.size());
        if (end > start && extensions.compare(start, end - start, name) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

OpenCLHardwareInfo CLContext::getInfo(unsigned platform, unsigned device) const {
    OpenCLHardwareInfo info;
    info.version = getVersion();
    const cl::Device* found = getDevice(platform, device);
    if (!ready_ || found == nullptr) {
        return info;
    }
    info.deviceName = found->getInfo<CL_DEVICE_NAME>();
    info.vendorName = found->getInfo<CL_DEVICE_VENDOR>();
    info.deviceVersion = found->getInfo<CL_DEVICE_VERSION>();
    info.driverVersion = found->getInfo<CL_DRIVER_VERSION>();
    info.maxComputeUnits = found->getInfo<CL_DEVICE_MAX_COMPUTE_UNITS>();
    info.maxClockFrequency = found->getInfo<CL_DEVICE_MAX_CLOCK_FREQUENCY>();
    info.globalMemSize = found->getInfo<CL_DEVICE_GLOBAL_MEM_SIZE>();
    info.globalMemCacheSize = found->getInfo<CL_DEVICE_GLOBAL_MEM_CACHE_SIZE>();
    info.localMemSize = found->getInfo<CL_DEVICE_LOCAL_MEM_SIZE>();
    info.maxConstantBufferSize = found->getInfo<CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE>();
    info.maxMemAllocSize = found->getInfo<CL_DEVICE_MAX_MEM_ALLOC_SIZE>();
    info.memBaseAddrAlign = found->getInfo<CL_DEVICE_MEM_BASE_ADDR_ALIGN>();
    info.minDataTypeAlignSize = found->getInfo<CL_DEVICE_MIN_DATA_TYPE_ALIGN_SIZE>();
    info.preferredVectorWidthChar = found->getInfo<CL_DEVICE_PREFERRED_VECTOR_WIDTH_CHAR>();
    info.preferredVectorWidthShort = found->getInfo<CL_DEVICE_PREFERRED_VECTOR_WIDTH_SHORT>();
    info.preferredVectorWidthInt = found->getInfo<CL_DEVICE_PREFERRED_VECTOR_WIDTH_INT>();
    info.preferredVectorWidthLong = found->getInfo<CL_DEVICE_PREFERRED_VECTOR_WIDTH_LONG>();
    info.preferredVectorWidthFloat = found->getInfo<CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT>();
    info.preferredVectorWidthDouble = found->getInfo<CL_DEVICE_PREFERRED_VECTOR_WIDTH_DOUBLE>();
    info.openGlInteropEnabled = openGlInterop_;
    info.fp16Supported = checkExtension(found->getInfo<CL_DEVICE_EXTENSIONS>(), "cl_khr_fp16");
    info.fp64Supported = checkExtension(found->getInfo<CL_DEVICE_EXTENSIONS>(), "cl_khr_fp64");
    return info;
}

void CLContext::printInfo() {
    if (!ready_) {
        log::info("[CLContext::printInfo]: OpenCL is not supported");
        return;
    }
    log::info("-- OpenCL info --");
    log::info("Number of platforms: {}", impl_->platforms.size());
    for (std::size_t p = 0; p < impl_->platforms.size(); ++p) {
        const cl::Platform& platform = impl_->platforms[p];
        log::info(separator);
        log::info("Platform no: {}", p + 1);
        log::info(separator);
        log::info("Platform name: {}", platform.getInfo<CL_PLATFORM_NAME>());
        log::info("Platform profile: {}", platform.getInfo<CL_PLATFORM_PROFILE>());
        log::info("Platform vendor: {}", platform.getInfo<CL_PLATFORM_VENDOR>());
        log::info("Platform version: {}", platform.getInfo<CL_PLATFORM_VERSION>());
        log::info("Platform extensions: {}", platform.getInfo<CL_PLATFORM_EXTENSIONS>());
        log::info(separator);
        log::info("Number of devices: {}", impl_->devices[p].size());
        log::info(separator);
        for (std::size_t d = 0; d < impl_->devices[p].size(); ++d) {
            const cl::Device& device = impl_->devices[p][d];
            const cl_device_type type = device.getInfo<CL_DEVICE_TYPE>();
            log::info("Device type: {}", type == CL_DEVICE_TYPE_GPU           ? "GPU"
                                         : type == CL_DEVICE_TYPE_ACCELERATOR ? "Accelerator"
                                         : type == CL_DEVICE_TYPE_CPU         ? "CPU"
                                                                              : "Default");
            const OpenCLHardwareInfo info = getInfo(static_cast<unsigned>(p), static_cast<unsigned>(d));
            log::info("Device name: {}", info.deviceName);
            log::info("Device vendor: {}", info.vendorName);
            log::info("Device version: {}", info.deviceVersion);
            log::info("Driver version: {}", info.driverVersion);
            const cl_uint cachelineSize = device.getInfo<CL_DEVICE_GLOBAL_MEM_CACHELINE_SIZE>();
            const cl_bool available = device.getInfo<CL_DEVICE_AVAILABLE>();
            const cl_bool compilerAvailable = device.getInfo<CL_DEVICE_COMPILER_AVAILABLE>();
            const std::size_t maxParameterSize = device.getInfo<CL_DEVICE_MAX_PARAMETER_SIZE>();
            const std::size_t maxWorkGroupSize = device.getInfo<CL_DEVICE_MAX_WORK_GROUP_SIZE>();
            const cl_uint maxWorkItemDimensions = device.getInfo<CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS>();
            const cl_uint maxConstantArgs = device.getInfo<CL_DEVICE_MAX_CONSTANT_ARGS>();
            log::info("Device max compute units: {}", info.maxComputeUnits);
            log::info("Device max clock frequency: {} MHz", info.maxClockFrequency);
            log::info("Device global mem size: {:.1f} MB",
                      static_cast<float>(info.globalMemSize) * (1.0F / static_cast<float>(1U << 20U)));
            log::info("Device global mem cache size: {} kB", info.globalMemCacheSize >> 10U);
            log::info("Device global mem cacheline size: {} bytes", cachelineSize);
            log::info("Device local mem size: {} kB", info.localMemSize >> 10U);
            log::info("Device available: {}", yesNo(available));
            log::info("Device compiler available: {}", yesNo(compilerAvailable));
            log::info("Device max parameter size: {} bytes", maxParameterSize);
            log::info("Device max work group size: {}", maxWorkGroupSize);
            log::info("Device max work item dimensions: {}", maxWorkItemDimensions);
            log::info("Device max constant args: {}", maxConstantArgs);
            log::info("Device max constant buffer size: {} kB", info.maxConstantBufferSize >> 10U);
            log::info("Device max memory alloc size: {} MB", info.maxMemAllocSize >> 20U);
            log::info("Device base address alignment: {}", info.memBaseAddrAlign);
            log::info("Device min data type alignment size: {}", info.minDataTypeAlignSize);
            log::info("Device preferred vector width char: {}", info.preferredVectorWidthChar);
            log::info("Device preferred vector width short: {}", info.preferredVectorWidthShort);
            log::info("Device preferred vector width int: {}", info.preferredVectorWidthInt);
            log::info("Device preferred vector width long: {}", info.preferredVectorWidthLong);
            log::info("Device preferred vector width float: {}", info.preferredVectorWidthFloat);
            log::info("Device preferred vector width double: {}", info.preferredVectorWidthDouble);
            const cl_device_local_mem_type localType = device.getInfo<CL_DEVICE_LOCAL_MEM_TYPE>();
            log::info("Device Local Memory Type: {}", localType == CL_LOCAL    ? "Local"
                                                      : localType == CL_GLOBAL ? "Global"
                                                                               : "Unknown");
            log::info(separator);
        }
    }
}

std::shared_ptr<GLContext> CLContext::getGLContext() const {
    log::error("OpenGL isn't supported");
    return {};
}

void CLContext::setGLContext(std::shared_ptr<GLContext> /*context*/) {
    log::error("OpenGL isn't supported");
}

}  // namespace morva::filterChain
