#pragma once
// The container reader and writer of the image-file library, for checking what the builders produce.

#include <cstdint>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_fileformat.h>

namespace morva::qvz::test {

struct TaggedBlock {
    std::uint32_t mainTag = 0;
    unsigned version = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const TaggedBlock&) const = default;
};

// The container's blocks as the reader delivers them, in index order.
inline std::vector<TaggedBlock> readContainer(const std::vector<std::uint8_t>& file, VEXO::RESULT& result) {
    VEXO::CImageBuffer buffer(VEXO::CImageBuffer::READ_LOAD_PARTS);
    VEXO::CQVZfileFormat reader;
    result = reader.ReadFile(buffer, reinterpret_cast<const char*>(file.data()),
                             static_cast<unsigned>(file.size()), 0);
    std::vector<TaggedBlock> blocks;
    for (unsigned i = 0; i < buffer.GetNumParts(); ++i) {
        const VEXO::CImageBuffer::PART_T* part = buffer.GetPartByIndex(i);
        if (part->type != VEXO::CImageBuffer::PART_QVZ_TAG) {
            continue;
        }
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        part->value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        blocks.push_back({part->mainTag, revision,
                          std::vector<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bytes),
                                                    reinterpret_cast<std::uint8_t*>(bytes) + size)});
    }
    return blocks;
}

// One container image of the buffer's parts, big-endian with checksums unless asked otherwise.
inline std::vector<std::uint8_t> writeContainer(const VEXO::CImageBuffer& buffer, bool littleEndian,
                                                VEXO::RESULT& result) {
    VEXO::CQVZfileFormat writer;
    writer.SetWriteLittleEndian(littleEndian);
    char* block = nullptr;
    unsigned size = 0;
    result = writer.WriteFile(buffer, &block, size);
    std::vector<std::uint8_t> file;
    if (result == VEXO::RES_OK) {
        file.assign(block, block + size);
        delete[] block;
    }
    return file;
}

}  // namespace morva::qvz::test
