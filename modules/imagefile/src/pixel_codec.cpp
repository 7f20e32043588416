#include <imagefile/pixel_codec.h>
#include <imagefile/pixel_codecs.h>

#include <atomic>

namespace VEXO {
namespace {

class CUnsupportedCodecs final : public CPixelCodecs {
public:
    RESULT CompressPixels(unsigned short, int, std::unique_ptr<unsigned char[]>&, unsigned int&,
                          const unsigned char*, unsigned short, unsigned short, const CImageBuffer&,
                          bool) override {
        return ERR_UNSUPPORTED;
    }
    RESULT DecompressPixels(unsigned short, std::unique_ptr<unsigned char[]>&, unsigned int&,
                            const unsigned char*, CImageBuffer&) override {
        return ERR_UNSUPPORTED;
    }
};

std::atomic<CPixelCodecs*> gInstalled{nullptr};

}  // namespace

CPixelCodecs& GetUnsupportedPixelCodecs() {
    static CUnsupportedCodecs codecs;
    return codecs;
}

CPixelCodecs& GetPixelCodecs() {
    CPixelCodecs* installed = gInstalled.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : GetBuiltinPixelCodecs();
}

void SetPixelCodecs(CPixelCodecs* codecs) {
    gInstalled.store(codecs, std::memory_order_release);
}

}  // namespace VEXO
