#include "png_support.h"

#include <morva/endian.h>
#include <vexo/platform/syslog.h>

#include <cstring>

namespace VEXO::png {

namespace {

constexpr unsigned kLogDebug = 5;
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint64_t kHeaderBytes = 8 + 8 + 13;  // signature, IHDR length and type, IHDR data
constexpr std::uint64_t kDeflateMaxRatio = 1032;

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    SysLogExt::PrintF(kLogDebug, "libpng: %s", message != nullptr ? message : "");
    png_longjmp(png, 1);
}

void OnWarning(png_structp /*png*/, png_const_charp message) {
    SysLogExt::PrintF(kLogDebug, "libpng warning: %s", message != nullptr ? message : "");
}

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return morva::filesystem::loadBigEndian<std::uint32_t>(bytes);
}

}  // namespace

ReadStructs::ReadStructs() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png != nullptr) {
        png_set_user_limits(png, kMaxDimension, kMaxDimension);
        info = png_create_info_struct(png);
    }
}

ReadStructs::~ReadStructs() {
    if (png != nullptr) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
}

WriteStructs::WriteStructs() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png != nullptr) {
        info = png_create_info_struct(png);
    }
}

WriteStructs::~WriteStructs() {
    if (png != nullptr) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
}

RESULT ReadHeader(const unsigned char* stream, std::uint64_t length, Header& header) {
    if (stream == nullptr || length < kHeaderBytes ||
        std::memcmp(stream, kSignature, sizeof kSignature) != 0 || BigEndian32(stream + 8) != 13 ||
        std::memcmp(stream + 12, "IHDR", 4) != 0) {
        return ERR_BAD_DATA;
    }
    const unsigned char* fields = stream + 16;
    header.width = BigEndian32(fields);
    header.height = BigEndian32(fields + 4);
    header.bitDepth = fields[8];
    header.colorType = fields[9];
    header.interlace = fields[12];
    return RES_OK;
}

unsigned BlockBitsPerPixel(const Header& header) {
    switch (header.colorType) {
        case PNG_COLOR_TYPE_GRAY:
            return header.bitDepth == 8 || header.bitDepth == 16 ? static_cast<unsigned>(header.bitDepth) : 0;
        case PNG_COLOR_TYPE_RGB:
            return header.bitDepth == 8 ? 24 : 0;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return header.bitDepth == 8 ? 32 : 0;
        default:
            return 0;
    }
}

bool RowsFitStream(std::uint64_t height, std::uint64_t rowBytes, std::uint64_t streamBytes) {
    // Both factors are below 2^36 for pictures of at most 65535 x 65535 pixels of 8 bytes.
    return height * (rowBytes + 1) <= kDeflateMaxRatio * streamBytes;
}

}  // namespace VEXO::png
