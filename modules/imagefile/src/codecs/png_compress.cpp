// PNG coding of pixel blocks. Rows go in and come out without transformation, so 16-bit samples keep the
// block's byte order inside the stream.

#include <imagefile/pixel_codecs.h>
#include <vexo/failure_log.h>

#include <cstring>
#include <vector>

#include "png_support.h"

namespace VEXO {

namespace {

// Where the write callback puts the stream: never past end.
struct Sink {
    unsigned char* cursor = nullptr;
    unsigned char* end = nullptr;
    bool overflow = false;
};

struct Source {
    const unsigned char* cursor = nullptr;
    const unsigned char* end = nullptr;
};

void WriteToSink(png_structp png, png_bytep bytes, png_size_t count) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (count > static_cast<png_size_t>(sink->end - sink->cursor)) {
        sink->overflow = true;
        png_error(png, "stream longer than the output area");
    }
    std::memcpy(sink->cursor, bytes, count);
    sink->cursor += count;
}

void FlushNothing(png_structp /*png*/) {}

void ReadFromSource(png_structp png, png_bytep bytes, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > static_cast<png_size_t>(source->end - source->cursor)) {
        png_error(png, "read past the end of the stream");
    }
    std::memcpy(bytes, source->cursor, count);
    source->cursor += count;
}

struct Format {
    int colorType;
    int bitDepth;
};

bool FormatOf(unsigned short bitsPerPixel, Format& format) {
    switch (bitsPerPixel) {
        case 8:
        case 16:
            format = {PNG_COLOR_TYPE_GRAY, bitsPerPixel};
            return true;
        case 24:
            format = {PNG_COLOR_TYPE_RGB, 8};
            return true;
        case 32:
            format = {PNG_COLOR_TYPE_RGB_ALPHA, 8};
            return true;
        default:
            return false;
    }
}

// Row pointers into a picture of rowBytes per row.
template <class Byte>
std::vector<png_bytep> RowsOf(Byte* pixels, unsigned short height, std::uint64_t rowBytes) {
    std::vector<png_bytep> rows(height);
    for (unsigned short r = 0; r < height; ++r) {
        rows[r] = const_cast<png_bytep>(pixels + r * rowBytes);
    }
    return rows;
}

}  // namespace

RESULT CPNGcompress::Compress(const unsigned char* pixels, unsigned short width, unsigned short height,
                              unsigned short bitsPerPixel, unsigned char* output, unsigned* outputLength) {
    return CompressAtLevel(pixels, width, height, bitsPerPixel, output, outputLength, png::kFastCompression);
}

RESULT CPNGcompress::CompressFallback(const unsigned char* pixels, unsigned short width,
                                      unsigned short height, unsigned short bitsPerPixel,
                                      unsigned char* output, unsigned* outputLength) {
    return CompressAtLevel(pixels, width, height, bitsPerPixel, output, outputLength, 0);
}

RESULT CPNGcompress::CompressAtLevel(const unsigned char* pixels, unsigned short width, unsigned short height,
                                     unsigned short bitsPerPixel, unsigned char* output,
                                     unsigned* outputLength, int level) {
    Format format{};
    if (pixels == nullptr || output == nullptr || outputLength == nullptr ||
        !FormatOf(bitsPerPixel, format)) {
        return ERR_UNSUPPORTED_TYPE;
    }
    mColorType = format.colorType;
    png::WriteStructs structs;
    if (structs.png == nullptr) {
        return kNoWriteStruct;
    }
    if (structs.info == nullptr) {
        return kNoInfoStruct;
    }
    Sink sink{output, output + *outputLength, false};
    std::vector<png_bytep> rows = RowsOf(pixels, height, std::uint64_t{width} * bitsPerPixel / 8);
    png_structp png = structs.png;
    png_infop info = structs.info;
    const bool written = png::Guarded(png, [&] {
        png_set_write_fn(png, &sink, WriteToSink, FlushNothing);
        png_set_IHDR(png, info, width, height, format.bitDepth, format.colorType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, level);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    });
    if (!written) {
        return sink.overflow ? kStreamTooLong : kLibraryError;
    }
    *outputLength = static_cast<unsigned>(sink.cursor - output);
    return RES_OK;
}

RESULT CPNGcompress::CheckStream(const unsigned char* stream, unsigned streamLength, unsigned short width,
                                 unsigned short height, unsigned short bitsPerPixel) {
    png::Header header;
    if (png::ReadHeader(stream, streamLength, header) != RES_OK) {
        return VEXO_FAIL(ERR_BAD_DATA, "no PNG header in %u bytes", streamLength);
    }
    if (header.width != width || header.height != height) {
        return VEXO_FAIL(ERR_BAD_DATA, "PNG of %u x %u pixels for a block of %u x %u", header.width,
                         header.height, width, height);
    }
    const unsigned streamBits = png::BlockBitsPerPixel(header);
    if (streamBits == 0) {
        return VEXO_FAIL(ERR_UNSUPPORTED_TYPE, "PNG colour type %d of %d bits", header.colorType,
                         header.bitDepth);
    }
    if (streamBits != bitsPerPixel) {
        return VEXO_FAIL(ERR_BAD_DATA, "PNG of %u bits per pixel for a block of %u", streamBits,
                         static_cast<unsigned>(bitsPerPixel));
    }
    if (!png::RowsFitStream(height, std::uint64_t{width} * bitsPerPixel / 8, streamLength)) {
        return VEXO_FAIL(ERR_BAD_DATA, "%u PNG bytes cannot hold %u x %u pixels", streamLength, width,
                         height);
    }
    return RES_OK;
}

RESULT CPNGcompress::Decompress(const unsigned char* stream, unsigned streamLength, unsigned short width,
                                unsigned short height, unsigned short bitsPerPixel, unsigned char* output) {
    if (output == nullptr) {
        return ERR_BAD_POINTER;
    }
    RESULT result = CheckStream(stream, streamLength, width, height, bitsPerPixel);
    if (result != RES_OK) {
        return result;
    }
    png::ReadStructs structs;
    if (structs.png == nullptr) {
        return kNoWriteStruct;
    }
    if (structs.info == nullptr) {
        return kNoInfoStruct;
    }
    Source source{stream, stream + streamLength};
    const std::uint64_t rowBytes = std::uint64_t{width} * bitsPerPixel / 8;
    std::vector<png_bytep> rows = RowsOf(output, height, rowBytes);
    png_structp png = structs.png;
    png_infop info = structs.info;
    png_size_t streamRowBytes = 0;
    if (!png::Guarded(png, [&] {
            png_set_read_fn(png, &source, ReadFromSource);
            png_read_info(png, info);
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            streamRowBytes = png_get_rowbytes(png, info);
        })) {
        return kLibraryError;
    }
    if (streamRowBytes != rowBytes) {
        return VEXO_FAIL(ERR_BAD_DATA, "PNG rows of %zu bytes for rows of %llu", streamRowBytes,
                         static_cast<unsigned long long>(rowBytes));
    }
    if (!png::Guarded(png, [&] { png_read_image(png, rows.data()); })) {
        return kLibraryError;
    }
    return RES_OK;
}

bool CPNGcompress::StreamDidNotFit(RESULT result) const {
    return result == kStreamTooLong;
}

std::uint64_t CPNGcompress::FallbackCapacity(unsigned short width, unsigned short height,
                                             unsigned short bitsPerPixel) const {
    // Stored deflate blocks: the filtered rows, 5 bytes per block of at most 65535 (libpng may cut them at
    // its 8 KiB buffer), zlib's 6 bytes, 12 per IDAT chunk of at least 8 KiB, and the fixed chunks.
    const std::uint64_t filtered = std::uint64_t{height} * (std::uint64_t{width} * bitsPerPixel / 8 + 1);
    return filtered + filtered / 256 + 4096;
}

}  // namespace VEXO
