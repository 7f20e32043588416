// The codecs behind the container's codec seam: the sub tag picks the codec.

#include <imagefile/pixel_codec.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/qvz/qvz_format.h>

namespace VEXO {

namespace {

class CBuiltinPixelCodecs final : public CPixelCodecs {
public:
    RESULT CompressPixels(unsigned short subTag, int nearLossless, std::unique_ptr<unsigned char[]>& out,
                          unsigned int& length, const unsigned char* block, unsigned short width,
                          unsigned short height, const CImageBuffer& buffer, bool jpegSource) override {
        unsigned char* compressed = nullptr;
        RESULT result = RES_OK;
        if (subTag == QVZ_SUBTAG_JPEG_LS) {
            CJPEGLScompress codec(nearLossless);
            result = codec.CompressPixels(&compressed, &length, block, width, height, buffer, jpegSource);
        } else if (subTag == QVZ_SUBTAG_JPEG) {
            CJPEGcompress codec;
            result = codec.CompressPixels(&compressed, &length, block, width, height, buffer, jpegSource);
        } else {
            CPNGcompress codec;
            result = codec.CompressPixels(&compressed, &length, block, width, height, buffer, jpegSource);
        }
        out.reset(compressed);
        return result;
    }

    RESULT DecompressPixels(unsigned short subTag, std::unique_ptr<unsigned char[]>& out,
                            unsigned int& length, const unsigned char* block, CImageBuffer& buffer) override {
        unsigned char* expanded = nullptr;
        RESULT result = ERR_UNSUPPORTED;
        if (subTag == QVZ_SUBTAG_PNG) {
            CPNGcompress codec;
            result = codec.DecompressPixels(&expanded, &length, block, buffer);
        } else if (subTag == QVZ_SUBTAG_JPEG_LS) {
            CJPEGLScompress codec;
            result = codec.DecompressPixels(&expanded, &length, block, buffer);
        } else if (subTag == QVZ_SUBTAG_JPEG) {
            CJPEGcompress codec;
            result = codec.DecompressPixels(&expanded, &length, block, buffer);
        }
        out.reset(expanded);
        return result;
    }
};

}  // namespace

CPixelCodecs& GetBuiltinPixelCodecs() {
    static CBuiltinPixelCodecs codecs;
    return codecs;
}

void InstallPixelCodecs() {
    SetPixelCodecs(&GetBuiltinPixelCodecs());
}

}  // namespace VEXO
