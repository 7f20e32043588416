// The seed corpus of the kernel_cache_file fuzz target: a valid file, an empty binary, another id, a file cut
// inside the id and inside the binary, a damaged checksum and lengths far beyond the file. The committed
// seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <filter_chain/kernel_cache.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tkv_testing/seed_corpus.h>

namespace morva::filterChain {
namespace {

const std::string seedId = "seed_1_0_0_vendor_OpenCL 1.2_driver_1f";

std::string file(const std::string& kernelId, const std::string& binary) {
    const auto bytes = encodeKernelBinary(
        kernelId, morva::Bytes(reinterpret_cast<const std::uint8_t*>(binary.data()), binary.size()));
    return std::string(bytes.begin(), bytes.end());
}

std::string withLength(std::string bytes, std::size_t offset, std::uint64_t length) {
    std::memcpy(bytes.data() + offset, &length, sizeof length);
    return bytes;
}

TEST(KernelCacheSeeds, StoredSeedsMatch) {
    const std::string valid = file(seedId,
                                   "\x7f"
                                   "ELF binary bytes");
    std::string damaged = valid;
    damaged[damaged.size() - 1] ^= 0x55;
    const std::map<std::string, std::string> seeds = {
        {"valid", valid},
        {"empty_binary", file(seedId, "")},
        {"other_id", file("other_1_0_0_vendor_OpenCL 1.2_driver_1f", "bytes")},
        {"cut_in_id", valid.substr(0, 20)},
        {"cut_in_binary", valid.substr(0, valid.size() - 12)},
        {"bad_checksum", damaged},
        {"huge_id_length", withLength(valid, 0, ~std::uint64_t{0})},
        {"huge_binary_length", withLength(valid, 10 + seedId.size(), std::uint64_t{1} << 40)},
    };
    tkv_test::ExpectStoredSeeds("kernel_cache_file", seeds, 512);
}

}  // namespace
}  // namespace morva::filterChain
