// Reads arbitrary bytes through the image buffer's format detection and dispatch, from memory and from a
// stream, with every format allowed. The first byte picks the image index and the read flags; the rest is
// the file. Both forms must give the same result, file mode and parts. Two differences are by design and
// are taken out before comparing: the memory form reads a container padded with zeros to a multiple of 4
// (so the stream gets the same padding once detection has seen its 64 bytes), and it keeps the file image
// itself as a part that the blocks point into, also when the read fails after that part was added.

#include <imagefile/fileformat.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <vexo/resource_value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;

constexpr std::size_t kMaxInput = 1 << 18;

void AllowAll(CImageBuffer& buffer) {
    for (unsigned mode = 1; mode < CFileFormat::kModeCount; ++mode) {
        buffer.AllowFormat(static_cast<CFileFormat::FILEFORMAT_T>(mode), true);
    }
}

struct Part {
    unsigned type;
    std::uint32_t tag;
    std::uint16_t subTag;
    std::string bytes;
    bool operator==(const Part& other) const {
        return std::tie(type, tag, subTag, bytes) ==
               std::tie(other.type, other.tag, other.subTag, other.bytes);
    }
};

// The visible parts but the file image. Decoder states hold pointers: only their sizes compare.
std::vector<Part> PartsOf(const CImageBuffer& buffer) {
    std::vector<Part> parts;
    for (unsigned i = 0; i < buffer.GetNumParts(); ++i) {
        const CImageBuffer::PART_TYPE_T type = buffer.GetPartType(i);
        if (type == CImageBuffer::PART_FILE_IMAGE) {
            continue;
        }
        VEXO::CResourceValue* value = nullptr;
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        if (buffer.GetPartValue(i, value) == VEXO::RES_OK && value != nullptr) {
            value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        }
        const bool decoder =
            type == CImageBuffer::PART_JPEG_DECODER || type == CImageBuffer::PART_THUMBNAIL_DECODER;
        parts.push_back({type, buffer.GetPartTag(i), buffer.GetPartSubtag(i),
                         decoder || bytes == nullptr ? std::string(size, '\0') : std::string(bytes, size)});
    }
    return parts;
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
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);

    CImageBuffer fromMemory(flags);
    AllowAll(fromMemory);
    const VEXO::RESULT memoryResult =
        fromMemory.ReadBuffer(file.data(), static_cast<unsigned>(file.size()), index);

    std::string streamed = file;
    if (file.size() >= 64 && std::memcmp(file.data(), "QVZ", 4) == 0) {  // detection sees 64 bytes
        streamed.resize((file.size() + 3) / 4 * 4, '\0');
    }
    std::istringstream in(streamed);
    CImageBuffer fromStream(flags);
    AllowAll(fromStream);
    const VEXO::RESULT streamResult = fromStream.ReadStream(in, index);
    if (memoryResult != streamResult || fromMemory.GetFileMode() != fromStream.GetFileMode() ||
        PartsOf(fromMemory) != PartsOf(fromStream)) {
        std::abort();
    }
    return 0;
}
