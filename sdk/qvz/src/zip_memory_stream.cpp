#include "zip_memory_stream.h"

#include <algorithm>
#include <limits>

namespace morva::zip_detail {

namespace {

constexpr auto kIn = std::ios_base::in;

filesystem::memory_streambuf& bufferOf(voidpf stream) {
    return *static_cast<filesystem::memory_streambuf*>(stream);
}

voidpf ZCALLBACK openBlock(voidpf opaque, const void* /*name*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    bufferOf(opaque).pubseekpos(0, kIn);
    return opaque;
}

uLong ZCALLBACK readBlock(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
    const auto count = static_cast<std::streamsize>(
        std::min<uLong>(size, static_cast<uLong>(std::numeric_limits<std::streamsize>::max())));
    return static_cast<uLong>(bufferOf(stream).sgetn(static_cast<char*>(buffer), count));
}

uLong ZCALLBACK writeBlock(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/) {
    return 0;
}

ZPOS64_T ZCALLBACK tellBlock(voidpf /*opaque*/, voidpf stream) {
    return static_cast<ZPOS64_T>(std::streamoff(bufferOf(stream).pubseekoff(0, std::ios_base::cur, kIn)));
}

long ZCALLBACK seekBlock(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
    std::ios_base::seekdir direction = std::ios_base::beg;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            direction = std::ios_base::cur;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            direction = std::ios_base::end;
            break;
        default:
            return -1;
    }
    // The buffer refuses positions past the end rather than wrapping around.
    if (offset > static_cast<ZPOS64_T>(std::numeric_limits<std::streamoff>::max())) {
        return -1;
    }
    const auto position = bufferOf(stream).pubseekoff(static_cast<std::streamoff>(offset), direction, kIn);
    return position == std::streampos(std::streamoff(-1)) ? -1 : 0;
}

int ZCALLBACK closeBlock(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;
}

int ZCALLBACK blockError(voidpf /*opaque*/, voidpf /*stream*/) {
    return 0;
}

}  // namespace

zlib_filefunc64_def memoryFileFunctions(filesystem::memory_streambuf& buffer) noexcept {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openBlock;
    functions.zread_file = readBlock;
    functions.zwrite_file = writeBlock;
    functions.ztell64_file = tellBlock;
    functions.zseek64_file = seekBlock;
    functions.zclose_file = closeBlock;
    functions.zerror_file = blockError;
    functions.opaque = &buffer;
    return functions;
}

}  // namespace morva::zip_detail
