// Reading a radiometric JPEG: the header with its APP1 segments, then the container they carried, the
// visible picture, the EXIF record and the thumbnail. The first failure among the container, the EXIF
// record and the thumbnail is the result; the parts that did read stay in the buffer.

#include <imagefile/jpeg_fileformat.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>
#include <new>

#include <jerror.h>

#include <imagefile/qvz/qvz_fileformat.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

constexpr int kJpegLsFrameMarker = 0xF7;

RESULT FirstFailure(RESULT pending, RESULT result) {
    return pending != RES_OK ? pending : result;
}

// The pan scaled like the picture, truncated and kept within 32 bits.
std::int32_t ScalePan(std::int32_t pan, double factor) {
    const double scaled = std::trunc(static_cast<double>(pan) * factor);
    if (!std::isfinite(scaled)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(scaled < kLowest ? kLowest : scaled > kHighest ? kHighest : scaled);
}

bool HasTag(const CImageBuffer& buffer, QVZ_TAG_MAIN_T tag) {
    CResourceValue* value = nullptr;
    return buffer.GetPartValue(tag, value) == RES_OK;
}

// The bytes of the first visible part of the type when it holds at least size bytes.
const char* PartBytes(const CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type, unsigned size) {
    CResourceValue* value = nullptr;
    if (buffer.GetPartValue(type, value) != RES_OK || value == nullptr) {
        return nullptr;
    }
    char* bytes = nullptr;
    unsigned held = 0;
    unsigned revision = 0;
    if (value->GetTransparent(&bytes, held, revision, CResourceValue::COPY_REFERENCE) != RES_OK ||
        held < size) {
        return nullptr;
    }
    return bytes;
}

}  // namespace

void CJPEGfileFormat::ResetRead(CImageBuffer& buffer, std::istream& in) {
    ReleaseReadState();
    mThumbnailOffset = 0;
    mThumbnailLength = 0;
    mExifData = MakeEmptyExifData();
    mRadiometric = false;
    mContainerCut = false;
    mReadFlags = buffer.GetReadFlags();
    mStream = &in;
    const std::streamoff start = in.tellg();
    mStreamStart = start < 0 ? 0 : static_cast<std::int64_t>(start);
}

RESULT CJPEGfileFormat::ReadFile(CImageBuffer& buffer, std::istream& in, unsigned /*imageIndex*/) {
    ResetRead(buffer, in);
    mReadDecoder = NewDecoder();
    if (mReadDecoder == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    Attach(mReadContext, this, reinterpret_cast<j_common_ptr>(&mReadDecoder->cinfo));
    if (setjmp(mReadContext.jump.jump) != 0) {
        return ReadAfterJump(buffer);
    }
    const RESULT result = ReadDecoder(buffer);
    ReleaseReadState();
    return result;
}

// Runs under the jump point of ReadFile.
RESULT CJPEGfileFormat::ReadDecoder(CImageBuffer& buffer) {
    jpeg_decompress_struct* cinfo = &mReadDecoder->cinfo;
    CreateDecoder(mReadDecoder);
    jpeg_set_marker_processor(cinfo, JPEG_APP0 + 1, GetQVZfile);
    vexo_jpeg_stdio_src(cinfo, mStream);
    jpeg_read_header(cinfo, TRUE);

    RESULT pending = RES_OK;
    if (mQvzChunks != nullptr || mContainerCut) {
        pending = ReadContainer(buffer);
    }
    const bool picture = (mReadFlags & READ_PICTURE) != 0;
    if (picture && (!mRadiometric || (mReadFlags & READ_PICTURE_ALWAYS) != 0)) {
        auto* decoder = &mReadDecoder->cinfo;
        mReadDecoder = nullptr;
        if (const RESULT viewed = ViewJPEG(buffer, DecoderPtr(decoder)); viewed != RES_OK) {
            return viewed;
        }
    }
    if ((mReadFlags & READ_EXIF_RECORD) != 0) {
        pending = FirstFailure(pending, AddExifRecord(buffer));
    }
    if (mThumbnail != nullptr && mThumbnail->data != nullptr) {
        pending = FirstFailure(pending, DecodeThumbnail(buffer));
    }
    return pending;
}

RESULT CJPEGfileFormat::ReadAfterJump(CImageBuffer& buffer) {
    RESULT result = mReadContext.jump.lastError != RES_OK ? mReadContext.jump.lastError : ERR_CANT_READ_FILE;
    const bool jpegLs = mReadDecoder != nullptr && mReadDecoder->err.msg_code == JERR_UNKNOWN_MARKER &&
                        mReadDecoder->err.msg_parm.i[0] == kJpegLsFrameMarker;
    ReleaseReadState();
    if (jpegLs && mStream != nullptr) {
        mStream->clear();
        mStream->seekg(static_cast<std::streamoff>(mStreamStart));
        result = ViewJPEGLS(buffer, *mStream);
    }
    return result;
}

RESULT CJPEGfileFormat::ReadContainer(CImageBuffer& buffer) {
    if (mContainerCut) {
        DeleteChunkData(&mQvzChunks);
        mQvzTail = nullptr;
        return VEXO_FAIL(ERR_BAD_DATA, "a container piece is cut off");
    }
    RESULT result = CheckContainerChunks(mQvzChunks);
    if (result == RES_OK && mQvzLength > std::numeric_limits<unsigned>::max()) {
        result =
            VEXO_FAIL(ERR_BAD_DATA, "container of %llu bytes", static_cast<unsigned long long>(mQvzLength));
    }
    std::unique_ptr<char[]> block;
    if (result == RES_OK) {
        block.reset(new (std::nothrow) char[mQvzLength > 0 ? mQvzLength : 1]);
        result = block ? RES_OK : ERR_OUT_OF_MEMORY;
    }
    if (result == RES_OK) {
        char* out = block.get();
        for (const CHUNK_T* chunk = mQvzChunks; chunk != nullptr; chunk = chunk->next) {
            std::memcpy(out, chunk->data + chunk->offset, chunk->length);
            out += chunk->length;
        }
    }
    DeleteChunkData(&mQvzChunks);
    mQvzTail = nullptr;
    if (result != RES_OK) {
        return result;
    }
    CQVZfileFormat container;
    result = container.ReadFile(buffer, std::move(block), static_cast<unsigned>(mQvzLength), 0);
    mRadiometric = HasTag(buffer, QVZ_TAG_IR_PIXELS) || HasTag(buffer, QVZ_TAG_VISUAL_PIXELS);
    return result;
}

RESULT CJPEGfileFormat::AddExifRecord(CImageBuffer& buffer) {
    if (const char* bytes = PartBytes(buffer, CImageBuffer::PART_EXIF_TO_WRITE, kExifDataSize)) {
        _exif_data_t attached{};
        std::memcpy(&attached, bytes, sizeof attached);
        mExifData.zoom = attached.zoom;
        mExifData.zoomPanX = attached.zoomPanX;
        mExifData.zoomPanY = attached.zoomPanY;
        mExifData.zoomRotate = attached.zoomRotate;
        mExifData.zoomActive = attached.zoomActive;
        mExifData.digitalZoom = attached.digitalZoom;
    }
    if (const char* bytes = PartBytes(buffer, CImageBuffer::PART_RESCALE, sizeof(double))) {
        double factor = 0;
        std::memcpy(&factor, bytes, sizeof factor);
        mExifData.zoomPanX = ScalePan(mExifData.zoomPanX, factor);
        mExifData.zoomPanY = ScalePan(mExifData.zoomPanY, factor);
    }
    return buffer.AddPart(CImageBuffer::PART_EXIF, reinterpret_cast<const char*>(&mExifData), kExifDataSize,
                          kExifDataRevision, CResourceValue::COPY_OWN);
}

RESULT CJPEGfileFormat::DecodeThumbnail(CImageBuffer& buffer) {
    const RESULT result = ViewThumbnail(
        buffer, reinterpret_cast<const char*>(mThumbnail->data + mThumbnail->offset), mThumbnail->length);
    DeleteChunkData(&mThumbnail);
    return result;
}

}  // namespace VEXO
