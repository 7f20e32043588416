#include <qvz/camera_frame_codec.h>

#include <memory>

#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/qvz/qvz_format.h>

namespace morva::qvz {

namespace {

// The flags of the scratch image buffer the coders are handed; they read nothing from it for IR blocks.
constexpr std::uint32_t kScratchBufferFlags = 74;

std::unique_ptr<VEXO::CPixelCompress> coderFor(std::uint16_t subTag, int nearLossless) {
    switch (subTag) {
        case QVZ_SUBTAG_JPEG_LS:
            return std::make_unique<VEXO::CJPEGLScompress>(nearLossless);
        case QVZ_SUBTAG_JPEG:
            return std::make_unique<VEXO::CJPEGcompress>();
        default:
            return std::make_unique<VEXO::CPNGcompress>();
    }
}

}  // namespace

std::uint32_t compressPixels(std::uint16_t subTag, const std::uint8_t* pixels, std::uint16_t width,
                             std::uint16_t height, std::uint8_t** out, std::uint32_t* outSize,
                             int nearLossless) {
    if (pixels == nullptr || out == nullptr || outSize == nullptr) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    const std::unique_ptr<VEXO::CPixelCompress> coder = coderFor(subTag, nearLossless);
    const VEXO::CImageBuffer scratch(kScratchBufferFlags);
    unsigned length = *outSize;
    unsigned char* compressed = nullptr;
    const VEXO::RESULT result =
        coder->CompressPixels(&compressed, &length, pixels, width, height, scratch, false);
    if (result == VEXO::RES_OK) {
        *out = compressed;
        *outSize = length;
    }
    return result;
}

}  // namespace morva::qvz
