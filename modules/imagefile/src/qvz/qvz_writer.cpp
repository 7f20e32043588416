// Writing one container image: gather the buffer's parts, compress pixel blocks where the file mode asks,
// lay the blocks out behind the index (4-byte aligned), then emit header, index and blocks.

#include <imagefile/qvz/qvz_fileformat.h>

#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codec.h>
#include <vexo/memory_streams.h>
#include <vexo/platform/syslog.h>

#include "qvz_stream_io.h"

namespace VEXO {

namespace {

constexpr const char* kWriteMemorySignature =
    "virtual ULONG VEXO::CQVZfileFormat::WriteFile(const VEXO::CImageBuffer&, char**, ULONG&)";
constexpr unsigned kLogError = 1;

using F = CFileFormat;

bool IsCompressedSubTag(std::uint16_t subTag) {
    return subTag == QVZ_SUBTAG_PNG || subTag == QVZ_SUBTAG_JPEG_LS || subTag == QVZ_SUBTAG_JPEG;
}

bool CarriesJpegVisual(F::FILEFORMAT_T mode) {
    return mode == F::FILEFORMAT_JPEG_VISUAL_PREVIEW || mode == F::FILEFORMAT_JPEG_FUSION_JPG;
}

// The sub tag to write and what to do with the block, by the part and the file mode.
void ChooseEncoding(CQVZfileFormat::ITEM_T& item, const CImageBuffer::PART_T& part, F::FILEFORMAT_T mode) {
    using Item = CQVZfileFormat;
    const int tag = item.mainTag;
    if (!Item::PixelType(tag)) {
        item.subTag = QVZ_SUBTAG_RECORD;
        item.action = Item::ACTION_STORE;
    } else if (part.hint == CImageBuffer::HINT_JPEG_SOURCE) {
        // The codec follows the sub tag written; a sub tag naming no codec gets PNG, and must then say so, or
        // readers would take the PNG stream for plain pixels.
        item.subTag = IsCompressedSubTag(part.subTag) ? part.subTag : std::uint16_t{QVZ_SUBTAG_PNG};
        item.action = Item::ACTION_COMPRESS_JPEG_SOURCE;
    } else if (IsCompressedSubTag(item.subTagFound)) {
        // Stored as is for every tag (112 included): coding a coded stream again only corrupts it.
        item.subTag = item.subTagFound;
        item.action = Item::ACTION_ALREADY_COMPRESSED;
    } else if (mode == F::FILEFORMAT_QVZ_PNG || mode == F::FILEFORMAT_QVZ_VISUAL_PNG ||
               mode == F::FILEFORMAT_JPEG_PNG || mode == F::FILEFORMAT_JPEG_FUSION_PNG ||
               (mode == F::FILEFORMAT_JPEG_FUSION_JPG && tag == QVZ_TAG_IR_PIXELS)) {
        item.subTag = QVZ_SUBTAG_PNG;
        item.action = Item::ACTION_COMPRESS;
    } else if (mode == F::FILEFORMAT_QVZ_JLS) {
        item.subTag = QVZ_SUBTAG_JPEG_LS;
        item.action = Item::ACTION_COMPRESS;
    } else if (tag == QVZ_TAG_VISUAL_PIXELS && CarriesJpegVisual(mode)) {
        item.subTag = QVZ_SUBTAG_JPEG;
        item.action = part.type == CImageBuffer::PART_JPEG_STREAM ? Item::ACTION_COMPRESS_JPEG_SOURCE
                                                                  : Item::ACTION_COMPRESS;
    } else if (tag == QVZ_TAG_BG_PIXELS && item.subTagFound == QVZ_SUBTAG_KEEP) {
        item.subTag = QVZ_SUBTAG_KEEP;
        item.action = Item::ACTION_STORE;
    } else {
        item.subTag = QVZ_SUBTAG_UNCOMPRESSED;
        item.action = Item::ACTION_STORE;
    }
}

// The part's bytes: borrowed when held in one piece, else gathered into an array the item owns.
RESULT BorrowBytes(const CResourceValue& value, CQVZfileFormat::ITEM_T& item) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    RESULT result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    if (result != RES_OK) {
        return result;
    }
    item.version = revision;
    if (bytes == nullptr && value.GetSize() != 0) {
        size = value.GetSize();
        item.owned.reset(new (std::nothrow) unsigned char[size]);
        if (!item.owned) {
            return ERR_OUT_OF_MEMORY;
        }
        bytes = reinterpret_cast<char*>(item.owned.get());
        result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_INTO_EXISTING);
        if (result != RES_OK) {
            return result;
        }
    }
    item.data = reinterpret_cast<const unsigned char*>(bytes);
    item.dataSize = size;
    return RES_OK;
}

int NearLosslessOf(const CResourceValue& value) {
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        return value.GetInt();
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    int nearLossless = 0;
    if (value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) == RES_OK &&
        bytes != nullptr && size >= sizeof nearLossless) {
        std::memcpy(&nearLossless, bytes, sizeof nearLossless);
    }
    return nearLossless;
}

}  // namespace

RESULT CQVZfileFormat::WriteFileCommon(const CImageBuffer& buffer) {
    mItems.clear();
    mNearLossless = 0;
    const F::FILEFORMAT_T mode = buffer.GetFileMode();
    const unsigned parts = buffer.GetNumParts();
    for (unsigned i = 0; i < parts; ++i) {
        const CImageBuffer::PART_T* part = buffer.GetPartByIndex(i);
        if (part == nullptr) {
            break;
        }
        if (part->type == CImageBuffer::PART_NEAR_LOSSLESS) {
            if (part->value != nullptr) {
                mNearLossless = NearLosslessOf(*part->value);
            }
            continue;
        }
        int tag = 0;
        if (part->type == CImageBuffer::PART_JPEG_STREAM && CarriesJpegVisual(mode)) {
            tag = QVZ_TAG_VISUAL_PIXELS;
        } else if (part->type == CImageBuffer::PART_QVZ_TAG && part->mainTag != 0) {
            tag = static_cast<int>(part->mainTag);
        } else {
            continue;
        }
        if (tag > 0xFFFF || tag < 0) {
            SysLogExt::PrintF(kLogError, "Main tag %d does not fit an index entry", tag);
            return ERR_BAD_PARAMETER;  // a tag the 16-bit index cannot hold
        }
        if (part->value == nullptr) {
            return ERR_BAD_POINTER;
        }
        ITEM_T& item = mItems.emplace_back();
        item.mainTag = tag;
        item.subTagFound = part->subTag;
        const RESULT borrowed = BorrowBytes(*part->value, item);
        if (borrowed != RES_OK) {
            return borrowed;
        }
        ChooseEncoding(item, *part, mode);
    }
    return RES_OK;
}

void CQVZfileFormat::NewQVZHeader(std::uint32_t version) {
    mHeader = qvzio::NewHeader(QVZ_FORMAT_ID, version, mIndex);
    mEntriesAllocated = QVZ_INITIAL_INDEX_ENTRIES;
}

RESULT CQVZfileFormat::AddTag(int mainTag, std::uint16_t subTag, std::uint32_t version, std::uint32_t size,
                              const unsigned char* bytes) {
    tagVEXOFILEINDEX& entry = qvzio::PlaceEntry(mIndex, mHeader, size);
    mEntriesAllocated = mHeader.indexEntries;
    entry.mainTag = static_cast<std::uint16_t>(mainTag);
    entry.subTag = subTag;
    entry.version = version;
    entry.indexId = mEntryId;
    entry.dataCrc = ComputeDataCrc(bytes, size);
    return RES_OK;
}

RESULT CQVZfileFormat::CompressItem(const CImageBuffer& buffer, ITEM_T& item) {
    GEOMETRIC_INFO_T info{};
    RESULT result = ReadGeometricInfo(item.data, item.dataSize, info);
    if (result != RES_OK) {
        return result;
    }
    std::unique_ptr<unsigned char[]> compressed;
    unsigned length = item.dataSize;
    result = GetPixelCodecs().CompressPixels(item.subTag, mNearLossless, compressed, length, item.data,
                                             info.imageWidth, info.imageHeight, buffer,
                                             item.action == ACTION_COMPRESS_JPEG_SOURCE);
    if (result != RES_OK) {
        return result;
    }
    if (!compressed) {
        return ERR_CANT_COMPRESS;
    }
    item.owned = std::move(compressed);
    item.data = item.owned.get();
    item.dataSize = length;
    return RES_OK;
}

RESULT CQVZfileFormat::PrepareImage(const CImageBuffer& buffer) {
    RESULT result = WriteFileCommon(buffer);
    if (result != RES_OK) {
        return result;
    }
    bool sized = buffer.GetFileMode() == F::FILEFORMAT_QVZ_JLS_SEQUENCE;
    for (const ITEM_T& item : mItems) {
        sized = sized || (item.mainTag == QVZ_TAG_IR_PIXELS && item.subTag == QVZ_SUBTAG_JPEG_LS);
    }
    NewQVZHeader(sized ? QVZ_VERSION_SIZED : QVZ_VERSION_PLAIN);
    std::uint64_t imageSize = 0;
    for (ITEM_T& item : mItems) {
        if (PixelType(item.mainTag) &&
            (item.action == ACTION_COMPRESS || item.action == ACTION_COMPRESS_JPEG_SOURCE)) {
            result = CompressItem(buffer, item);
            if (result != RES_OK) {
                return result;
            }
        }
        AddTag(item.mainTag, item.subTag, item.version, item.dataSize, item.data);
        imageSize += AlignQvz(item.dataSize);
    }
    imageSize += QVZ_INDEX_OFFSET + std::uint64_t{mEntriesAllocated} * QVZ_INDEX_ENTRY_SIZE;
    if (imageSize > std::numeric_limits<std::uint32_t>::max()) {
        return ERR_OUT_OF_RANGE;  // offsets and imageSize are 32-bit
    }
    mHeader.imageSize = static_cast<std::uint32_t>(imageSize);
    mHeader.swapIndicator = mWriteLittleEndian ? QVZ_SWAP_LITTLE_ENDIAN : 0;
    if (mWriteLittleEndian) {
        // The magic's bytes lead either byte order; unswapped, that is this number in host order.
        std::memcpy(&mHeader.formatId, QVZ_MAGIC, sizeof QVZ_MAGIC);
    }
    mHeader.headerCrc = 0;
    if (!mWriteChecksums) {
        for (tagVEXOFILEINDEX& entry : mIndex) {
            entry.dataCrc = 0;
        }
        return RES_OK;
    }
    mHeader.headerCrc = ComputeHeaderCrc(mHeader, mIndex.data(), mEntriesAllocated);
    return RES_OK;
}

RESULT CQVZfileFormat::EmitImage(std::ostream& out) {
    const bool swapped = !mWriteLittleEndian;
    unsigned char header[QVZ_HEADER_SIZE];
    HeaderToStored(mHeader, header, swapped);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    std::vector<unsigned char> index(std::size_t{mEntriesAllocated} * QVZ_INDEX_ENTRY_SIZE);
    for (std::size_t i = 0; i < mIndex.size(); ++i) {
        EntryToStored(mIndex[i], index.data() + i * QVZ_INDEX_ENTRY_SIZE, swapped);
    }
    out.write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size()));
    static constexpr char kPadding[QVZ_BLOCK_ALIGNMENT] = {};
    for (const ITEM_T& item : mItems) {
        if (item.dataSize == 0) {
            continue;
        }
        out.write(reinterpret_cast<const char*>(item.data), item.dataSize);
        out.write(kPadding, static_cast<std::streamsize>(AlignQvz(item.dataSize) - item.dataSize));
    }
    return out.fail() ? ERR_CANT_WRITE_FILE : RES_OK;
}

RESULT CQVZfileFormat::WriteFile(const CImageBuffer& buffer, std::ostream& out) {
    try {
        RESULT result = PrepareImage(buffer);
        if (result == RES_OK) {
            result = EmitImage(out);
        }
        mItems.clear();
        return result;
    } catch (...) {
        mItems.clear();
        return ToErrorCode(std::current_exception());
    }
}

RESULT CQVZfileFormat::WriteFile(const CImageBuffer& buffer, char** block, unsigned& size) {
    if (block == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    try {
        RESULT result = PrepareImage(buffer);
        if (result != RES_OK) {
            mItems.clear();
            return result;
        }
        const std::uint32_t imageSize = mHeader.imageSize;
        // The layout is known: one allocation of exactly the image's size.
        CMemoryOutputStaticStreambuf memory(new char[imageSize], imageSize);
        std::ostream out(&memory);
        result = EmitImage(out);
        mItems.clear();
        if (result != RES_OK) {
            return result;
        }
        if (memory.position() != imageSize) {
            SysLogExt::PrintF(kLogError, "%sMismatch between buffer and data written to buffer, diff %d",
                              kWriteMemorySignature,
                              static_cast<int>(static_cast<std::int64_t>(memory.position()) - imageSize));
        }
        *block = memory.Release();
        size = imageSize;
        return RES_OK;
    } catch (...) {
        mItems.clear();
        return ToErrorCode(std::current_exception());
    }
}

}  // namespace VEXO
