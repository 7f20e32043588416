// The visible picture and the EXIF thumbnail as pixel blocks of the wanted size, or as kept decoders.

#include <imagefile/jpeg_fileformat.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_view/decoded_view.h>
#include <imagefile/jpeg_view/decoder_limits.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

struct TargetSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The picture's size unless the rectangle asks for another; useSize: the rectangle's size even for a
// smaller picture.
TargetSize ChooseTarget(std::uint32_t width, std::uint32_t height,
                        const CImageBuffer::PIXEL_PROPERTIES_T& wanted, bool useSize) {
    if (wanted.rect.IsEmpty()) {
        return {width, height};
    }
    const auto rectWidth = static_cast<std::uint32_t>(wanted.rect.Width());
    const auto rectHeight = static_cast<std::uint32_t>(wanted.rect.Height());
    if (useSize || width > rectWidth || height > rectHeight) {
        return {rectWidth, rectHeight};
    }
    return {width, height};
}

// A block of the target size with its record, or null with the reason.
unsigned char* NewBlock(const TargetSize& size, std::uint64_t& bytes, RESULT& error) {
    if (size.width == 0 || size.height == 0 || size.width > 0xFFFF || size.height > 0xFFFF) {
        error = VEXO_FAIL(ERR_BAD_PARAMETER, "no block of %u x %u pixels", size.width, size.height);
        return nullptr;
    }
    bytes = std::uint64_t{size.width} * size.height * 3 + kGeometricInfoSize;
    if (bytes > kMaxDecodedBlockBytes) {
        error = VEXO_FAIL(ERR_OUT_OF_MEMORY, "a %u x %u view is too large", size.width, size.height);
        return nullptr;
    }
    auto* block = new (std::nothrow) unsigned char[bytes];
    if (block == nullptr) {
        error = ERR_OUT_OF_MEMORY;
        return nullptr;
    }
    const GEOMETRIC_INFO_T info =
        MakeDecodedInfo(static_cast<std::uint16_t>(size.width), static_cast<std::uint16_t>(size.height));
    std::memcpy(block, &info, sizeof info);
    error = RES_OK;
    return block;
}

}  // namespace

RESULT CJPEGfileFormat::ViewJPEG(CImageBuffer& buffer, DecoderPtr decoder) {
    jpeg_decompress_struct* cinfo = decoder.get();
    if (cinfo == nullptr) {
        return ERR_BAD_PARAMETER;
    }
    if (cinfo->image_width == 0 || cinfo->image_height == 0) {
        return ERR_BAD_DATA;
    }
    if (!mRadiometric && buffer.GetFileMode() != FILEFORMAT_JPEG_NO_PIXELS) {
        buffer.SetFileMode(FILEFORMAT_JPEG_NO_IR);
    }
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    buffer.GetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, wanted);
    if (wanted.flags[2] != 0) {
        return KeepDecoder(buffer, reinterpret_cast<DECODER_T*>(decoder.release()),
                           CImageBuffer::PART_JPEG_DECODER);
    }
    const TargetSize size =
        ChooseTarget(cinfo->image_width, cinfo->image_height, wanted, wanted.flags[0] != 0);
    std::uint64_t bytes = 0;
    RESULT result = RES_OK;
    delete[] mViewBlock;
    mViewBlock = NewBlock(size, bytes, result);
    if (mViewBlock == nullptr) {
        return result;
    }
    cinfo->out_color_space = JCS_YCbCr;
    _jpeg_rescale_t rescale{};
    result = DecompressImage(reinterpret_cast<GEOMETRIC_INFO_T*>(mViewBlock), wanted.flags[1] != 0, rescale,
                             cinfo);
    decoder.reset();
    if (result == RES_OK) {
        result = buffer.AddPart(CImageBuffer::PART_RESCALE, reinterpret_cast<const char*>(&rescale),
                                sizeof rescale, kJpegRescaleRevision, CResourceValue::COPY_OWN);
    }
    if (result != RES_OK) {
        delete[] mViewBlock;
        mViewBlock = nullptr;
        return result;
    }
    unsigned char* block = mViewBlock;
    mViewBlock = nullptr;
    return buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block),
                          static_cast<unsigned>(bytes), kDecodedBlockRevision,
                          CResourceValue::COPY_TAKE_OVER);
}

RESULT CJPEGfileFormat::KeepDecoder(CImageBuffer& buffer, DECODER_T* decoder,
                                    CImageBuffer::PART_TYPE_T type) {
    Attach(mViewContext, this, reinterpret_cast<j_common_ptr>(&decoder->cinfo));
    if (setjmp(mViewContext.jump.jump) != 0) {
        FreeDecoder(decoder);
        const RESULT error = mViewContext.jump.lastError;
        return error != RES_OK ? error : ERR_CANT_READ_FILE;
    }
    jpeg_read_coefficients(&decoder->cinfo);
    // Whoever uses the kept decoder attaches its own jump point first.
    decoder->cinfo.client_data = nullptr;
    const RESULT result =
        buffer.AddPart(type, reinterpret_cast<const char*>(&decoder->cinfo), sizeof(jpeg_decompress_struct),
                       kJpegDecoderRevision, CResourceValue::COPY_REFERENCE, FreeCinfo);
    if (result != RES_OK) {
        FreeDecoder(decoder);
    }
    return result;
}

RESULT CJPEGfileFormat::ViewThumbnail(CImageBuffer& buffer, const char* data, unsigned length) {
    FreeDecoder(mThumbnailDecoder);
    mThumbnailDecoder = NewDecoder();
    if (mThumbnailDecoder == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    Attach(mThumbnailContext, this, reinterpret_cast<j_common_ptr>(&mThumbnailDecoder->cinfo));
    if (setjmp(mThumbnailContext.jump.jump) != 0) {
        FreeDecoder(mThumbnailDecoder);
        delete[] mViewBlock;
        mViewBlock = nullptr;
        const RESULT error = mThumbnailContext.jump.lastError;
        return error != RES_OK ? error : ERR_OUT_OF_RANGE;
    }
    const RESULT result = ReadThumbnailHeader(buffer, data, length);
    FreeDecoder(mThumbnailDecoder);
    return result;
}

// Runs under the jump point of ViewThumbnail.
RESULT CJPEGfileFormat::ReadThumbnailHeader(CImageBuffer& buffer, const char* data, unsigned length) {
    jpeg_decompress_struct* cinfo = &mThumbnailDecoder->cinfo;
    CreateDecoder(mThumbnailDecoder);
    vexo_jpeg_memory_src(cinfo, reinterpret_cast<const unsigned char*>(data), length);
    jpeg_read_header(cinfo, TRUE);
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    buffer.GetDesiredPixelProperties(CImageBuffer::PART_THUMBNAIL_PIXELS, wanted);
    if (cinfo->image_width == 0 || cinfo->image_height == 0) {
        return ERR_BAD_DATA;
    }
    if (std::uint64_t{cinfo->image_width} * cinfo->image_height > kMaxThumbnailPixels) {
        return VEXO_FAIL(ERR_BAD_DATA, "thumbnail of %u x %u pixels", cinfo->image_width,
                         cinfo->image_height);
    }
    if (wanted.flags[2] != 0) {
        DECODER_T* kept = mThumbnailDecoder;
        mThumbnailDecoder = nullptr;
        return KeepDecoder(buffer, kept, CImageBuffer::PART_THUMBNAIL_DECODER);
    }
    cinfo->out_color_space = JCS_RGB;
    const TargetSize size = ChooseTarget(cinfo->image_width, cinfo->image_height, wanted, true);
    std::uint64_t bytes = 0;
    RESULT result = RES_OK;
    delete[] mViewBlock;
    mViewBlock = NewBlock(size, bytes, result);
    if (mViewBlock == nullptr) {
        return result;
    }
    _jpeg_rescale_t rescale{};
    result = DecompressImage(reinterpret_cast<GEOMETRIC_INFO_T*>(mViewBlock), wanted.flags[1] != 0, rescale,
                             cinfo);
    unsigned char* block = mViewBlock;
    mViewBlock = nullptr;
    if (result != RES_OK) {
        delete[] block;
        return result;
    }
    return buffer.AddPart(CImageBuffer::PART_THUMBNAIL_PIXELS, reinterpret_cast<const char*>(block),
                          static_cast<unsigned>(bytes), kDecodedBlockRevision,
                          CResourceValue::COPY_TAKE_OVER);
}

}  // namespace VEXO
