#pragma once
// Makes empty buffers by device. Only host memory has a buffer kind in this build; every other device gives
// null, and unavailableDeviceCode names why in the filter results' own terms.

#include <memory>

#include <filter_chain/buffer.h>
#include <filter_chain/enums.h>
#include <filter_chain/filter_result.h>

namespace morva::filterChain {

class BufferFactory {
public:
    static BufferFactory& instance() noexcept;

    // A new, empty buffer of that device owned by the caller; null for a device without a buffer kind.
    std::unique_ptr<Buffer> create(DeviceType deviceType) const;

private:
    BufferFactory() = default;
};

// The not-supported code of the device's back end (errc::invalidBufferDeviceType for undefined or mixed).
errc unavailableDeviceCode(DeviceType deviceType) noexcept;

}  // namespace morva::filterChain
