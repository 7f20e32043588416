#pragma once
// minizip file functions over a block of memory, so that archives are read without a temporary file.

#include <morva/memory_streambuf.h>

#include <ioapi.h>

namespace morva::zip_detail {

// Read-only functions over the buffer, which (with its bytes) must outlive every handle opened through them.
zlib_filefunc64_def memoryFileFunctions(filesystem::memory_streambuf& buffer) noexcept;

}  // namespace morva::zip_detail
