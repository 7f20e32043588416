#pragma once
// Pixel blocks for the codec tests and the block operations of a codec with their arrays turned into vectors.

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>

namespace codec_test {

using Bytes = std::vector<unsigned char>;

inline Bytes Block(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize, unsigned seed = 1) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, pixelSize);
    Bytes block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(block.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>((i / 5 + seed * 13) & 0xFF);
    }
    return block;
}

inline Bytes Noise(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    Bytes block = Block(width, height, pixelSize);
    std::mt19937 random(7);
    for (std::size_t i = VEXO::kGeometricInfoSize; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(random());
    }
    return block;
}

struct Compressed {
    VEXO::RESULT result = 0;
    Bytes bytes;
};

inline Compressed CompressBlock(VEXO::CPixelCompress& codec, const Bytes& block) {
    GEOMETRIC_INFO_T info{};
    VEXO::ReadGeometricInfo(block.data(), block.size(), info);
    VEXO::CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(block.size());
    Compressed compressed;
    compressed.result = codec.CompressPixels(&output, &length, block.data(), info.imageWidth,
                                             info.imageHeight, buffer, false);
    if (output != nullptr) {
        compressed.bytes.assign(output, output + length);
        delete[] output;
    }
    return compressed;
}

inline Compressed DecompressBlock(VEXO::CPixelCompress& codec, const Bytes& compressed,
                                  unsigned* lengthOut = nullptr) {
    VEXO::CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(compressed.size());
    Compressed expanded;
    expanded.result = codec.DecompressPixels(&output, &length, compressed.data(), buffer);
    if (lengthOut != nullptr) {
        *lengthOut = length;
    }
    if (output != nullptr) {
        expanded.bytes.assign(output, output + length);
        delete[] output;
    }
    return expanded;
}

struct Geometry {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t pixelSize;
};

// A compressed block made of a record for the geometry and a stream from elsewhere.
inline Bytes WithRecord(Geometry geometry, const Bytes& stream) {
    const GEOMETRIC_INFO_T info =
        VEXO::MakeGeometricInfo(geometry.width, geometry.height, geometry.pixelSize);
    Bytes compressed(sizeof info);
    std::memcpy(compressed.data(), &info, sizeof info);
    compressed.insert(compressed.end(), stream.begin(), stream.end());
    return compressed;
}

}  // namespace codec_test
