// The block operations every codec shares: the geometry record travels unchanged in front of the stream.

#include <imagefile/geometric_info.h>
#include <imagefile/pixel_codecs.h>
#include <vexo/failure_log.h>

#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace VEXO {

namespace {

constexpr RESULT kSizeMismatch = 3;
constexpr std::uint64_t kMaxBlockBytes = std::numeric_limits<unsigned>::max();

struct BlockShape {
    unsigned short width = 0;
    unsigned short height = 0;
    unsigned short pixelSize = 0;
    std::uint64_t pixelBytes = 0;
};

// Width, height and pixelSize of a record of either byte order, and the pixel bytes they announce.
BlockShape ShapeOf(const unsigned char* record) {
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, record, sizeof info);
    if (IsForeignByteOrder(record)) {
        SwapGeometricInfo(info);
    }
    return {info.imageWidth, info.imageHeight, info.pixelSize, PixelBytes(info)};
}

}  // namespace

RESULT CPixelCompress::CompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                                      unsigned short width, unsigned short height,
                                      const CImageBuffer& /*buffer*/, bool /*jpegSource*/) {
    if (output == nullptr || length == nullptr || block == nullptr || *length < kGeometricInfoSize) {
        return kSizeMismatch;
    }
    const unsigned short pixelSize = ShapeOf(block).pixelSize;
    const std::uint64_t pixelBytes = std::uint64_t{width} * height * pixelSize;
    if (pixelBytes + kGeometricInfoSize != *length) {
        return kSizeMismatch;
    }
    const auto bitsPerPixel = static_cast<unsigned short>(pixelSize * 8);
    std::unique_ptr<unsigned char[]> compressed(new (std::nothrow) unsigned char[*length]);
    if (!compressed) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(compressed.get(), block, kGeometricInfoSize);
    const unsigned char* pixels = block + kGeometricInfoSize;
    auto streamLength = static_cast<unsigned>(pixelBytes);
    RESULT result =
        Compress(pixels, width, height, bitsPerPixel, compressed.get() + kGeometricInfoSize, &streamLength);
    if (result != RES_OK && StreamDidNotFit(result)) {
        const std::uint64_t capacity = FallbackCapacity(width, height, bitsPerPixel);
        if (capacity > pixelBytes && capacity + kGeometricInfoSize <= kMaxBlockBytes) {
            compressed.reset(new (std::nothrow) unsigned char[capacity + kGeometricInfoSize]);
            if (!compressed) {
                return ERR_OUT_OF_MEMORY;
            }
            std::memcpy(compressed.get(), block, kGeometricInfoSize);
            streamLength = static_cast<unsigned>(capacity);
            result = CompressFallback(pixels, width, height, bitsPerPixel,
                                      compressed.get() + kGeometricInfoSize, &streamLength);
        }
    }
    if (result != RES_OK) {
        return result;
    }
    *output = compressed.release();
    *length = streamLength + static_cast<unsigned>(kGeometricInfoSize);
    return RES_OK;
}

RESULT CPixelCompress::DecompressPixels(unsigned char** output, unsigned* length, const unsigned char* block,
                                        CImageBuffer& /*buffer*/) {
    if (output == nullptr || length == nullptr || block == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (*length < kGeometricInfoSize) {
        return VEXO_FAIL(ERR_BAD_DATA, "compressed block of %u bytes has no geometry record", *length);
    }
    const BlockShape shape = ShapeOf(block);
    const unsigned streamLength = *length - static_cast<unsigned>(kGeometricInfoSize);
    const std::uint64_t blockBytes = shape.pixelBytes + kGeometricInfoSize;
    if (shape.pixelSize < 1 || shape.pixelSize > 4 || blockBytes > kMaxBlockBytes) {
        return VEXO_FAIL(ERR_BAD_DATA, "geometry record of %u x %u pixels of %u bytes", shape.width,
                         shape.height, shape.pixelSize);
    }
    *length = static_cast<unsigned>(blockBytes);
    const auto bitsPerPixel = static_cast<unsigned short>(shape.pixelSize * 8);
    const unsigned char* stream = block + kGeometricInfoSize;
    RESULT result = CheckStream(stream, streamLength, shape.width, shape.height, bitsPerPixel);
    if (result != RES_OK) {
        return result;
    }
    std::unique_ptr<unsigned char[]> expanded(new (std::nothrow) unsigned char[blockBytes]);
    if (!expanded) {
        return ERR_OUT_OF_MEMORY;
    }
    std::memcpy(expanded.get(), block, kGeometricInfoSize);
    result = Decompress(stream, streamLength, shape.width, shape.height, bitsPerPixel,
                        expanded.get() + kGeometricInfoSize);
    if (result == RES_OK) {
        *output = expanded.release();
    }
    return result;
}

RESULT CPixelCompress::CheckStream(const unsigned char* /*stream*/, unsigned /*streamLength*/,
                                   unsigned short /*width*/, unsigned short /*height*/,
                                   unsigned short /*bitsPerPixel*/) {
    return RES_OK;
}

bool CPixelCompress::StreamDidNotFit(RESULT /*result*/) const {
    return false;
}

std::uint64_t CPixelCompress::FallbackCapacity(unsigned short /*width*/, unsigned short /*height*/,
                                               unsigned short /*bitsPerPixel*/) const {
    return 0;
}

RESULT CPixelCompress::CompressFallback(const unsigned char* pixels, unsigned short width,
                                        unsigned short height, unsigned short bitsPerPixel,
                                        unsigned char* output, unsigned* outputLength) {
    return Compress(pixels, width, height, bitsPerPixel, output, outputLength);
}

}  // namespace VEXO
