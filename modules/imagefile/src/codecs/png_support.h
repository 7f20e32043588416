#pragma once
// What the PNG codec and the PNG carrier share of libpng: structures that release themselves, error and
// warning handlers that log through the library's log and jump back, the long-jump guard, and a check of a
// stream's header against what a caller can hold.

#include <png.h>

#include <cstdint>

#include <vexo/result_codes.h>

namespace VEXO::png {

inline constexpr int kFastCompression = 1;
// PNG sizes are 31-bit, pixel blocks 16-bit: larger pictures are refused before anything is allocated.
inline constexpr std::uint32_t kMaxDimension = 65535;

// The read structures; png or info is null when libpng could not make it.
class ReadStructs {
public:
    ReadStructs();
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
    ~ReadStructs();

    png_structp png = nullptr;
    png_infop info = nullptr;
};

class WriteStructs {
public:
    WriteStructs();
    WriteStructs(const WriteStructs&) = delete;
    WriteStructs& operator=(const WriteStructs&) = delete;
    ~WriteStructs();

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Runs body with libpng's long jump armed: false when libpng reported an error. body must not own anything
// with a destructor while it calls libpng, because the jump skips its frame.
template <class Body>
bool Guarded(png_structp png, Body&& body) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    body();
    return true;
}

// The header fields of a PNG stream (signature and IHDR chunk).
struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
};

// Reads the signature and the IHDR chunk that must follow it. ERR_BAD_DATA for anything else.
RESULT ReadHeader(const unsigned char* stream, std::uint64_t length, Header& header);

// Bits per pixel of a header's sample format, 0 for formats a pixel block cannot hold: grey 8 or 16 bits,
// RGB 8 bits, RGBA 8 bits.
unsigned BlockBitsPerPixel(const Header& header);

// Deflate expands at most 1032-fold, so a stream of streamBytes cannot hold more filtered rows than that:
// a header claiming more is refused before its pixels are allocated.
bool RowsFitStream(std::uint64_t height, std::uint64_t rowBytes, std::uint64_t streamBytes);

}  // namespace VEXO::png
