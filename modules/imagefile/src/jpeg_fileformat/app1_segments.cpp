// The APP1 segments of a radiometric JPEG while the header is read: "VEXO" pieces of the container are
// collected in file order, "Exif" blocks are walked into the EXIF record and may give the thumbnail. The
// processor runs inside the library and may leave through its error exit: whatever it allocates is held by
// the format object at once.

#include <imagefile/jpeg_fileformat.h>

#include <cstring>
#include <new>

#include <imagefile/exif_reader.h>
#include <vexo/failure_log.h>
#include <vexo/platform/syslog.h>

namespace VEXO {

namespace {

constexpr unsigned char kVexoId[5] = {'V', 'E', 'X', 'O', 0};
constexpr unsigned char kExifId[5] = {'E', 'x', 'i', 'f', 0};
constexpr std::uint32_t kPieceHeader = 8;  // "VEXO\0", version, index, last index
constexpr std::uint32_t kExifHeader = 6;   // "Exif\0" and a pad byte
constexpr unsigned kIdLength = 5;

}  // namespace

boolean CJPEGfileFormat::GetQVZfile(j_decompress_ptr cinfo) {
    unsigned long position = 0;
    unsigned length = static_cast<unsigned>(jpeg_getc(cinfo, position)) << 8;
    length += static_cast<unsigned>(jpeg_getc(cinfo, position));
    // Too short to name anything: the library skips what follows up to the next marker.
    if (length <= 6) {
        return TRUE;
    }
    ContextOf(reinterpret_cast<j_common_ptr>(cinfo))->owner->TakeSegment(cinfo, length);
    return TRUE;
}

void CJPEGfileFormat::TakeSegment(j_decompress_ptr cinfo, unsigned long length) {
    unsigned char id[kIdLength];
    unsigned long position = 0;
    unsigned long ignored = 0;
    id[0] = static_cast<unsigned char>(jpeg_getc(cinfo, position));
    for (unsigned i = 1; i < kIdLength; ++i) {
        id[i] = static_cast<unsigned char>(jpeg_getc(cinfo, ignored));
    }
    const bool vexo = std::memcmp(id, kVexoId, kIdLength) == 0;
    const bool exif = std::memcmp(id, kExifId, kIdLength) == 0;
    const bool wanted = (vexo && (mReadFlags & READ_CONTAINER) != 0) ||
                        (exif && (mReadFlags & (READ_EXIF_RECORD | READ_THUMBNAIL)) != 0);
    const unsigned long rest = length - 2 - kIdLength;
    if (!wanted) {
        jpeg_skipc(cinfo, rest, ignored);
        return;
    }
    const auto payloadLength = static_cast<std::uint32_t>(length - 2);
    delete[] mPayload;
    mPayload = new (std::nothrow) unsigned char[payloadLength];
    if (mPayload == nullptr) {
        mContainerCut = mContainerCut || vexo;
        jpeg_skipc(cinfo, rest, ignored);
        return;
    }
    std::memcpy(mPayload, id, kIdLength);
    // At the end of the data the source hands out an end-of-image marker with a warning: those bytes are not
    // the segment's.
    const long warnings = cinfo->err->num_warnings;
    std::uint32_t got = kIdLength;
    while (got < payloadLength && cinfo->err->num_warnings == warnings) {
        got += static_cast<std::uint32_t>(jpeg_read(cinfo, mPayload + got, payloadLength - got));
    }
    const bool cut = cinfo->err->num_warnings != warnings;
    if (payloadLength < kPieceHeader || cut) {
        mContainerCut = mContainerCut || (vexo && cut);
        delete[] mPayload;
        mPayload = nullptr;
        return;
    }
    if (vexo && mPayload[kIdLength] != kSegmentVersion) {
        // Raised like a library error of message 0; the payload goes with the read state.
        cinfo->err->msg_code = 0;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    unsigned char* payload = mPayload;
    mPayload = nullptr;
    if (vexo) {
        TakeContainerPiece(payload, payloadLength);
    } else {
        TakeExifBlock(payload, payloadLength, position);
    }
}

void CJPEGfileFormat::TakeContainerPiece(unsigned char* payload, std::uint32_t length) noexcept {
    auto* chunk = new (std::nothrow) CHUNK_T;
    if (chunk == nullptr) {
        delete[] payload;
        mContainerCut = true;
        return;
    }
    chunk->data = payload;
    chunk->offset = kPieceHeader;
    chunk->length = length - kPieceHeader;
    chunk->index = payload[6];
    chunk->lastIndex = payload[7];
    if (mQvzTail != nullptr) {
        mQvzTail->next = chunk;
    } else {
        mQvzChunks = chunk;
    }
    mQvzTail = chunk;
    mQvzLength += chunk->length;
}

void CJPEGfileFormat::TakeExifBlock(unsigned char* payload, std::uint32_t length,
                                    unsigned long position) noexcept {
    // The segment length field counts itself: length + 2 here.
    if (length + 2 >= 16) {
        const std::uint32_t tiffLength = length - kExifHeader;
        EXIF_THUMBNAIL_T thumbnail;
        try {
            ReadExifTiff(mExifData, payload + kExifHeader, tiffLength, std::uint64_t{position} + kExifHeader,
                         &thumbnail);
        } catch (...) {
            thumbnail = EXIF_THUMBNAIL_T{};
        }
        mThumbnailOffset = thumbnail.offset;
        mThumbnailLength = thumbnail.length;
        const bool inside = thumbnail.offset != 0 && thumbnail.length != 0 &&
                            std::uint64_t{thumbnail.offset} + thumbnail.length <= tiffLength;
        if ((mReadFlags & READ_THUMBNAIL) != 0 && inside) {
            auto* chunk = new (std::nothrow) CHUNK_T;
            if (chunk != nullptr) {
                DeleteChunkData(&mThumbnail);
                chunk->data = payload;
                chunk->offset = thumbnail.offset + kExifHeader;
                chunk->length = thumbnail.length;
                mThumbnail = chunk;
                return;
            }
        }
    }
    delete[] payload;
}

RESULT CJPEGfileFormat::ContainerSegmentCount(std::uint64_t length, unsigned& count) {
    count = 0;
    if (length == 0) {
        return ERR_BAD_DATA;
    }
    const std::uint64_t segments = (length + kSegmentPayload - 1) / kSegmentPayload;
    if (segments > kMaxSegments) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE, "a container of %llu bytes needs %llu segments, at most %u fit",
                         static_cast<unsigned long long>(length), static_cast<unsigned long long>(segments),
                         kMaxSegments);
    }
    count = static_cast<unsigned>(segments);
    return RES_OK;
}

namespace {

// Whether the pieces carry the numbering a writer gives them: 0, 1, ... and all the same last index, the
// number of pieces less one, or the count itself when the last piece is exactly full.
bool NumberedInSequence(const CJPEGfileFormat::CHUNK_T* head) {
    const std::uint8_t last = head->lastIndex;
    unsigned count = 0;
    const CJPEGfileFormat::CHUNK_T* final = head;
    for (const auto* chunk = head; chunk != nullptr; chunk = chunk->next, ++count) {
        if (chunk->index != static_cast<std::uint8_t>(count) || chunk->lastIndex != last) {
            return false;
        }
        final = chunk;
    }
    return last == static_cast<std::uint8_t>(count - 1) ||
           (last == static_cast<std::uint8_t>(count) && final->length == CJPEGfileFormat::kSegmentPayload);
}

}  // namespace

RESULT CJPEGfileFormat::CheckContainerChunks(const CHUNK_T* head) {
    if (head == nullptr) {
        return ERR_BAD_DATA;
    }
    if (!NumberedInSequence(head)) {
        SysLogExt::PrintF(5, "container pieces numbered out of sequence; joined in file order");
    }
    return RES_OK;
}

}  // namespace VEXO
