// Sequences: counting the images of a container file and finding where each begins. Version-101 images are
// chained by imageSize and their starts are kept in the buffer's type-16 table; version-100 images are taken
// to be as long as the second one.

#include <imagefile/qvz/qvz_fileformat.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <new>

#include <imagefile/image_buffer.h>

#include "qvz_stream_io.h"

namespace VEXO {

namespace {

constexpr std::size_t kInitialTableRoom = 18000;

// The buffer's image-offset table: its bytes and entry count, or null when it holds none.
std::int64_t* OffsetTable(CImageBuffer& buffer, unsigned& entries) {
    entries = 0;
    CResourceValue* value = nullptr;
    if (buffer.GetPartValue(CImageBuffer::PART_IMAGE_OFFSETS, value) != RES_OK || value == nullptr) {
        return nullptr;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != RES_OK ||
        bytes == nullptr) {
        return nullptr;
    }
    entries = size / sizeof(std::int64_t);
    // The table is a new[] block of its own (aligned for any scalar); it is only ever used as int64 values.
    return reinterpret_cast<std::int64_t*>(bytes);
}

RESULT StoreOffsetTable(CImageBuffer& buffer, const std::vector<std::int64_t>& table) {
    CResourceValue* old = nullptr;
    while (buffer.GetPartValue(CImageBuffer::PART_IMAGE_OFFSETS, old) == RES_OK) {
        buffer.RemovePart(CImageBuffer::PART_IMAGE_OFFSETS);
    }
    const std::size_t bytes = table.size() * sizeof(std::int64_t);
    if (bytes > std::numeric_limits<unsigned>::max()) {
        return ERR_OUT_OF_RANGE;
    }
    auto* block = new char[bytes > 0 ? bytes : 1];
    if (bytes > 0) {
        std::memcpy(block, table.data(), bytes);
    }
    return buffer.AddPart(CImageBuffer::PART_IMAGE_OFFSETS, block, static_cast<unsigned>(bytes), 100,
                          CResourceValue::COPY_TAKE_OVER);
}

// Reads the header of the next image of a version-101 chain. ERR_FILE_TRUNCATED: no further image.
RESULT ReadChainHeader(std::istream& in, std::uint64_t length, std::uint64_t position,
                       tagVEXOFILEHEAD& header) {
    if (position + QVZ_HEADER_SIZE > length) {
        return ERR_FILE_TRUNCATED;
    }
    bool swapped = false;
    const RESULT result = qvzio::ReadHeaderAt(in, length, position, QVZ_MAGIC, header, swapped);
    if (result == RES_OK && header.version != QVZ_VERSION_SIZED) {
        return ERR_UNSUPPORTED_VERSION;
    }
    if (result == RES_OK && header.imageSize != 0 && header.imageSize < QVZ_HEADER_SIZE) {
        return ERR_BAD_DATA;  // an image is at least its header long
    }
    return result == ERR_CANT_READ_FILE ? ERR_IO : result;
}

}  // namespace

unsigned CQVZfileFormat::GetNoOfImages(std::istream& in, CImageBuffer* buffer) {
    unsigned count = 0;
    try {
        return GetNoOfImagesInternal(in, buffer, count) == RES_OK ? count : 0;
    } catch (...) {
        return 0;
    }
}

RESULT CQVZfileFormat::GetNoOfImagesInternal(std::istream& in, CImageBuffer* buffer, unsigned& count) {
    count = 0;
    if (buffer != nullptr) {
        unsigned entries = 0;
        if (OffsetTable(*buffer, entries) != nullptr) {
            count = entries;
            return RES_OK;
        }
    }
    mSecondImageStart = 0;
    mImageLength = 0;
    std::uint64_t length = 0;
    RESULT result = qvzio::StreamLength(in, length);
    if (result != RES_OK) {
        return result;
    }
    if (length == 0) {
        return ERR_FILE_TRUNCATED;
    }
    tagVEXOFILEHEAD first{};
    bool swapped = false;
    result = qvzio::ReadHeaderAt(in, length, 0, QVZ_MAGIC, first, swapped);
    if (result != RES_OK) {
        return result;
    }
    if (first.version == QVZ_VERSION_SIZED) {
        return GetNoOfImagesSized(in, length, first, buffer, count);
    }
    if (first.version == QVZ_VERSION_PLAIN) {
        return GetNoOfImagesFromIndex(in, length, first, swapped, count);
    }
    return ERR_UNSUPPORTED_VERSION;
}

RESULT CQVZfileFormat::GetNoOfImagesSized(std::istream& in, std::uint64_t streamLength,
                                          const tagVEXOFILEHEAD& first, CImageBuffer* buffer,
                                          unsigned& count) {
    std::vector<std::int64_t> table;
    if (first.imageCount != 0) {
        // Every image needs its header, so a count the file cannot hold is corrupt.
        if (first.imageCount > streamLength / QVZ_HEADER_SIZE) {
            return ERR_BAD_DATA;
        }
        table.assign(first.imageCount, 0);  // filled lazily by UpdateIndexTable
    } else {
        table.reserve(std::min<std::uint64_t>(kInitialTableRoom, streamLength / QVZ_HEADER_SIZE + 1));
        std::uint64_t position = 0;
        for (;;) {
            tagVEXOFILEHEAD header{};
            const RESULT result = ReadChainHeader(in, streamLength, position, header);
            if (result == ERR_FILE_TRUNCATED) {
                break;
            }
            if (result != RES_OK) {
                return result;
            }
            table.push_back(static_cast<std::int64_t>(position));
            if (header.imageSize == 0) {
                break;
            }
            position += header.imageSize;
        }
    }
    if (buffer != nullptr) {
        const RESULT stored = StoreOffsetTable(*buffer, table);
        if (stored != RES_OK) {
            return stored;
        }
    }
    count = static_cast<unsigned>(table.size());
    return RES_OK;
}

RESULT CQVZfileFormat::GetNoOfImagesFromIndex(std::istream& in, std::uint64_t streamLength,
                                              const tagVEXOFILEHEAD& first, bool swapped, unsigned& count) {
    std::vector<tagVEXOFILEINDEX> index;
    RESULT result = qvzio::ReadIndexAt(in, streamLength, 0, first, swapped, index);
    if (result != RES_OK) {
        return result;
    }
    const std::uint64_t secondStart = AlignQvz(qvzio::FurthestBlockEnd(0, first, index));
    if (secondStart >= streamLength) {
        count = 1;  // nothing follows the first image
        return RES_OK;
    }
    tagVEXOFILEHEAD second{};
    bool secondSwapped = false;
    result = qvzio::ReadHeaderAt(in, streamLength, secondStart, QVZ_MAGIC, second, secondSwapped);
    if (result != RES_OK) {
        return result;
    }
    if (second.version != QVZ_VERSION_PLAIN) {
        return ERR_UNSUPPORTED_VERSION;
    }
    result = qvzio::ReadIndexAt(in, streamLength, secondStart, second, secondSwapped, index);
    if (result != RES_OK) {
        return result;
    }
    // Blocks are padded to 4 bytes, so the image length is too; an unrounded length would drift from the
    // third image on.
    const std::uint64_t imageLength =
        AlignQvz(qvzio::FurthestBlockEnd(secondStart, second, index)) - secondStart;
    if (imageLength == 0) {
        return RES_OK;
    }
    const std::uint64_t images = (streamLength - secondStart) / imageLength + 1;
    count = static_cast<unsigned>(std::min<std::uint64_t>(images, std::numeric_limits<unsigned>::max()));
    mSecondImageStart = static_cast<std::int64_t>(secondStart);
    mImageLength = static_cast<std::int64_t>(imageLength);
    return RES_OK;
}

RESULT CQVZfileFormat::GetImageOffset(std::istream& in, CImageBuffer& buffer, unsigned imageIndex,
                                      std::int64_t& offset) {
    if (imageIndex == 0) {
        offset = 0;
        return RES_OK;
    }
    if (imageIndex == kNextImage) {
        offset = mNextImage;
        return RES_OK;
    }
    offset = GetOffsetFromIndex(in, buffer, imageIndex);
    if (offset >= 0) {
        return RES_OK;
    }
    unsigned count = 0;
    const RESULT counted = GetNoOfImagesInternal(in, &buffer, count);
    if (counted == RES_OK && mSecondImageStart > 0 && mImageLength > 0) {
        if (imageIndex >= count) {
            return ERR_OUT_OF_RANGE;
        }
        offset = mSecondImageStart + static_cast<std::int64_t>(imageIndex - 1) * mImageLength;
        return RES_OK;
    }
    offset = GetOffsetFromIndex(in, buffer, imageIndex);
    return offset >= 0 ? RES_OK : ERR_OUT_OF_RANGE;
}

std::int64_t CQVZfileFormat::GetOffsetFromIndex(std::istream& in, CImageBuffer& buffer, unsigned imageIndex) {
    unsigned entries = 0;
    std::int64_t* table = OffsetTable(buffer, entries);
    if (table == nullptr || imageIndex >= entries) {
        return -1;
    }
    if (imageIndex == 0 || table[imageIndex] != 0) {
        return table[imageIndex];
    }
    if (UpdateIndexTable(in, imageIndex, table, entries) != RES_OK) {
        return -1;
    }
    return table[imageIndex] != 0 ? table[imageIndex] : -1;
}

RESULT CQVZfileFormat::UpdateIndexTable(std::istream& in, unsigned imageIndex, std::int64_t* table,
                                        unsigned entryCount) {
    if (table == nullptr || imageIndex >= entryCount) {
        return ERR_OUT_OF_RANGE;
    }
    std::uint64_t length = 0;
    RESULT result = qvzio::StreamLength(in, length);
    if (result != RES_OK) {
        return result;
    }
    unsigned known = imageIndex;
    while (known > 0 && table[known] == 0) {
        --known;
    }
    while (known < imageIndex && table[known] >= 0) {
        tagVEXOFILEHEAD header{};
        const auto position = static_cast<std::uint64_t>(table[known]);
        result = ReadChainHeader(in, length, position, header);
        if (result == ERR_FILE_TRUNCATED || (result == RES_OK && header.imageSize == 0)) {
            break;  // the chain ends before the wanted image
        }
        if (result != RES_OK) {
            return result;
        }
        table[known + 1] = static_cast<std::int64_t>(position + header.imageSize);
        ++known;
    }
    return RES_OK;
}

}  // namespace VEXO
