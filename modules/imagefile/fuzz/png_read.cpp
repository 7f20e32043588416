// Reads arbitrary bytes as a PNG picture from memory through the PNG carrier, and as the stream of a
// PNG-coded pixel block whose geometry record follows the stream's own header. Each is tried as given and
// with its chunk CRCs made right, so mutations reach past libpng's checksums. A picture that reads is written
// again and must read back the same size; a block that decodes is coded again and must decode to the same
// pixels.

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/png_fileformat.h>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The bytes with every complete chunk's CRC recomputed.
Bytes WithRightCrcs(const Bytes& png) {
    Bytes fixed = png;
    std::size_t at = 8;
    while (at + 12 <= fixed.size()) {
        const std::uint64_t length = BigEndian32(fixed.data() + at);
        if (at + 12 + length > fixed.size()) {
            break;
        }
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, fixed.data() + at + 4, static_cast<uInt>(length + 4)));
        unsigned char* stored = fixed.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) {
            stored[i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
        }
        at += 12 + length;
    }
    return fixed;
}

Bytes VisualBlock(const VEXO::CImageBuffer& buffer) {
    VEXO::CResourceValue* value = nullptr;
    if (buffer.GetPartValue(VEXO::CImageBuffer::PART_VISUAL_PIXELS, value) != VEXO::RES_OK) {
        return {};
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value->GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes();
}

void ReadPicture(const Bytes& png, bool halfSize) {
    VEXO::CImageBuffer buffer;
    if (halfSize && png.size() >= 24) {
        VEXO::CImageBuffer::PIXEL_PROPERTIES_T wanted;
        wanted.rect.Set(0, 0, static_cast<int>(BigEndian32(png.data() + 16) / 2) - 1,
                        static_cast<int>(BigEndian32(png.data() + 20) / 2) - 1);
        buffer.SetDesiredPixelProperties(VEXO::CImageBuffer::PART_VISUAL_PIXELS, wanted);
    }
    VEXO::CPNGfileFormat format;
    if (format.ReadFile(buffer, reinterpret_cast<const char*>(png.data()), static_cast<unsigned>(png.size()),
                        0) != VEXO::RES_OK) {
        return;
    }
    const Bytes first = VisualBlock(buffer);
    char* written = nullptr;
    unsigned size = 0;
    if (format.WriteFile(buffer, &written, size) != VEXO::RES_OK) {
        __builtin_trap();  // what we read we can write
    }
    const std::unique_ptr<char[]> owned(written);
    VEXO::CImageBuffer again;
    if (format.ReadFile(again, written, size, 0) != VEXO::RES_OK ||
        VisualBlock(again).size() != first.size()) {
        __builtin_trap();
    }
}

// The stream behind a record with the stream's own width, height and pixel size (when they fit a block).
void DecodeBlock(const Bytes& png) {
    if (png.size() < 26) {
        return;
    }
    const std::uint32_t width = BigEndian32(png.data() + 16);
    const std::uint32_t height = BigEndian32(png.data() + 20);
    const unsigned bits = png[24] * (png[25] == 2 ? 3u : png[25] == 6 ? 4u : 1u);
    if (width > 0xFFFF || height > 0xFFFF || bits % 8 != 0 || bits == 0 || bits > 32) {
        return;
    }
    const GEOMETRIC_INFO_T info =
        VEXO::MakeGeometricInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                static_cast<std::uint16_t>(bits / 8));
    Bytes compressed(sizeof info);
    std::memcpy(compressed.data(), &info, sizeof info);
    compressed.insert(compressed.end(), png.begin(), png.end());
    VEXO::CPNGcompress codec;
    VEXO::CImageBuffer buffer;
    unsigned char* expanded = nullptr;
    auto length = static_cast<unsigned>(compressed.size());
    if (codec.DecompressPixels(&expanded, &length, compressed.data(), buffer) != VEXO::RES_OK) {
        return;
    }
    const std::unique_ptr<unsigned char[]> block(expanded);
    unsigned char* recompressed = nullptr;
    unsigned recompressedLength = length;
    if (codec.CompressPixels(&recompressed, &recompressedLength, block.get(), info.imageWidth,
                             info.imageHeight, buffer, false) != VEXO::RES_OK) {
        __builtin_trap();
    }
    const std::unique_ptr<unsigned char[]> stream(recompressed);
    unsigned char* again = nullptr;
    unsigned againLength = recompressedLength;
    if (codec.DecompressPixels(&again, &againLength, stream.get(), buffer) != VEXO::RES_OK) {
        __builtin_trap();
    }
    const std::unique_ptr<unsigned char[]> decodedAgain(again);
    if (againLength != length || std::memcmp(decodedAgain.get(), block.get(), length) != 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const Bytes input(data, data + size);
    const Bytes fixed = WithRightCrcs(input);
    const bool halfSize = size > 0 && (data[size - 1] & 1) != 0;
    ReadPicture(input, false);
    ReadPicture(fixed, halfSize);
    DecodeBlock(fixed);
    return 0;
}
