#include <imagefile/jqd/jqd_fileformat.h>

#include <cstring>
#include <fstream>
#include <new>

#include <imagefile/image_buffer.h>
#include <vexo/platform/syslog.h>

#include "../qvz/qvz_stream_io.h"

namespace VEXO {

namespace {

constexpr const char* kReadCommonSignature =
    "ULONG VEXO::CJQDfileFormat::ReadFileCommon(VEXO::CImageBuffer&, ULONG)";
constexpr unsigned kLogError = 1;

// Header and index of the image at start, checked: magic, version 100, index inside the file.
RESULT ReadJqdHead(std::istream& in, std::uint64_t length, std::uint64_t start, tagVEXOFILEHEAD& header,
                   std::vector<tagVEXOFILEINDEX>& index) {
    bool swapped = true;
    RESULT result = qvzio::ReadHeaderAt(in, length, start, JQD_MAGIC, header, swapped, true);
    if (result != RES_OK) {
        return result;
    }
    if (header.version != QVZ_VERSION_PLAIN) {
        return ERR_UNSUPPORTED_VERSION;
    }
    return qvzio::ReadIndexAt(in, length, start, header, true, index);
}

}  // namespace

CJQDfileFormat::CJQDfileFormat() = default;
CJQDfileFormat::~CJQDfileFormat() = default;

CFileFormat* NewJQDfileFormat() {
    return new CJQDfileFormat();
}

RESULT CJQDfileFormat::ReadFile(CImageBuffer& buffer, const char* path, unsigned imageIndex) {
    std::uint64_t start = 0;
    if (imageIndex >= 1) {
        const unsigned count = GetNoOfImages(path);
        if (count == 0) {
            return ERR_OUT_OF_RANGE;  // no image start can be computed for an unreadable sequence
        }
        start = mSecondImageStart + std::uint64_t{imageIndex - 1} * mImageLength;
    }
    try {
        const RESULT result = ReadJQD(path, start, buffer);
        return result != RES_OK ? result : ReadFileCommon(buffer, imageIndex);
    } catch (...) {
        mItems.clear();
        return ToErrorCode(std::current_exception());
    }
}

RESULT CJQDfileFormat::ReadFile(CImageBuffer&, std::istream&, unsigned) {
    return ERR_UNSUPPORTED;
}
RESULT CJQDfileFormat::ReadFile(CImageBuffer&, const char*, unsigned, unsigned) {
    return ERR_UNSUPPORTED;
}
RESULT CJQDfileFormat::WriteFile(const CImageBuffer&, std::ostream&) {
    return ERR_UNSUPPORTED;
}
RESULT CJQDfileFormat::WriteFile(const CImageBuffer&, const char*, OVERWRITE_T) {
    return ERR_UNSUPPORTED;
}
RESULT CJQDfileFormat::WriteFile(const CImageBuffer&, char**, unsigned&) {
    return ERR_UNSUPPORTED;
}

RESULT CJQDfileFormat::ReadJQD(const char* path, std::uint64_t imageStart, CImageBuffer& buffer) {
    mItems.clear();
    std::ifstream in;
    if (path != nullptr) {
        in.open(path, std::ios::binary);
    }
    if (!in.is_open()) {
        return ERR_CANT_OPEN_FOR_READING;
    }
    std::uint64_t length = 0;
    RESULT result = qvzio::StreamLength(in, length);
    if (result == RES_OK) {
        result = ReadJqdHead(in, length, imageStart, mHeader, mIndex);
    }
    if (result != RES_OK) {
        return result;
    }
    const bool load = (buffer.GetReadFlags() & CImageBuffer::READ_JQD_PARTS) != 0;
    for (const tagVEXOFILEINDEX& entry : mIndex) {
        if (entry.mainTag == 0) {
            break;
        }
        const std::uint64_t blockStart = imageStart + entry.dataOffset;
        if (blockStart > length) {
            return ERR_CANT_READ_FILE;
        }
        ITEM_T item;
        item.mainTag = entry.mainTag;
        item.subTag = entry.subTag;
        item.dataSize = entry.dataSize;
        item.version = entry.version;
        if (load) {
            // Checked against the file before the size drives an allocation.
            if (blockStart + entry.dataSize > length) {
                return ERR_FILE_TRUNCATED;
            }
            item.data.reset(new (std::nothrow) unsigned char[entry.dataSize > 0 ? entry.dataSize : 1]);
            if (!item.data) {
                return ERR_OUT_OF_MEMORY;
            }
            result = qvzio::SeekTo(in, blockStart);
            if (result == RES_OK) {
                result = qvzio::ReadExact(in, item.data.get(), entry.dataSize);
            }
            if (result != RES_OK) {
                return result;
            }
        }
        mItems.push_back(std::move(item));
    }
    return RES_OK;
}

RESULT CJQDfileFormat::ReadFileCommon(CImageBuffer& buffer, unsigned /*imageIndex*/) {
    const std::uint32_t flags = buffer.GetReadFlags();
    if ((flags & CImageBuffer::READ_JQD_PARTS) != 0) {
        for (ITEM_T& item : mItems) {
            if (item.mainTag <= 0) {
                continue;
            }
            const bool owned = static_cast<bool>(item.data);
            const RESULT result = buffer.AddPart(
                static_cast<JQD_TAG_MAIN_T>(item.mainTag), item.subTag,
                reinterpret_cast<const char*>(item.data.release()), owned ? item.dataSize : 0, item.version,
                owned ? CResourceValue::COPY_TAKE_OVER : CResourceValue::COPY_REFERENCE);
            if (result != RES_OK) {
                SysLogExt::PrintF(kLogError, "%sAddPart failed:0x%x", kReadCommonSignature, result);
            }
        }
    }
    if ((flags & CImageBuffer::READ_JQD_TAG_LIST) != 0) {
        std::vector<std::uint16_t> tags;
        for (const ITEM_T& item : mItems) {
            if (item.mainTag > 0) {
                tags.push_back(static_cast<std::uint16_t>(item.mainTag));
            }
        }
        const RESULT result = qvzio::AddTagListPart(buffer, CImageBuffer::PART_JQD_TAG_LIST, tags);
        if (result != RES_OK) {
            SysLogExt::PrintF(kLogError, "%sAddPart failed:0x%x", kReadCommonSignature, result);
        }
    }
    mItems.clear();
    return RES_OK;
}

unsigned CJQDfileFormat::GetNoOfImages(const char* path) {
    mSecondImageStart = 0;
    mImageLength = 0;
    std::ifstream in;
    if (path != nullptr) {
        in.open(path, std::ios::binary);
    }
    std::uint64_t length = 0;
    if (!in.is_open() || qvzio::StreamLength(in, length) != RES_OK) {
        return 0;
    }
    try {
        tagVEXOFILEHEAD header{};
        std::vector<tagVEXOFILEINDEX> index;
        if (ReadJqdHead(in, length, 0, header, index) != RES_OK) {
            return 0;
        }
        const std::uint64_t secondStart = AlignQvz(qvzio::FurthestBlockEnd(0, header, index));
        mSecondImageStart = secondStart;
        if (secondStart >= length) {
            return 1;
        }
        if (ReadJqdHead(in, length, secondStart, header, index) != RES_OK) {
            return 0;
        }
        mImageLength = AlignQvz(qvzio::FurthestBlockEnd(secondStart, header, index)) - secondStart;
        if (mImageLength == 0) {
            return 0;
        }
        const std::uint64_t count = (length - secondStart) / mImageLength + 1;
        return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(count);
    } catch (...) {
        return 0;
    }
}

void CJQDfileFormat::NewJQDHeader() {
    mHeader = qvzio::NewHeader(JQD_FORMAT_ID, QVZ_VERSION_PLAIN, mIndex);
    mEntriesAllocated = QVZ_INITIAL_INDEX_ENTRIES;
}

RESULT CJQDfileFormat::AddTag(int mainTag, std::uint16_t subTag, std::uint32_t version, std::uint32_t size) {
    tagVEXOFILEINDEX& entry = qvzio::PlaceEntry(mIndex, mHeader, size);
    mEntriesAllocated = mHeader.indexEntries;
    entry.mainTag = static_cast<std::uint16_t>(mainTag);
    entry.subTag = subTag;
    entry.version = version;
    entry.indexId = mEntryId;
    return RES_OK;
}

}  // namespace VEXO
