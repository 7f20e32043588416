// Lifetime of the JPEG carrier's state: chunk lists, decoders and encoders with their error managers, the
// jump contexts the error exit returns to, and the format object's maker.

#include <imagefile/jpeg_fileformat.h>

#include <new>

#include <jerror.h>

#include <imagefile/jpeg_view/decoder_limits.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

// Ends a picture that keeps announcing scans; the scan count is outside input.
void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) {
        return;
    }
    auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number <= kMaxJpegScans) {
        return;
    }
    auto* context = static_cast<JPEG_JUMP_CONTEXT_T*>(cinfo->client_data);
    if (context != nullptr && context->lastError == RES_OK) {
        context->lastError = VEXO_FAIL(ERR_BAD_DATA, "picture of more than %d scans", kMaxJpegScans);
    }
    ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
}

}  // namespace

CFileFormat* NewJPEGfileFormat() {
    return new (std::nothrow) CJPEGfileFormat;
}

CJPEGfileFormat::CJPEGfileFormat() {
    mExifData = MakeEmptyExifData();
}

CJPEGfileFormat::~CJPEGfileFormat() {
    ReleaseReadState();
    ReleaseWriteState();
}

void CJPEGfileFormat::DeleteChunkData(CHUNK_T** head) {
    if (head == nullptr) {
        return;
    }
    while (*head != nullptr) {
        CHUNK_T* chunk = *head;
        *head = chunk->next;
        delete[] chunk->data;
        delete chunk;
    }
}

CJPEGfileFormat::CONTEXT_T* CJPEGfileFormat::ContextOf(j_common_ptr cinfo) {
    // The jump record is the context's first member, so the two addresses are one.
    return reinterpret_cast<CONTEXT_T*>(static_cast<JPEG_JUMP_CONTEXT_T*>(cinfo->client_data));
}

void CJPEGfileFormat::Attach(CONTEXT_T& context, CJPEGfileFormat* owner, j_common_ptr cinfo) {
    context.jump.lastError = RES_OK;
    context.owner = owner;
    cinfo->client_data = &context.jump;
}

CJPEGfileFormat::DECODER_T* CJPEGfileFormat::NewDecoder() noexcept {
    auto* decoder = new (std::nothrow) DECODER_T{};
    if (decoder == nullptr) {
        return nullptr;
    }
    decoder->cinfo.err = vexo_jpeg_std_error(&decoder->err);
    decoder->progress.progress_monitor = LimitScans;
    return decoder;
}

void CJPEGfileFormat::CreateDecoder(DECODER_T* decoder) {
    jpeg_create_decompress(&decoder->cinfo);
    decoder->created = true;
    decoder->cinfo.mem->max_memory_to_use = kDecoderMemoryLimit;
    decoder->cinfo.progress = &decoder->progress;
}

CJPEGfileFormat::ENCODER_T* CJPEGfileFormat::NewEncoder() noexcept {
    auto* encoder = new (std::nothrow) ENCODER_T{};
    if (encoder == nullptr) {
        return nullptr;
    }
    encoder->cinfo.err = vexo_jpeg_std_error(&encoder->err);
    return encoder;
}

void CJPEGfileFormat::FreeDecoder(DECODER_T*& decoder) noexcept {
    if (decoder == nullptr) {
        return;
    }
    if (decoder->created) {
        // Destroying raises no errors; the error manager stays the decoder's own.
        decoder->cinfo.err = &decoder->err;
        jpeg_destroy_decompress(&decoder->cinfo);
    }
    delete decoder;
    decoder = nullptr;
}

void CJPEGfileFormat::FreeEncoder(ENCODER_T*& encoder) noexcept {
    if (encoder == nullptr) {
        return;
    }
    if (encoder->created) {
        jpeg_destroy_compress(&encoder->cinfo);
    }
    delete encoder;
    encoder = nullptr;
}

void CJPEGfileFormat::DecompressDeleter::operator()(jpeg_decompress_struct* cinfo) const noexcept {
    auto* decoder = reinterpret_cast<DECODER_T*>(cinfo);
    FreeDecoder(decoder);
}

void CJPEGfileFormat::FreeCinfo(CResourceValue* value) {
    if (value == nullptr) {
        return;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != RES_OK ||
        bytes == nullptr) {
        return;
    }
    auto* decoder = reinterpret_cast<DECODER_T*>(bytes);
    FreeDecoder(decoder);
    value->Set(nullptr, 0, CResourceValue::COPY_REFERENCE, revision);
}

void CJPEGfileFormat::ReleaseReadState() noexcept {
    DeleteChunkData(&mQvzChunks);
    mQvzTail = nullptr;
    mQvzLength = 0;
    DeleteChunkData(&mThumbnail);
    delete[] mPayload;
    mPayload = nullptr;
    FreeDecoder(mReadDecoder);
    FreeDecoder(mThumbnailDecoder);
    delete[] mViewBlock;
    mViewBlock = nullptr;
    delete[] mScratchBlock;
    mScratchBlock = nullptr;
}

void CJPEGfileFormat::ReleaseWriteState() noexcept {
    DeleteChunkData(&mQvzChunks);
    mQvzTail = nullptr;
    mQvzLength = 0;
    DeleteChunkData(&mThumbnail);
    FreeEncoder(mEncoder);
    FreeEncoder(mThumbnailEncoder);
    delete[] mThumbnailPixels;
    mThumbnailPixels = nullptr;
    mTranscodingSource = nullptr;
    mExifSegment.clear();
}

}  // namespace VEXO
