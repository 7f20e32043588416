// Reading one container image: find its start, check header and index against the bytes the stream holds,
// load (and decode) the blocks, then hand them to the image buffer as parts.

#include <imagefile/qvz/qvz_fileformat.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <new>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codec.h>
#include <imagefile/super_resolution.h>
#include <vexo/memory_streams.h>
#include <vexo/platform/syslog.h>

#include "qvz_stream_io.h"

namespace VEXO {

namespace {

constexpr const char* kReadCommonSignature =
    "ULONG VEXO::CQVZfileFormat::ReadFileCommon(VEXO::CImageBuffer&, ULONG)";
constexpr unsigned kLogError = 1;
constexpr unsigned kLogWarning = 3;

bool IsCompressedSubTag(std::uint16_t subTag) {
    return subTag == QVZ_SUBTAG_PNG || subTag == QVZ_SUBTAG_JPEG_LS || subTag == QVZ_SUBTAG_JPEG;
}

CImageBuffer::PIXEL_PROPERTIES_T DesiredProperties(const CImageBuffer& buffer, int mainTag) {
    CImageBuffer::PIXEL_PROPERTIES_T properties;
    if (mainTag >= 0 && static_cast<unsigned>(mainTag) < CImageBuffer::kMainTagCount) {
        buffer.GetDesiredPixelProperties(static_cast<QVZ_TAG_MAIN_T>(mainTag), properties);
    }
    return properties;
}

void DropItem(CQVZfileFormat::ITEM_T& item) {
    item.mainTag = 0;
    item.owned.reset();
    item.data = nullptr;
}

}  // namespace

CQVZfileFormat::CQVZfileFormat() = default;
CQVZfileFormat::~CQVZfileFormat() = default;

CFileFormat* NewQVZfileFormat() {
    return new CQVZfileFormat();
}

RESULT CQVZfileFormat::ReadFile(CImageBuffer& buffer, std::istream& in, unsigned imageIndex) {
    try {
        return ReadImage(buffer, in, imageIndex, nullptr);
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CQVZfileFormat::ReadFile(CImageBuffer& buffer, const char* bytes, unsigned size, unsigned imageIndex) {
    if (bytes == nullptr && size != 0) {
        return ERR_BAD_POINTER;
    }
    const std::uint64_t rounded = AlignQvz(size);
    if (rounded > std::numeric_limits<unsigned>::max()) {
        return ERR_OUT_OF_RANGE;
    }
    std::unique_ptr<char[]> block(new (std::nothrow) char[rounded > 0 ? rounded : 1]);
    if (!block) {
        return ERR_OUT_OF_MEMORY;
    }
    if (size != 0) {
        std::memcpy(block.get(), bytes, size);
    }
    std::memset(block.get() + size, 0, rounded - size);
    return ReadFile(buffer, std::move(block), static_cast<unsigned>(rounded), imageIndex);
}

RESULT CQVZfileFormat::ReadFile(CImageBuffer& buffer, std::unique_ptr<char[]> block, unsigned size,
                                unsigned imageIndex) {
    if (!block) {
        return ERR_BAD_POINTER;
    }
    const char* base = block.get();
    // The buffer keeps the whole image alive; parts that need no decoding point into it.
    const RESULT added = buffer.AddPart(CImageBuffer::PART_FILE_IMAGE, block.release(), size, 100,
                                        CResourceValue::COPY_TAKE_OVER);
    if (added != RES_OK) {
        return added;
    }
    try {
        CMemoryInputStreambuf memory(base, base + size);
        std::istream in(&memory);
        return ReadImage(buffer, in, imageIndex, reinterpret_cast<const unsigned char*>(base));
    } catch (...) {
        return ToErrorCode(std::current_exception());
    }
}

RESULT CQVZfileFormat::ReadImage(CImageBuffer& buffer, std::istream& in, unsigned imageIndex,
                                 const unsigned char* memory) {
    mItems.clear();
    std::uint64_t streamLength = 0;
    RESULT result = qvzio::StreamLength(in, streamLength);
    if (result != RES_OK) {
        return result;
    }
    std::int64_t start = 0;
    result = GetImageOffset(in, buffer, imageIndex, start);
    if (result != RES_OK) {
        return result;
    }
    if (start < 0) {
        return ERR_OUT_OF_RANGE;
    }
    const auto imageStart = static_cast<std::uint64_t>(start);
    bool swapped = false;
    result = qvzio::ReadHeaderAt(in, streamLength, imageStart, QVZ_MAGIC, mHeader, swapped);
    if (result != RES_OK) {
        return result;
    }
    if (mHeader.version != QVZ_VERSION_PLAIN && mHeader.version != QVZ_VERSION_SIZED) {
        return ERR_UNSUPPORTED_VERSION;
    }
    result = ReadIndex(in, streamLength, imageStart, swapped, mIndex);
    if (result != RES_OK) {
        return result;
    }
    if (mHeader.headerCrc != 0 && mHeader.creator[0] == 0 && buffer.GetUseChecksums() &&
        ComputeHeaderCrc(mHeader, mIndex.data(), static_cast<std::uint32_t>(mIndex.size())) !=
            mHeader.headerCrc) {
        return ERR_BAD_CHECKSUM;
    }
    std::uint64_t furthestEnd = imageStart;
    result = ReadBlocks(buffer, in, streamLength, imageStart, memory, furthestEnd);
    if (result != RES_OK) {
        return result;
    }
    // An imageSize too small to hold a header cannot lead anywhere: fall back to the block ends, so that
    // reading "the next image" never returns the same image again. The block ends are taken as counting
    // takes them (skipped tags and the index included), so both agree where the next image starts.
    if (mHeader.version == QVZ_VERSION_SIZED && mHeader.imageSize >= QVZ_HEADER_SIZE) {
        mNextImage = static_cast<std::int64_t>(imageStart + mHeader.imageSize);
    } else {
        mNextImage =
            static_cast<std::int64_t>(AlignQvz(qvzio::FurthestBlockEnd(imageStart, mHeader, mIndex)));
    }
    return ReadFileCommon(buffer, imageIndex);
}

RESULT CQVZfileFormat::ReadIndex(std::istream& in, std::uint64_t streamLength, std::uint64_t start,
                                 bool swapped, std::vector<tagVEXOFILEINDEX>& index) {
    return qvzio::ReadIndexAt(in, streamLength, start, mHeader, swapped, index);
}

RESULT CQVZfileFormat::ReadBlocks(CImageBuffer& buffer, std::istream& in, std::uint64_t streamLength,
                                  std::uint64_t start, const unsigned char* memory,
                                  std::uint64_t& furthestEnd) {
    const bool load = (buffer.GetReadFlags() & CImageBuffer::READ_LOAD_PARTS) != 0;
    bool superResolutionFailed = false;
    mItems.reserve(mIndex.size());
    for (const tagVEXOFILEINDEX& entry : mIndex) {
        if (entry.mainTag == QVZ_TAG_NONE) {
            break;
        }
        const std::uint64_t blockStart = start + entry.dataOffset;
        const std::uint64_t blockEnd = blockStart + entry.dataSize;
        if (blockEnd > streamLength) {
            return ERR_OUT_OF_RANGE;  // the block ends beyond the stream
        }
        if (entry.mainTag > QVZ_TAG_LAST_KNOWN) {
            SysLogExt::PrintF(kLogWarning, "Unknown main tag 0x%x, skipping!", entry.mainTag);
            continue;
        }
        ITEM_T& item = mItems.emplace_back();
        item.mainTag = entry.mainTag;
        item.subTag = entry.subTag;
        item.subTagFound = entry.subTag;
        item.dataSize = entry.dataSize;
        item.version = FixRevision(entry.mainTag, entry.version);
        if (load) {
            const RESULT result = LoadBlock(buffer, in, blockStart, memory, item, entry.dataCrc);
            if (result != RES_OK) {
                return result;
            }
            DecodeBlock(buffer, item, superResolutionFailed);
        }
        furthestEnd = std::max(furthestEnd, blockEnd);
    }
    return RES_OK;
}

RESULT CQVZfileFormat::LoadBlock(CImageBuffer& buffer, std::istream& in, std::uint64_t blockStart,
                                 const unsigned char* memory, ITEM_T& item, std::uint32_t dataCrc) {
    if (memory != nullptr) {
        item.data = memory + blockStart;
    } else {
        // The size was checked against the stream, so this allocation is bounded by the file.
        item.owned.reset(new (std::nothrow) unsigned char[item.dataSize > 0 ? item.dataSize : 1]);
        if (!item.owned) {
            return ERR_OUT_OF_MEMORY;
        }
        item.data = item.owned.get();
        RESULT result = qvzio::SeekTo(in, blockStart);
        if (result == RES_OK) {
            result = qvzio::ReadExact(in, item.owned.get(), item.dataSize);
        }
        if (result != RES_OK) {
            return result;
        }
    }
    if (buffer.GetUseChecksums() && dataCrc != 0 && ComputeDataCrc(item.data, item.dataSize) != dataCrc) {
        return ERR_BAD_CHECKSUM;
    }
    return RES_OK;
}

void CQVZfileFormat::DecodeBlock(CImageBuffer& buffer, ITEM_T& item, bool& superResolutionFailed) {
    // Only pixel-type blocks carry a geometry record and a codec stream.
    if (!PixelType(item.mainTag) || !IsCompressedSubTag(item.subTag)) {
        return;
    }
    if (DesiredProperties(buffer, item.mainTag).flags[2] != 0) {
        return;  // the caller keeps it compressed
    }
    const bool frame = item.mainTag == QVZ_TAG_SUPERRES_FRAME;
    if (frame && superResolutionFailed) {
        return;
    }
    std::unique_ptr<unsigned char[]> decoded;
    unsigned length = item.dataSize;
    RESULT result = ERR_BAD_DATA;
    if (item.dataSize >= kGeometricInfoSize) {
        result = GetPixelCodecs().DecompressPixels(item.subTag, decoded, length, item.data, buffer);
    }
    if (result != RES_OK || !decoded) {
        SysLogExt::PrintF(kLogWarning, "Cannot decode block of main tag %d, sub tag %u: 0x%x", item.mainTag,
                          static_cast<unsigned>(item.subTag), result);
        DropItem(item);
        superResolutionFailed = superResolutionFailed || frame;
        return;
    }
    item.owned = std::move(decoded);
    item.data = item.owned.get();
    item.dataSize = length;
    item.subTag = QVZ_SUBTAG_UNCOMPRESSED;
}

RESULT CQVZfileFormat::ReadFileCommon(CImageBuffer& buffer, unsigned /*imageIndex*/) {
    const std::uint32_t flags = buffer.GetReadFlags();
    bool combined = false;
    if ((flags & CImageBuffer::READ_LOAD_PARTS) != 0) {
        CombineSuperResolution(buffer, combined);
        for (ITEM_T& item : mItems) {
            if (item.mainTag <= 0) {
                continue;
            }
            const bool owned = static_cast<bool>(item.owned);
            const char* bytes = reinterpret_cast<const char*>(owned ? item.owned.release() : item.data);
            item.data = nullptr;
            const RESULT result = buffer.AddPart(
                static_cast<QVZ_TAG_MAIN_T>(item.mainTag), item.subTag, bytes, item.dataSize, item.version,
                owned ? CResourceValue::COPY_TAKE_OVER : CResourceValue::COPY_REFERENCE);
            if (result != RES_OK) {
                SysLogExt::PrintF(kLogError, "%sBuf.AddPart failed. ecode:0x%x", kReadCommonSignature,
                                  result);
                return result;
            }
        }
        RefineFileMode(buffer, combined);
    }
    if ((flags & CImageBuffer::READ_TAG_LIST) != 0) {
        std::vector<std::uint16_t> tags;
        if (combined) {
            tags.push_back(QVZ_TAG_IR_PIXELS);
        }
        for (const ITEM_T& item : mItems) {
            if (item.mainTag > 0) {
                tags.push_back(static_cast<std::uint16_t>(item.mainTag));
            }
        }
        const RESULT result = qvzio::AddTagListPart(buffer, CImageBuffer::PART_QVZ_TAG_LIST, tags);
        if (result != RES_OK) {
            SysLogExt::PrintF(kLogError, "%sBuf.AddPart failed. ecode:0x%x", kReadCommonSignature, result);
            return result;
        }
    }
    return RES_OK;
}

void CQVZfileFormat::CombineSuperResolution(CImageBuffer& buffer, bool& combined) {
    const auto properties = DesiredProperties(buffer, QVZ_TAG_SUPERRES_FRAME);
    if (properties.flags[2] != 0 || properties.flags[3] != 0) {
        return;
    }
    const ITEM_T* main = nullptr;
    std::vector<const ITEM_T*> frames;
    for (const ITEM_T& item : mItems) {
        if (item.mainTag == QVZ_TAG_IR_PIXELS) {
            main = &item;
        } else if (item.mainTag == QVZ_TAG_SUPERRES_FRAME) {
            frames.push_back(&item);
        }
    }
    if (main == nullptr || frames.empty()) {
        return;
    }
    frames.insert(frames.begin(), main);
    std::vector<GEOMETRIC_INFO_T*> blocks;
    std::vector<std::uint64_t> sizes;
    for (const ITEM_T* frame : frames) {
        // The combiner works on plain pixel blocks; a frame left compressed stops it.
        if (IsCompressedSubTag(frame->subTag) || frame->data == nullptr) {
            return;
        }
        blocks.push_back(reinterpret_cast<GEOMETRIC_INFO_T*>(const_cast<unsigned char*>(frame->data)));
        sizes.push_back(frame->dataSize);
    }
    CSuperResolution combiner;
    GEOMETRIC_INFO_T* result = nullptr;
    RESULT state = RES_OK;
    const RESULT made = combiner.Create(blocks.data(), sizes.data(), static_cast<unsigned>(blocks.size()),
                                        2.0, &result, state);
    if (made != RES_OK || result == nullptr) {
        return;
    }
    const std::uint64_t size = PixelBlockBytes(*result);
    if (size > std::numeric_limits<unsigned>::max() ||
        buffer.AddPart(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_AS_ADDED, reinterpret_cast<const char*>(result),
                       static_cast<unsigned>(size), 100, CResourceValue::COPY_TAKE_OVER) != RES_OK) {
        if (size > std::numeric_limits<unsigned>::max()) {
            delete[] reinterpret_cast<unsigned char*>(result);
        }
        return;
    }
    for (ITEM_T& item : mItems) {
        if (item.mainTag == QVZ_TAG_IR_PIXELS || item.mainTag == QVZ_TAG_SUPERRES_FRAME) {
            DropItem(item);
        }
    }
    combined = true;
}

void CQVZfileFormat::RefineFileMode(CImageBuffer& buffer, bool combined) const {
    bool p = combined, png = false, jls = false, v = false, vp = false, vj = false;
    bool d = false, dp = false, r = false, f = false, q = false;
    for (const ITEM_T& item : mItems) {
        const int tag = item.mainTag;
        const std::uint16_t sub = item.subTagFound;
        if ((tag >= 1 && tag <= 7) || tag == 11 || tag == 12 || tag == 13 || tag == 20 || tag == 22 ||
            tag == 23 || tag == 24) {
            p = true;
            png = png || sub == QVZ_SUBTAG_PNG;
            jls = jls || sub == QVZ_SUBTAG_JPEG_LS;
        } else if (tag == QVZ_TAG_VISUAL_PIXELS) {
            v = true;
            vp = vp || sub == QVZ_SUBTAG_PNG;
            vj = vj || sub == QVZ_SUBTAG_JPEG;
        } else if (tag == QVZ_TAG_DIFF_PIXELS) {
            d = true;
            dp = dp || sub == QVZ_SUBTAG_PNG;
        } else if (tag == QVZ_TAG_MEASURE_RESULT) {
            r = true;
        } else if (tag == QVZ_TAG_FUSION) {
            f = true;
        } else if (tag == QVZ_TAG_GQ_INPUT || tag == QVZ_TAG_GQ_RESULT) {
            q = true;
        }
    }
    using F = CFileFormat;
    const auto set = [&buffer](F::FILEFORMAT_T mode) { buffer.SetFileMode(mode); };
    const F::FILEFORMAT_T mode = buffer.GetFileMode();
    if (mode == F::FILEFORMAT_QVZ) {
        if (p) {
            if (d) {
                set(dp && png ? F::FILEFORMAT_QVZ_DIFF_PNG : F::FILEFORMAT_QVZ_DIFF);
            } else if (png) {
                set(F::FILEFORMAT_QVZ_PNG);
            } else if (jls) {
                set(F::FILEFORMAT_QVZ_JLS);
            }
        } else if (v) {
            if (vp) {
                set(F::FILEFORMAT_QVZ_VISUAL_PNG);
            } else if (!vj) {
                set(F::FILEFORMAT_QVZ_VISUAL);
            }
        } else if (r) {
            set(F::FILEFORMAT_QVZ_NO_PIXELS);
        } else if (q) {
            set(F::FILEFORMAT_QVZ_QUANT);
        }
        return;
    }
    if (mode != F::FILEFORMAT_JPEG) {
        return;
    }
    if (p && f && v) {
        set(!png ? F::FILEFORMAT_JPEG_FUSION
            : vp ? F::FILEFORMAT_JPEG_FUSION_PNG
            : vj ? F::FILEFORMAT_JPEG_FUSION_JPG
                 : F::FILEFORMAT_JPEG_FUSION);
        return;
    }
    if (p && !f && v) {
        set(q ? F::FILEFORMAT_JPEG_QUANT_DUAL : F::FILEFORMAT_JPEG_IR_DUAL);
        return;
    }
    if (!p && v && vj) {
        set(F::FILEFORMAT_JPEG_VISUAL_PREVIEW);
        return;
    }
    if (d && dp) {
        set(p && png ? F::FILEFORMAT_JPEG_DIFF_PNG : F::FILEFORMAT_JPEG_DIFF);
        return;
    }
    if (p) {
        if (d) {
            set(F::FILEFORMAT_JPEG_DIFF);
            return;
        }
        if (png) {
            set(F::FILEFORMAT_JPEG_PNG);
            return;
        }
    }
    if (!p && r) {
        set(F::FILEFORMAT_JPEG_NO_PIXELS);
    } else if (q) {
        set(F::FILEFORMAT_JPEG_QUANT);
    }
}

}  // namespace VEXO
