#pragma once
// JPEG fixtures: pictures coded with libjpeg-turbo directly, APP1 segments spliced in by hand (so that the
// reader meets files no writer of ours would make), and buffers that allow every JPEG mode.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/jpeg_view/decoded_view.h>

namespace jpeg_test {

using Bytes = std::vector<unsigned char>;
using PixelFn = std::function<void(std::uint32_t x, std::uint32_t y, unsigned char* pixel)>;

// A smooth YCbCr picture, so that coded pixels stay near their values.
inline void Gradient(std::uint32_t x, std::uint32_t y, unsigned char* pixel) {
    pixel[0] = static_cast<unsigned char>(40 + (x + y) / 8 % 160);
    pixel[1] = static_cast<unsigned char>(60 + x / 8 % 160);
    pixel[2] = static_cast<unsigned char>(200 - y / 8 % 160);
}

struct EncodeOptions {
    int quality = 90;
    int components = 3;  // 3 YCbCr, 1 grey
    bool progressive = false;
};

inline Bytes Encode(std::uint32_t width, std::uint32_t height, const PixelFn& pixel = Gradient,
                    EncodeOptions options = {}) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = options.components;
    cinfo.in_color_space = options.components == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t{width} * 3);
    unsigned char full[3];
    while (cinfo.next_scanline < height) {
        for (std::uint32_t x = 0; x < width; ++x) {
            pixel(x, cinfo.next_scanline, full);
            std::memcpy(&row[std::size_t{x} * options.components], full, options.components);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A YCbCr pixel block of the pattern (the writer's input form).
inline Bytes PixelBlock(std::uint16_t width, std::uint16_t height, const PixelFn& pixel = Gradient) {
    const GEOMETRIC_INFO_T info = VEXO::MakeDecodedInfo(width, height);
    Bytes block(VEXO::kGeometricInfoSize + std::size_t{width} * height * 3);
    std::memcpy(block.data(), &info, sizeof info);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            pixel(x, y, &block[VEXO::kGeometricInfoSize + (std::size_t{y} * width + x) * 3]);
        }
    }
    return block;
}

// An APP1 segment: FF E1, the length, payload.
inline Bytes App1(const Bytes& payload) {
    const std::size_t length = payload.size() + 2;
    Bytes segment = {0xFF, 0xE1, static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    return segment;
}

inline Bytes VexoSegment(std::uint8_t index, std::uint8_t last, const Bytes& data, std::uint8_t version = 1) {
    Bytes payload = {'V', 'E', 'X', 'O', 0, version, index, last};
    payload.insert(payload.end(), data.begin(), data.end());
    return App1(payload);
}

// Splits data into pieces of at most piece bytes, numbered as a correct writer numbers them.
inline std::vector<Bytes> VexoSegments(const Bytes& data,
                                       std::size_t piece = VEXO::CJPEGfileFormat::kSegmentPayload) {
    std::vector<Bytes> segments;
    const std::size_t count = (data.size() + piece - 1) / piece;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = i * piece;
        const Bytes part(data.begin() + static_cast<std::ptrdiff_t>(start),
                         data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), start + piece)));
        segments.push_back(
            VexoSegment(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(count - 1), part));
    }
    return segments;
}

// The JPEG with the segments inserted right after its start-of-image marker.
inline Bytes Splice(const Bytes& jpeg, const std::vector<Bytes>& segments) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const Bytes& segment : segments) {
        out.insert(out.end(), segment.begin(), segment.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline std::unique_ptr<VEXO::CImageBuffer> NewBuffer(
    std::uint32_t readFlags = VEXO::CJPEGfileFormat::READ_DEFAULT) {
    auto buffer = std::make_unique<VEXO::CImageBuffer>(readFlags);
    for (unsigned mode = 1; mode < VEXO::CFileFormat::kModeCount; ++mode) {
        buffer->AllowFormat(static_cast<VEXO::CFileFormat::FILEFORMAT_T>(mode), true);
    }
    return buffer;
}

inline VEXO::CImageBuffer::PIXEL_PROPERTIES_T Wanted(int width, int height, bool useSize = false,
                                                     bool fit = false, bool keep = false) {
    VEXO::CImageBuffer::PIXEL_PROPERTIES_T properties;
    properties.rect = VEXO::CVexoRect(width, height);
    properties.flags[0] = useSize ? 1 : 0;
    properties.flags[1] = fit ? 1 : 0;
    properties.flags[2] = keep ? 1 : 0;
    return properties;
}

// The bytes of the first visible part of a type (empty when none).
inline Bytes PartOf(const VEXO::CImageBuffer& buffer, VEXO::CImageBuffer::PART_TYPE_T type) {
    VEXO::CResourceValue* value = nullptr;
    if (buffer.GetPartValue(type, value) != VEXO::RES_OK) {
        return {};
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes == nullptr ? Bytes{} : Bytes(bytes, bytes + size);
}

inline GEOMETRIC_INFO_T InfoOf(const Bytes& block) {
    GEOMETRIC_INFO_T info{};
    if (block.size() >= sizeof info) {
        std::memcpy(&info, block.data(), sizeof info);
    }
    return info;
}

inline const unsigned char* PixelAt(const Bytes& block, std::uint32_t x, std::uint32_t y) {
    const GEOMETRIC_INFO_T info = InfoOf(block);
    return block.data() + VEXO::kGeometricInfoSize + (std::size_t{y} * info.imageWidth + x) * 3;
}

inline _jpeg_rescale_t RescaleOf(const VEXO::CImageBuffer& buffer) {
    _jpeg_rescale_t rescale{};
    const Bytes bytes = PartOf(buffer, VEXO::CImageBuffer::PART_RESCALE);
    if (bytes.size() == sizeof rescale) {
        std::memcpy(&rescale, bytes.data(), sizeof rescale);
    }
    return rescale;
}

inline VEXO::RESULT Read(VEXO::CImageBuffer& buffer, const Bytes& file) {
    VEXO::CJPEGfileFormat format;
    buffer.SetFileMode(VEXO::CFileFormat::FILEFORMAT_JPEG);
    return format.ReadFile(buffer, reinterpret_cast<const char*>(file.data()),
                           static_cast<unsigned>(file.size()), 0);
}

// Positions of the "VEXO" APP1 segments of a file, with their length fields, indices and last indices.
struct FoundSegment {
    std::size_t position = 0;
    unsigned length = 0;
    unsigned index = 0;
    unsigned last = 0;
};

inline std::vector<FoundSegment> FindVexoSegments(const Bytes& file) {
    std::vector<FoundSegment> found;
    std::size_t p = 2;
    while (p + 4 <= file.size() && file[p] == 0xFF && file[p + 1] != 0xDA) {
        const unsigned length = static_cast<unsigned>(file[p + 2]) << 8 | file[p + 3];
        if (file[p + 1] == 0xE1 && p + 12 <= file.size() && std::memcmp(&file[p + 4], "VEXO", 5) == 0) {
            found.push_back({p, length, file[p + 10], file[p + 11]});
        }
        p += 2 + length;
    }
    return found;
}

}  // namespace jpeg_test
