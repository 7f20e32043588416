// Reads arbitrary bytes through the image buffer's format detection and dispatch, from memory and from a
// stream, with every format allowed. The first byte picks the image index and the read flags; the rest is
// the file. Memory and stream must give the same result. (The part counts differ by design: a read from
// memory keeps one part more.)

#include <imagefile/fileformat.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;

constexpr std::size_t kMaxInput = 1 << 18;

void AllowAll(CImageBuffer& buffer) {
    for (unsigned mode = 1; mode < CFileFormat::kModeCount; ++mode) {
        buffer.AllowFormat(static_cast<CFileFormat::FILEFORMAT_T>(mode), true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    const unsigned index = data[0] & 3;
    const std::uint32_t flags = (data[0] & 4) != 0 ? VEXO::CJPEGfileFormat::READ_DEFAULT
                                                   : VEXO::CJPEGfileFormat::READ_DEFAULT |
                                                         VEXO::CJPEGfileFormat::READ_THUMBNAIL |
                                                         CImageBuffer::READ_JQD_PARTS;
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<unsigned>(size - 1);

    CImageBuffer fromMemory(flags);
    AllowAll(fromMemory);
    const VEXO::RESULT memoryResult = fromMemory.ReadBuffer(bytes, length, index);

    std::istringstream in(std::string(bytes, length));
    CImageBuffer fromStream(flags);
    AllowAll(fromStream);
    const VEXO::RESULT streamResult = fromStream.ReadStream(in, index);
    if (memoryResult != streamResult) {
        std::abort();
    }
    return 0;
}
