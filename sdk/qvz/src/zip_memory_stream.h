#pragma once
// minizip file functions over a block of memory, so that archives are read without a temporary file.

#include <ioapi.h>

#include <cstddef>
#include <cstdint>

namespace morva::zip_detail {

struct MemoryBlock {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint64_t position = 0;
};

// Read-only functions over the block, which must outlive every handle opened through them.
zlib_filefunc64_def memoryFileFunctions(MemoryBlock& block) noexcept;

}  // namespace morva::zip_detail
