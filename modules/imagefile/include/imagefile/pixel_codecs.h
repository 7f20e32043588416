#pragma once
// The pixel codecs: PNG, JPEG-LS and JPEG coding of pixel blocks inside the container. A compressed block is
// the block's 32-byte geometry record, copied unchanged, followed by the codec's stream, so a reader knows
// the size of what it will get before it decodes.
//
// CPixelCompress gives every codec the two block operations on top of its two stream operations. The block
// arrays handed out are new[] arrays the caller releases with delete[]. They stand behind the seam of
// imagefile/pixel_codec.h, which the container reader and writer use, unless another set is installed.

#include <cstdint>

#include <vexo/result_codes.h>

namespace VEXO {

class CImageBuffer;
class CPixelCodecs;

class CPixelCompress {
public:
    CPixelCompress() = default;
    CPixelCompress(const CPixelCompress&) = delete;
    CPixelCompress& operator=(const CPixelCompress&) = delete;
    virtual ~CPixelCompress() = default;

    // Compresses a block of *length bytes (record and width x height pixels of the record's pixelSize).
    // Returns 3 and allocates nothing when *length is not that size. On success *output is the record
    // followed by the stream and *length its size; the codec's own result otherwise (nothing allocated).
    // A stream that does not fit in the block's own size is retried with the codec's fallback (PNG stores
    // the rows uncompressed, JPEG-LS takes a larger area) instead of overflowing.
    virtual RESULT CompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                                  unsigned short width, unsigned short height, const CImageBuffer& buffer,
                                  bool jpegSource);
    // Expands a compressed block of *length bytes. The record may be in either byte order: the sizes are
    // read in host order, the record is copied as it is. *length becomes the expanded size
    // (width x height x pixelSize + 32) whatever the outcome; *output is set only on success.
    virtual RESULT DecompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                                    CImageBuffer& buffer);

    // Stream operations: bitsPerPixel is pixelSize x 8. *outputLength holds the capacity on entry and the
    // stream's length on success. Nothing is written beyond the capacity.
    virtual RESULT Compress(const unsigned char* pixels, unsigned short width, unsigned short height,
                            unsigned short bitsPerPixel, unsigned char* output, unsigned* outputLength) = 0;
    // output holds width x height samples of (bits + 7) / 8 bytes (bitsPerPixel / 8 bytes a pixel for the
    // block sizes); the stream must describe exactly that picture.
    virtual RESULT Decompress(const unsigned char* stream, unsigned streamLength, unsigned short width,
                              unsigned short height, unsigned short bitsPerPixel, unsigned char* output) = 0;

protected:
    // Checks a stream against the picture before the output is allocated (default: nothing to check).
    virtual RESULT CheckStream(const unsigned char* stream, unsigned streamLength, unsigned short width,
                               unsigned short height, unsigned short bitsPerPixel);
    // True when Compress failed only because the stream was longer than the capacity.
    virtual bool StreamDidNotFit(RESULT result) const;
    // Capacity for the second try after StreamDidNotFit; 0 when there is none.
    virtual std::uint64_t FallbackCapacity(unsigned short width, unsigned short height,
                                           unsigned short bitsPerPixel) const;
    // The second try; by default Compress again with the larger capacity.
    virtual RESULT CompressFallback(const unsigned char* pixels, unsigned short width, unsigned short height,
                                    unsigned short bitsPerPixel, unsigned char* output,
                                    unsigned* outputLength);
};

// PNG over libpng: grey 8 or 16 bits, RGB or RGBA 8 bits, compression level 1. 16-bit samples go into the
// stream in the block's byte order (stored files depend on it). Results: 0 success, 1 no write/read
// structure, 2 no information structure, 3 libpng reported an error, 4 the stream is longer than the
// capacity; a stream whose header disagrees with the picture: ERR_BAD_DATA; a sample format the block
// cannot hold (16-bit RGB, palette, grey with alpha): ERR_UNSUPPORTED_TYPE.
class CPNGcompress : public CPixelCompress {
public:
    static constexpr RESULT kNoWriteStruct = 1;
    static constexpr RESULT kNoInfoStruct = 2;
    static constexpr RESULT kLibraryError = 3;
    static constexpr RESULT kStreamTooLong = 4;

    RESULT Compress(const unsigned char* pixels, unsigned short width, unsigned short height,
                    unsigned short bitsPerPixel, unsigned char* output, unsigned* outputLength) override;
    RESULT Decompress(const unsigned char* stream, unsigned streamLength, unsigned short width,
                      unsigned short height, unsigned short bitsPerPixel, unsigned char* output) override;

    // The PNG colour type of the last Compress.
    int GetColorType() const { return mColorType; }

protected:
    RESULT CheckStream(const unsigned char* stream, unsigned streamLength, unsigned short width,
                       unsigned short height, unsigned short bitsPerPixel) override;
    bool StreamDidNotFit(RESULT result) const override;
    std::uint64_t FallbackCapacity(unsigned short width, unsigned short height,
                                   unsigned short bitsPerPixel) const override;
    RESULT CompressFallback(const unsigned char* pixels, unsigned short width, unsigned short height,
                            unsigned short bitsPerPixel, unsigned char* output,
                            unsigned* outputLength) override;

private:
    RESULT CompressAtLevel(const unsigned char* pixels, unsigned short width, unsigned short height,
                           unsigned short bitsPerPixel, unsigned char* output, unsigned* outputLength,
                           int level);

    int mColorType = 0;
};

// JPEG-LS over CharLS: 8 or 16 bits grey, 24 bits as three interleaved 8-bit components; near is the
// allowed error (0 lossless). Samples are (bits + 7) / 8 bytes; 32-bit pixels are refused with
// ERR_UNSUPPORTED_TYPE (CharLS codes 2 to 16 bits). Other results are CharLS's error codes; a stream whose
// frame differs from the picture (size, components, sample bytes) or that does not end with its end-of-image
// marker: ERR_BAD_DATA. Samples coded with fewer bits than the block's (camera frames of 12 or 14 bits in
// 16-bit blocks) are accepted.
class CJPEGLScompress : public CPixelCompress {
public:
    explicit CJPEGLScompress(int nearLossless = 0) : mNear(nearLossless) {}

    RESULT Compress(const unsigned char* pixels, unsigned short width, unsigned short height,
                    unsigned short bitsPerPixel, unsigned char* output, unsigned* outputLength) override;
    RESULT Decompress(const unsigned char* stream, unsigned streamLength, unsigned short width,
                      unsigned short height, unsigned short bitsPerPixel, unsigned char* output) override;

    int GetNear() const { return mNear; }

protected:
    RESULT CheckStream(const unsigned char* stream, unsigned streamLength, unsigned short width,
                       unsigned short height, unsigned short bitsPerPixel) override;
    bool StreamDidNotFit(RESULT result) const override;
    std::uint64_t FallbackCapacity(unsigned short width, unsigned short height,
                                   unsigned short bitsPerPixel) const override;

private:
    int mNear;
};

// JPEG coding of visual blocks (pixelSize 3) through the JPEG carrier's writer and reader; the stream
// operations do nothing. Compressing writes a plain JPEG (with the buffer's EXIF record to write, part type
// 15) behind the record; jpegSource: the block is a compressed picture (part type 4) to wrap, not pixels.
// Expanding decodes to the size the buffer's desired properties of main tag 14 ask for and hands the EXIF
// record (as part type 15) and a rescale record (type 10) to the buffer. Results are the carrier's; other
// pixel sizes: ERR_BAD_DATA.
class CJPEGcompress : public CPixelCompress {
public:
    RESULT CompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                          unsigned short width, unsigned short height, const CImageBuffer& buffer,
                          bool jpegSource) override;
    RESULT DecompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                            CImageBuffer& buffer) override;
    RESULT Compress(const unsigned char*, unsigned short, unsigned short, unsigned short, unsigned char*,
                    unsigned*) override {
        return RES_OK;
    }
    RESULT Decompress(const unsigned char*, unsigned, unsigned short, unsigned short, unsigned short,
                      unsigned char*) override {
        return RES_OK;
    }
};

// The codecs behind the seam: sub tag 4 JPEG-LS with the writer's near-lossless setting, 5 JPEG, any other
// PNG when compressing; 3, 4 and 5 when expanding.
CPixelCodecs& GetBuiltinPixelCodecs();
// Puts them back behind the seam (SetPixelCodecs) after another set was installed. Safe to call more than
// once.
void InstallPixelCodecs();

}  // namespace VEXO
