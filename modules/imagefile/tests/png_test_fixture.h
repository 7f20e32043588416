#pragma once
// PNG fixtures for the tests, made without the code under test: streams assembled chunk by chunk (rows
// unfiltered, zlib-compressed into one IDAT), a chunk walker, the inflated IDAT data, and RGB pixels read
// back through libpng's simplified reader.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace png_test {

using Bytes = std::vector<unsigned char>;

inline void PutBigEndian32(Bytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

inline std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

inline void AddChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBigEndian32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const auto crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    PutBigEndian32(png, static_cast<std::uint32_t>(crc));
}

// Signature and IHDR.
inline Bytes Header(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace = 0) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBigEndian32(ihdr, width);
    PutBigEndian32(ihdr, height);
    ihdr.push_back(static_cast<unsigned char>(depth));
    ihdr.push_back(static_cast<unsigned char>(colorType));
    ihdr.insert(ihdr.end(), {0, 0, static_cast<unsigned char>(interlace)});
    AddChunk(png, "IHDR", ihdr);
    return png;
}

// A complete non-interlaced PNG of the given rows (rowBytes each, stream byte order).
inline Bytes MakePng(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                     const Bytes& pixels) {
    Bytes png = Header(width, height, depth, colorType);
    const std::size_t rowBytes = height != 0 ? pixels.size() / height : 0;
    Bytes filtered;
    for (std::uint32_t r = 0; r < height; ++r) {
        filtered.push_back(0);
        filtered.insert(filtered.end(), pixels.begin() + static_cast<std::ptrdiff_t>(r * rowBytes),
                        pixels.begin() + static_cast<std::ptrdiff_t>((r + 1) * rowBytes));
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    Bytes idat(size);
    compress(idat.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()));
    idat.resize(size);
    AddChunk(png, "IDAT", idat);
    AddChunk(png, "IEND", {});
    return png;
}

struct Chunk {
    std::string type;
    Bytes data;
};

inline std::vector<Chunk> Chunks(const Bytes& png) {
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(png.data() + at);
        if (at + 12 + length > png.size()) {
            break;
        }
        const auto* data = png.data() + at + 8;
        chunks.push_back(
            {std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4), Bytes(data, data + length)});
        at += 12 + length;
    }
    return chunks;
}

// The filtered rows of all IDAT chunks, inflated.
inline Bytes InflatedIdat(const Bytes& png, std::size_t expected) {
    Bytes compressed;
    for (const Chunk& chunk : Chunks(png)) {
        if (chunk.type == "IDAT") {
            compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
        }
    }
    Bytes rows(expected);
    uLongf size = static_cast<uLongf>(expected);
    if (uncompress(rows.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK) {
        return {};
    }
    rows.resize(size);
    return rows;
}

// The picture as 8-bit RGB through libpng's simplified reader; empty when it refuses the stream.
inline Bytes ReadRgb(const Bytes& png, std::uint32_t& width, std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    Bytes rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    width = image.width;
    height = image.height;
    return rgb;
}

}  // namespace png_test
