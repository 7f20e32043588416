#include <filter_chain/buffer_factory.h>

#include <stdexcept>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cpu_buffer.h>

namespace morva::filterChain {
namespace {

struct DeviceKind {
    DeviceType device;
    const char* name;
};

constexpr DeviceKind kDeviceKinds[] = {
    {DeviceType::undefined, ""},         {DeviceType::cpu, "CPUBuffer"},
    {DeviceType::gpuOpengl, "GLBuffer"}, {DeviceType::gpuOpencl, "CLBuffer"},
    {DeviceType::cpuOpencl, "CLBuffer"}, {DeviceType::gpuCuda, "CUDABuffer"},
    {DeviceType::gpuMetal, "MTLBuffer"}, {DeviceType::gpuVulkan, "VLKBuffer"},
};

Buffer* createCpuBuffer() {
    return CPUBuffer::create();
}

Buffer* createClBuffer() {
    return CLBuffer::create();
}

bool insert(std::map<std::string, BufferFactory::Creator, std::less<>>& creators, const char* name,
            BufferFactory::Creator creator) {
    if (name == nullptr || creator == nullptr) {
        return false;
    }
    return creators.try_emplace(name, creator).second;
}

}  // namespace

BufferFactory& BufferFactory::instance() {
    static BufferFactory factory;
    return factory;
}

BufferFactory::BufferFactory() {
    registerStatic("CPUBuffer", &createCpuBuffer);
    registerStatic("CLBuffer", &createClBuffer);
}

BufferFactory::~BufferFactory() = default;

bool BufferFactory::registerStatic(const char* name, Creator creator) {
    return insert(staticCreators_, name, creator);
}

bool BufferFactory::registerDynamic(const char* name, Creator creator) {
    return insert(dynamicCreators_, name, creator);
}

Buffer* BufferFactory::create(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (const CreatorMap* creators : {&staticCreators_, &dynamicCreators_}) {
        if (const auto found = creators->find(std::string_view(name)); found != creators->end()) {
            return found->second();
        }
    }
    return nullptr;
}

std::unique_ptr<Buffer> BufferFactory::create(DeviceType device) const {
    const char* name = kindName(device);
    if (name == nullptr) {
        throw std::invalid_argument("Invalid DeviceType");
    }
    if (*name == '\0') {
        return {};
    }
    return std::unique_ptr<Buffer>(create(name));
}

const char* BufferFactory::kindName(DeviceType device) noexcept {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (kind.device == device) {
            return kind.name;
        }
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
