// Reads arbitrary bytes as an OpenCL kernel-cache file from memory. A file is refused with an error code,
// never read beyond its bytes; one that is accepted encodes back to its own leading bytes.

#include <filter_chain/kernel_cache.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const morva::Bytes file(data, size);
    const std::string kernelId = "seed_1_0_0_vendor_OpenCL 1.2_driver_1f";
    const auto binary = morva::filterChain::decodeKernelBinary(file, kernelId);
    if (binary) {
        const auto encoded = morva::filterChain::encodeKernelBinary(kernelId, *binary);
        if (encoded.size() > size || !std::equal(encoded.begin(), encoded.end(), data)) {
            std::abort();
        }
    }
    return 0;
}
