#pragma once
// The seam between the container reader/writer and the pixel codecs (PNG, JPEG-LS, JPEG). A compressed pixel
// block keeps its 32-byte geometry record in front of the codec's stream. The built-in codecs
// (imagefile/pixel_codecs.h) serve unless another set is installed. A set that answers ERR_UNSUPPORTED makes
// the reader treat a compressed block as one it cannot decode (the part is dropped) and the writer fail.

#include <memory>

#include <vexo/result_codes.h>

namespace VEXO {

class CImageBuffer;

class CPixelCodecs {
public:
    virtual ~CPixelCodecs() = default;

    // Compresses a pixel block (record and pixels, length bytes) with the codec named by subTag (3 PNG,
    // 4 JPEG-LS with nearLossless as its allowed error, 5 JPEG; any other sub tag PNG). On success out holds
    // the record followed by the stream and length its size. jpegSource: the block is the JPEG-coded visual
    // image of the buffer being written.
    virtual RESULT CompressPixels(unsigned short subTag, int nearLossless,
                                  std::unique_ptr<unsigned char[]>& out, unsigned int& length,
                                  const unsigned char* block, unsigned short width, unsigned short height,
                                  const CImageBuffer& buffer, bool jpegSource) = 0;

    // Expands a compressed block (record and stream, length bytes) of sub tag 3, 4 or 5. On success out holds
    // the uncompressed block and length its size. Never reads beyond length bytes.
    virtual RESULT DecompressPixels(unsigned short subTag, std::unique_ptr<unsigned char[]>& out,
                                    unsigned int& length, const unsigned char* block,
                                    CImageBuffer& buffer) = 0;
};

// The codecs in use: the installed set, or the built-in codecs.
CPixelCodecs& GetPixelCodecs();
// Installs a set (not owned; it must outlive its use) or, with null, restores the built-in codecs.
void SetPixelCodecs(CPixelCodecs* codecs);
// A set that answers ERR_UNSUPPORTED to everything, for callers that must not decode.
CPixelCodecs& GetUnsupportedPixelCodecs();

}  // namespace VEXO
