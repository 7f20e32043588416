#pragma once
// The process-wide registry of buffer kinds: whoever needs an empty image buffer for a device asks here by
// device type or kind name. Built-in kinds register at construction; further kinds (OpenGL, CUDA, Metal,
// Vulkan) register later through registerDynamic. A built-in name always wins over a later one.
//
// No lock: create only reads and may run on several threads at once; the register calls change the maps
// and must not run beside any other call.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <filter_chain/buffer.h>
#include <filter_chain/enums.h>
#include <filter_chain/filter_result.h>

namespace morva::filterChain {

class BufferFactory {
public:
    // Returns a new, empty buffer that the caller owns.
    using Creator = Buffer* (*)();

    // Built on the first call, destroyed at process exit.
    static BufferFactory& instance();

    BufferFactory();
    BufferFactory(const BufferFactory&) = delete;
    BufferFactory& operator=(const BufferFactory&) = delete;
    ~BufferFactory();

    // False (nothing changed) when the map already holds the name, or for a null name or creator.
    bool registerStatic(const char* name, Creator creator);
    bool registerDynamic(const char* name, Creator creator);

    // Static kinds first, then dynamic ones; null for an unknown (or null) name. Names are case-sensitive.
    Buffer* create(const char* name) const;
    // Empty for undefined and for a device whose kind is not registered. A value that is not one device
    // type throws std::invalid_argument "Invalid DeviceType".
    std::unique_ptr<Buffer> create(DeviceType device) const;

    // The kind name a device's buffers are registered under; empty for undefined, null for a value that is
    // not one device type.
    static const char* kindName(DeviceType device) noexcept;

private:
    using CreatorMap = std::map<std::string, Creator, std::less<>>;

    CreatorMap staticCreators_;
    CreatorMap dynamicCreators_;
};

// The not-supported code of a device's back end, for a device without a buffer kind
// (errc::invalidBufferDeviceType for undefined or mixed).
errc unavailableDeviceCode(DeviceType deviceType) noexcept;

}  // namespace morva::filterChain
