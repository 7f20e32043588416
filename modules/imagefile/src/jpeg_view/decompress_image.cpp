// Decoding a picture into a prepared block: the library scales down by a power of two, the row converters
// finish the way to the block's size (or, to fit, a decoded picture is rescaled into the block).

#include <imagefile/jpeg_fileformat.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include <imagefile/color_space.h>
#include <imagefile/jpeg_view/decoded_view.h>
#include <imagefile/jpeg_view/decoder_limits.h>
#include <imagefile/jpeg_view/row_converters.h>
#include <imagefile/jpeg_view/scale_choice.h>
#include <imagefile/pixel_transform.h>

namespace VEXO {

namespace {

// The decoder as a row source. A grey picture decoded for YCbCr output is widened here: the library has no
// grey-to-YCbCr conversion.
struct DecoderRows {
    j_decompress_ptr cinfo;
    JSAMPROW grey;
};

bool ReadDecoderRow(void* context, unsigned char* row) {
    auto* rows = static_cast<DecoderRows*>(context);
    j_decompress_ptr cinfo = rows->cinfo;
    if (cinfo->output_scanline >= cinfo->output_height) {
        return false;
    }
    JSAMPROW target = rows->grey != nullptr ? rows->grey : row;
    if (jpeg_read_scanlines(cinfo, &target, 1) != 1) {
        return false;
    }
    if (rows->grey != nullptr) {
        for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
            row[3 * x] = rows->grey[x];
            row[3 * x + 1] = 128;
            row[3 * x + 2] = 128;
        }
    }
    return true;
}

// Rescales a decoded block into the target block; on failure the target is left blank.
void RescaleInto(unsigned char* target, std::uint32_t width, std::uint32_t height,
                 const unsigned char* decoded, std::uint64_t decodedBytes, bool rgb,
                 const unsigned char* blank, _jpeg_rescale_t& rescale) {
    const std::uint64_t targetBytes = std::uint64_t{width} * height * 3 + kGeometricInfoSize;
    bool done = false;
    try {
        const CResourceValue source(reinterpret_cast<const char*>(decoded),
                                    static_cast<unsigned>(decodedBytes), CResourceValue::COPY_REFERENCE,
                                    CResourceValue::HINT_NONE, kDecodedBlockRevision);
        CResourceValue destination(reinterpret_cast<char*>(target), static_cast<unsigned>(targetBytes),
                                   CResourceValue::COPY_REFERENCE, CResourceValue::HINT_NONE,
                                   kDecodedBlockRevision);
        double factor = 1.0;
        std::int32_t offsetX = 0;
        std::int32_t offsetY = 0;
        const RESULT result = RescaleImage(source, width, height, destination, &factor, &offsetX, &offsetY,
                                           rgb ? COLOR_SPACE_RGB : COLOR_SPACE_YCBCR_JFIF);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 0;
        if (result == RES_OK &&
            destination.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) == RES_OK &&
            bytes != nullptr && size == targetBytes) {
            if (bytes != reinterpret_cast<char*>(target)) {
                std::memcpy(target, bytes, size);
            }
            rescale.factor = factor;
            rescale.offsetX = offsetX;
            rescale.offsetY = offsetY;
            done = true;
        }
    } catch (...) {
        done = false;
    }
    unsigned char* pixels = target + kGeometricInfoSize;
    if (!done) {
        for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i) {
            std::memcpy(pixels + 3 * i, blank, 3);
        }
    }
    const GEOMETRIC_INFO_T info =
        MakeDecodedInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    std::memcpy(target, &info, sizeof info);
}

}  // namespace

RESULT CJPEGfileFormat::DecompressImage(GEOMETRIC_INFO_T* block, bool fit, _jpeg_rescale_t& rescale,
                                        jpeg_decompress_struct* cinfo) {
    if (block == nullptr || cinfo == nullptr || block->imageWidth == 0 || block->imageHeight == 0) {
        return ERR_BAD_PARAMETER;
    }
    if (cinfo->scale_num == 0 || cinfo->scale_denom == 0) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = 1;
    }
    const unsigned denominator =
        ChooseScaleDenominator(cinfo->image_width, cinfo->image_height, block->imageWidth, block->imageHeight,
                               fit, cinfo->scale_denom);
    void* const previous = cinfo->client_data;
    Attach(mDecompressContext, this, reinterpret_cast<j_common_ptr>(cinfo));
    if (setjmp(mDecompressContext.jump.jump) != 0) {
        cinfo->client_data = previous;
        delete[] mScratchBlock;
        mScratchBlock = nullptr;
        const RESULT error = mDecompressContext.jump.lastError;
        return error != RES_OK ? error : ERR_CANT_READ_FILE;
    }
    const RESULT result = DecodeRows(block, fit, rescale, cinfo, denominator);
    cinfo->client_data = previous;
    return result;
}

// Runs under the jump point of DecompressImage: nothing here needs destroying.
RESULT CJPEGfileFormat::DecodeRows(GEOMETRIC_INFO_T* block, bool fit, _jpeg_rescale_t& rescale,
                                   jpeg_decompress_struct* cinfo, unsigned denominator) {
    cinfo->scale_num = 1;
    cinfo->scale_denom = denominator;
    const bool widenGrey = cinfo->out_color_space == JCS_YCbCr && cinfo->jpeg_color_space == JCS_GRAYSCALE;
    if (widenGrey) {
        cinfo->out_color_space = JCS_GRAYSCALE;
    }
    const bool rgb = cinfo->out_color_space == JCS_RGB;
    jpeg_start_decompress(cinfo);
    const std::uint32_t ow = cinfo->output_width;
    const std::uint32_t oh = cinfo->output_height;
    const std::uint32_t w = block->imageWidth;
    const std::uint32_t h = block->imageHeight;
    JSAMPARRAY rows =
        (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, ow * 3, 3);
    DecoderRows reader{cinfo, widenGrey ? rows[2] : nullptr};
    JPEG_ROW_SOURCE_T source;
    source.width = ow;
    source.height = oh;
    source.blank[1] = rgb ? 0 : 128;
    source.blank[2] = rgb ? 0 : 128;
    source.readRow = ReadDecoderRow;
    source.context = &reader;
    source.scratch[0] = rows[0];
    source.scratch[1] = rows[1];
    auto* pixels = reinterpret_cast<unsigned char*>(block) + kGeometricInfoSize;
    int offsetX = 0;
    int offsetY = 0;
    if (!fit) {
        switch (ChooseFinalStep(ow, oh, w, h)) {
            case JpegFinalStep::threeToTwo:
                ConvertImage3to2(pixels, h, w, offsetX, offsetY, source);
                rescale.factor = 1.0 / (denominator * 1.5);
                break;
            case JpegFinalStep::oneToOne:
                ConvertImage1to1(pixels, h, w, offsetX, offsetY, source);
                rescale.factor = 1.0 / denominator;
                break;
            case JpegFinalStep::oneToTwo:
                ConvertImage1to2(pixels, h, w, offsetX, offsetY, source);
                rescale.factor = 2.0 / denominator;
                break;
        }
        rescale.offsetX = offsetX;
        rescale.offsetY = offsetY;
        return RES_OK;
    }
    rescale.factor = 1.0;
    rescale.offsetX = 0;
    rescale.offsetY = 0;
    if (ow == w && oh == h) {
        ConvertImage1to1(pixels, h, w, offsetX, offsetY, source);
    } else {
        const std::uint64_t decodedBytes = std::uint64_t{ow} * oh * 3 + kGeometricInfoSize;
        if (decodedBytes > kMaxDecodedBlockBytes) {
            return ERR_OUT_OF_MEMORY;
        }
        mScratchBlock = new (std::nothrow) unsigned char[decodedBytes];
        if (mScratchBlock == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        const GEOMETRIC_INFO_T info = MakeDecodedInfo(static_cast<std::uint16_t>(std::min(ow, 0xFFFFu)),
                                                      static_cast<std::uint16_t>(std::min(oh, 0xFFFFu)));
        std::memcpy(mScratchBlock, &info, sizeof info);
        ConvertImage1to1(mScratchBlock + kGeometricInfoSize, oh, ow, offsetX, offsetY, source);
        RescaleInto(reinterpret_cast<unsigned char*>(block), w, h, mScratchBlock, decodedBytes, rgb,
                    source.blank, rescale);
        delete[] mScratchBlock;
        mScratchBlock = nullptr;
    }
    // The picture was scaled down by the library before any rescaling.
    rescale.factor /= denominator;
    return RES_OK;
}

}  // namespace VEXO
