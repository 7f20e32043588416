// The thumbnail the writer embeds in the EXIF block: the visual pixels sampled down to the thumbnail height,
// or the coefficients of a thumbnail read before, copied without decoding.

#include <imagefile/jpeg_fileformat.h>

#include <algorithm>
#include <csetjmp>
#include <new>

#include <imagefile/jpeg_view/decoder_limits.h>
#include <imagefile/jpeg_view/thumbnail_sampling.h>
#include <vexo/failure_log.h>

namespace VEXO {

namespace {

void ReturnThumbnailDecoder(jpeg_decompress_struct* cinfo) {
    if (cinfo != nullptr) {
        cinfo->err = &reinterpret_cast<CJPEGfileFormat::DECODER_T*>(cinfo)->err;
        cinfo->client_data = nullptr;
    }
}

}  // namespace

RESULT CJPEGfileFormat::CreateThumbnail(const unsigned char* pixels, std::uint32_t thumbnailHeight,
                                        std::uint32_t height, std::uint32_t width,
                                        jpeg_decompress_struct* thumbnailDecoder) {
    if (pixels == nullptr && thumbnailDecoder == nullptr) {
        return RES_OK;
    }
    DeleteChunkData(&mThumbnail);
    FreeEncoder(mThumbnailEncoder);
    mThumbnailEncoder = NewEncoder();
    if (mThumbnailEncoder == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    Attach(mThumbnailEncodeContext, this, reinterpret_cast<j_common_ptr>(&mThumbnailEncoder->cinfo));
    if (setjmp(mThumbnailEncodeContext.jump.jump) != 0) {
        ReturnThumbnailDecoder(thumbnailDecoder);
        FreeEncoder(mThumbnailEncoder);
        delete[] mThumbnailPixels;
        mThumbnailPixels = nullptr;
        DeleteChunkData(&mThumbnail);
        return ERR_OUT_OF_RANGE;
    }
    const RESULT result = EncodeThumbnail(pixels, thumbnailHeight, height, width, thumbnailDecoder);
    ReturnThumbnailDecoder(thumbnailDecoder);
    FreeEncoder(mThumbnailEncoder);
    delete[] mThumbnailPixels;
    mThumbnailPixels = nullptr;
    if (result != RES_OK) {
        DeleteChunkData(&mThumbnail);
    }
    return result;
}

// Runs under the jump point of CreateThumbnail.
RESULT CJPEGfileFormat::EncodeThumbnail(const unsigned char* pixels, std::uint32_t thumbnailHeight,
                                        std::uint32_t height, std::uint32_t width,
                                        jpeg_decompress_struct* thumbnailDecoder) {
    j_compress_ptr cinfo = &mThumbnailEncoder->cinfo;
    jpeg_create_compress(cinfo);
    mThumbnailEncoder->created = true;
    jvirt_barray_ptr* coefficients = nullptr;
    std::uint64_t blockSize = 0;
    if (thumbnailDecoder != nullptr) {
        thumbnailDecoder->err = cinfo->err;
        thumbnailDecoder->client_data = cinfo->client_data;
        coefficients = jpeg_read_coefficients(thumbnailDecoder);
        jpeg_copy_critical_parameters(thumbnailDecoder, cinfo);
        blockSize = std::uint64_t{thumbnailDecoder->image_width} * thumbnailDecoder->image_height * 3;
    } else {
        if (width == 0 || height == 0 || thumbnailHeight == 0 || thumbnailHeight > JPEG_MAX_DIMENSION) {
            return VEXO_FAIL(ERR_OUT_OF_RANGE, "no %u pixels high thumbnail of a %u x %u picture",
                             thumbnailHeight, width, height);
        }
        const std::uint32_t thumbnailWidth = ThumbnailWidth(thumbnailHeight, width, height);
        blockSize = std::uint64_t{thumbnailWidth} * thumbnailHeight * 3;
        if (thumbnailWidth > JPEG_MAX_DIMENSION || blockSize > kMaxDecodedBlockBytes) {
            return VEXO_FAIL(ERR_OUT_OF_RANGE, "a thumbnail %u pixels wide", thumbnailWidth);
        }
        mThumbnailPixels = new (std::nothrow) unsigned char[blockSize];
        if (mThumbnailPixels == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        SampleThumbnail(pixels, width, height, mThumbnailPixels, thumbnailWidth, thumbnailHeight);
        cinfo->image_width = thumbnailWidth;
        cinfo->image_height = thumbnailHeight;
        cinfo->input_components = 3;
        cinfo->in_color_space = JCS_YCbCr;
        jpeg_set_defaults(cinfo);
        jpeg_set_quality(cinfo, kDefaultQuality, TRUE);
    }
    blockSize = std::clamp<std::uint64_t>(blockSize, kJpegMemoryDestMinimumSize, kMaxDecodedBlockBytes);
    mThumbnail = new (std::nothrow) CHUNK_T;
    if (mThumbnail == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    mThumbnail->data = new (std::nothrow) unsigned char[blockSize];
    if (mThumbnail->data == nullptr) {
        return ERR_OUT_OF_MEMORY;
    }
    mThumbnailBytes = 0;
    vexo_jpeg_memory_dest(cinfo, &mThumbnail->data, static_cast<int>(blockSize), &mThumbnailBytes, 0);
    if (coefficients != nullptr) {
        jpeg_write_coefficients(cinfo, coefficients);
    } else {
        jpeg_start_compress(cinfo, TRUE);
        const std::size_t rowBytes = std::size_t{cinfo->image_width} * 3;
        while (cinfo->next_scanline < cinfo->image_height) {
            JSAMPROW row = mThumbnailPixels + cinfo->next_scanline * rowBytes;
            jpeg_write_scanlines(cinfo, &row, 1);
        }
    }
    jpeg_finish_compress(cinfo);
    mThumbnail->length = static_cast<std::uint32_t>(mThumbnailBytes);
    return static_cast<RESULT>(cinfo->err->num_warnings);
}

}  // namespace VEXO
