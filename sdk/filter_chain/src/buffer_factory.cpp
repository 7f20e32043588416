#include <filter_chain/buffer_factory.h>

#include <filter_chain/cpu_buffer.h>

namespace morva::filterChain {

BufferFactory& BufferFactory::instance() noexcept {
    static BufferFactory factory;
    return factory;
}

std::unique_ptr<Buffer> BufferFactory::create(DeviceType deviceType) const {
    if (deviceType == DeviceType::cpu) {
        return std::make_unique<CPUBuffer>();
    }
    return nullptr;
}

errc unavailableDeviceCode(DeviceType deviceType) noexcept {
    switch (deviceType) {
        case DeviceType::gpuOpencl:
        case DeviceType::cpuOpencl:
            return errc::openClNotSupported;
        case DeviceType::gpuOpengl:
            return errc::openGlNotSupported;
        case DeviceType::gpuCuda:
            return errc::cudaNotSupported;
        case DeviceType::gpuMetal:
            return errc::metalNotSupported;
        case DeviceType::gpuVulkan:
            return errc::vulkanNotSupported;
        default:
            return errc::invalidBufferDeviceType;
    }
}

}  // namespace morva::filterChain
