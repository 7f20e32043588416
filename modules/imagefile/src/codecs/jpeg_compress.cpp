// JPEG coding of visual blocks rides on the JPEG carrier's writer and reader; until they are built into the
// library both block operations answer "unsupported".

#include <imagefile/pixel_codecs.h>

#include <cstring>

#include <imagefile/geometric_info.h>

namespace VEXO {

RESULT CJPEGcompress::CompressPixels(unsigned char** /*output*/, unsigned* length, const unsigned char* block,
                                     unsigned short /*width*/, unsigned short /*height*/,
                                     const CImageBuffer& /*buffer*/, bool /*jpegSource*/) {
    GEOMETRIC_INFO_T info{};
    if (length == nullptr || ReadGeometricInfo(block, *length, info) != RES_OK || info.pixelSize != 3) {
        return ERR_BAD_DATA;
    }
    return ERR_UNSUPPORTED;
}

RESULT CJPEGcompress::DecompressPixels(unsigned char** /*output*/, unsigned* /*length*/,
                                       const unsigned char* /*block*/, CImageBuffer& /*buffer*/) {
    return ERR_UNSUPPORTED;
}

}  // namespace VEXO
