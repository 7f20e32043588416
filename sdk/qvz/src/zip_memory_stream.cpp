#include "zip_memory_stream.h"

#include <algorithm>
#include <cstring>

namespace morva::zip_detail {

namespace {

MemoryBlock& blockOf(voidpf stream) {
    return *static_cast<MemoryBlock*>(stream);
}

voidpf ZCALLBACK openBlock(voidpf opaque, const void* /*name*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    blockOf(opaque).position = 0;
    return opaque;
}

uLong ZCALLBACK readBlock(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
    auto& block = blockOf(stream);
    const auto left = block.position < block.size ? block.size - block.position : 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
    if (count > 0) {
        std::memcpy(buffer, block.data + block.position, count);
        block.position += count;
    }
    return static_cast<uLong>(count);
}

uLong ZCALLBACK writeBlock(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/) {
    return 0;
}

ZPOS64_T ZCALLBACK tellBlock(voidpf /*opaque*/, voidpf stream) {
    return blockOf(stream).position;
}

long ZCALLBACK seekBlock(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    auto& block = blockOf(stream);
    std::uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = block.position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = block.size;
            break;
        default:
            return -1;
    }
    // Positions past the end are refused rather than wrapped around.
    if (offset > block.size || base > block.size - offset) {
        return -1;
    }
    block.position = base + offset;
    return 0;
}

int ZCALLBACK closeBlock(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;
}

int ZCALLBACK blockError(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;
}

}  // namespace

zlib_filefunc64_def memoryFileFunctions(MemoryBlock& block) noexcept {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openBlock;
    functions.zread_file = readBlock;
    functions.zwrite_file = writeBlock;
    functions.ztell64_file = tellBlock;
    functions.zseek64_file = seekBlock;
    functions.zclose_file = closeBlock;
    functions.zerror_file = blockError;
    functions.opaque = &block;
    return functions;
}

}  // namespace morva::zip_detail
