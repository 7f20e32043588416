#include "png_pixel_block.h"

#include <cstring>
#include <memory>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>

#include "../codecs/png_support.h"

using VEXO::RESULT;

namespace sysimg {

namespace {

constexpr unsigned kBlockRevision = 100;

}  // namespace

RESULT ExpandPngBlock(const unsigned char* block, unsigned size, PixelBlock& raw) {
    GEOMETRIC_INFO_T info{};
    bool swapped = false;
    if (block == nullptr || VEXO::ReadGeometricInfo(block, size, info, &swapped) != VEXO::RES_OK) {
        return VEXO::ERR_BAD_DATA;
    }
    const unsigned char* stream = block + VEXO::kGeometricInfoSize;
    const unsigned streamLength = size - static_cast<unsigned>(VEXO::kGeometricInfoSize);
    VEXO::png::Header header;
    if (VEXO::png::ReadHeader(stream, streamLength, header) != VEXO::RES_OK || header.width == 0 ||
        header.height == 0 || header.width > VEXO::png::kMaxDimension ||
        header.height > VEXO::png::kMaxDimension) {
        return VEXO::ERR_BAD_DATA;
    }
    const unsigned bits = VEXO::png::BlockBitsPerPixel(header);
    if (bits == 0) {
        return VEXO::ERR_UNSUPPORTED_TYPE;
    }
    const bool resized = info.imageWidth != header.width || info.imageHeight != header.height;
    info.imageWidth = static_cast<std::uint16_t>(header.width);
    info.imageHeight = static_cast<std::uint16_t>(header.height);
    info.pixelSize = static_cast<std::uint16_t>(bits / 8);
    if (resized) {
        info.firstValidX = 0;
        info.firstValidY = 0;
        info.lastValidX = static_cast<std::uint16_t>(header.width - 1);
        info.lastValidY = static_cast<std::uint16_t>(header.height - 1);
    }
    const std::uint64_t rowBytes = std::uint64_t{header.width} * info.pixelSize;
    if (!VEXO::png::RowsFitStream(header.height, rowBytes, streamLength)) {
        return VEXO::ERR_BAD_DATA;
    }
    PixelBlock expanded(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(expanded.data(), &info, sizeof info);
    VEXO::CPNGcompress codec;
    const RESULT result =
        codec.Decompress(stream, streamLength, info.imageWidth, info.imageHeight,
                         static_cast<unsigned short>(bits), expanded.data() + VEXO::kGeometricInfoSize);
    if (result != VEXO::RES_OK) {
        return result;
    }
    // 16-bit samples travel in the byte order of the record they came with.
    if (swapped && info.pixelSize == 2) {
        VEXO::SwapSamples16(expanded.data() + VEXO::kGeometricInfoSize, VEXO::PixelBytes(info) / 2);
    }
    raw = std::move(expanded);
    return VEXO::RES_OK;
}

RESULT CompressPngBlock(const PixelBlock& raw, PixelBlock& compressed) {
    GEOMETRIC_INFO_T info{};
    if (VEXO::ReadGeometricInfo(raw.data(), raw.size(), info) != VEXO::RES_OK ||
        VEXO::CheckPixelBlock(info, raw.size()) != VEXO::RES_OK || VEXO::IsForeignByteOrder(raw.data())) {
        return VEXO::ERR_BAD_DATA;
    }
    VEXO::CPNGcompress codec;
    VEXO::CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(raw.size());
    const RESULT result =
        codec.CompressPixels(&output, &length, raw.data(), info.imageWidth, info.imageHeight, buffer, false);
    if (result != VEXO::RES_OK) {
        return result;
    }
    const std::unique_ptr<unsigned char[]> owned(output);
    compressed.assign(output, output + length);
    return VEXO::RES_OK;
}

RESULT TransformRawBlock(const PixelBlock& raw, const BlockTransform& transform, PixelBlock& result) {
    const VEXO::CResourceValue source(reinterpret_cast<const char*>(raw.data()),
                                      static_cast<unsigned>(raw.size()), VEXO::CResourceValue::COPY_REFERENCE,
                                      VEXO::CResourceValue::HINT_NONE, kBlockRevision);
    VEXO::CResourceValue destination(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    RESULT code = transform(source, destination);
    if (code != VEXO::RES_OK) {
        return code;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    code = destination.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_OWN);
    if (code != VEXO::RES_OK) {
        return code;
    }
    const std::unique_ptr<char[]> owned(bytes);
    if (bytes == nullptr || size < VEXO::kGeometricInfoSize) {
        return VEXO::ERR_BAD_DATA;
    }
    result.assign(bytes, bytes + size);
    return VEXO::RES_OK;
}

bool IsRawMaskBlock(const unsigned char* block, unsigned size) {
    GEOMETRIC_INFO_T info{};
    if (block == nullptr || VEXO::ReadGeometricInfo(block, size, info) != VEXO::RES_OK) {
        return false;
    }
    return std::uint64_t{info.imageWidth} * info.imageHeight + VEXO::kGeometricInfoSize == size;
}

}  // namespace sysimg
