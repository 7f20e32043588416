#pragma once
// The description of one OpenCL device as the system keeps it: filled by CLContext::getInfo, kept by the
// hardware configuration. For a context that is not ready, or a device that does not exist, only the
// version is set.

#include <cstdint>
#include <string>

#include <morva/version.h>

namespace morva::filterChain {

struct OpenCLHardwareInfo {
    morva::Version version;  // the context's OpenCL version, patch 0
    std::string deviceName;
    std::string vendorName;
    std::string deviceVersion;
    std::string driverVersion;
    std::uint32_t maxComputeUnits = 0;
    std::uint32_t maxClockFrequency = 0;  // MHz
    std::uint64_t globalMemSize = 0;      // bytes, as the sizes below
    std::uint64_t globalMemCacheSize = 0;
    std::uint64_t localMemSize = 0;
    std::uint64_t maxConstantBufferSize = 0;
    std::uint64_t maxMemAllocSize = 0;
    std::uint32_t memBaseAddrAlign = 0;  // bits
    std::uint32_t minDataTypeAlignSize = 0;
    std::uint32_t preferredVectorWidthChar = 0;
    std::uint32_t preferredVectorWidthShort = 0;
    std::uint32_t preferredVectorWidthInt = 0;
    std::uint32_t preferredVectorWidthLong = 0;
    std::uint32_t preferredVectorWidthFloat = 0;
    std::uint32_t preferredVectorWidthDouble = 0;
    bool openGlInteropEnabled = false;
    bool fp16Supported = false;
    bool fp64Supported = false;
};

}  // namespace morva::filterChain
