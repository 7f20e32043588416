#pragma once
// The 32-byte geometry record in front of every pixel block, and the helpers that read, check and byte-swap
// blocks. A pixel block is the record followed directly by imageHeight rows of imageWidth pixels of pixelSize
// bytes, without padding: exactly imageWidth x imageHeight x pixelSize + 32 bytes.
//
// Blocks come from files, so every reader goes through ReadGeometricInfo / CheckPixelBlock (64-bit size
// arithmetic) before it touches a pixel.

#include <cstddef>
#include <cstdint>

#include <imagefile/color_space.h>
#include <vexo/result_codes.h>

#pragma pack(push, 1)

typedef struct _geometric_info_t {
    std::uint16_t pixelSize;    // bytes per pixel: 1, 2, 3 or 4
    std::uint16_t imageWidth;   // pixels per row
    std::uint16_t imageHeight;  // rows
    std::uint16_t upperLeftX;   // position of the block in a larger frame
    std::uint16_t upperLeftY;
    std::uint16_t firstValidX;  // valid (content) area, inclusive
    std::uint16_t lastValidX;
    std::uint16_t firstValidY;
    std::uint16_t lastValidY;
    std::uint16_t detectorDeep;  // 2 in a default record
    std::uint16_t detectorID;
    std::uint16_t upSampling;
    std::uint16_t frameCtr;       // frame counter, low 16 bits
    std::uint16_t minMeasRadius;  // 3 in a default record; scaled with the image
    std::uint8_t stripeFields;
    std::uint8_t fraction;       // fixed-point fraction bits (correction maps)
    std::uint16_t frameCtr_MSB;  // frame counter, high 16 bits
} GEOMETRIC_INFO_T;

#pragma pack(pop)

static_assert(sizeof(GEOMETRIC_INFO_T) == 32);
static_assert(offsetof(GEOMETRIC_INFO_T, stripeFields) == 28 &&
              offsetof(GEOMETRIC_INFO_T, frameCtr_MSB) == 30);

namespace VEXO {

inline constexpr std::size_t kGeometricInfoSize = sizeof(GEOMETRIC_INFO_T);

// A fresh record: the sizes, the valid area the whole image, every other field 0.
GEOMETRIC_INFO_T MakeGeometricInfo(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize);

// Pixel bytes the record announces (width x height x pixelSize) and the whole block (plus 32), in 64 bits.
constexpr std::uint64_t PixelBytes(const GEOMETRIC_INFO_T& info) {
    return std::uint64_t{info.imageWidth} * info.imageHeight * info.pixelSize;
}
constexpr std::uint64_t PixelBlockBytes(const GEOMETRIC_INFO_T& info) {
    return PixelBytes(info) + kGeometricInfoSize;
}

// True when a stored record is in the other byte order: the low-order byte of its first 16-bit word
// (pixelSize) is 0, which a host-order pixelSize of 1-4 never has, and the other byte is not (a word of 0 is
// host order). record needs 2 readable bytes.
bool IsForeignByteOrder(const void* record);

// Reverses every 16-bit field; the two 8-bit fields stay.
void SwapGeometricInfo(GEOMETRIC_INFO_T& info);

// Copies the record out of the first 32 bytes of a block (any alignment) and brings it to host order;
// swapped (may be null) tells whether it was stored the other way. ERR_BAD_DATA when size < 32.
RESULT ReadGeometricInfo(const void* block, std::uint64_t size, GEOMETRIC_INFO_T& info,
                         bool* swapped = nullptr);

// Size checks of a block of blockBytes bytes against a host-order record: exact size, or at least the size
// (longer blocks allowed). ERR_BAD_DATA otherwise, and for pixels of 0 bytes in a block that has pixels.
RESULT CheckPixelBlock(const GEOMETRIC_INFO_T& info, std::uint64_t blockBytes);
RESULT CheckPixelBlockAtLeast(const GEOMETRIC_INFO_T& info, std::uint64_t blockBytes);

// Pixel samples wider than a byte to swap when a block changes byte order.
enum class PixelSwap {
    none,     // leave the pixels
    bySize,   // 16-bit samples for pixelSize 2 (IR signal), nothing otherwise
    float32,  // 32-bit samples for pixelSize 4 (float maps), 16-bit for pixelSize 2
};

// Brings a stored block to host order in place: when IsForeignByteOrder, swaps the record, checks the exact
// size with the swapped values (ERR_BAD_DATA, block unchanged) and swaps the pixels as asked. A block already
// in host order is only size-checked. swapped (may be null) tells whether anything was swapped.
RESULT PixelBlockToHostOrder(void* block, std::uint64_t size, PixelSwap pixels, bool* swapped = nullptr);

// Reverses count 16-bit or 32-bit samples in place (any alignment).
void SwapSamples16(void* samples, std::uint64_t count);
void SwapSamples32(void* samples, std::uint64_t count);

}  // namespace VEXO

// The fill value for areas outside the image content, by colour space and pixel size; writes pixelSize
// bytes. Null destination or pixel size 0: ERR_BAD_PARAMETER; above 4: ERR_UNSUPPORTED_TYPE; a combination
// without a blank pixel: ERR_UNSUPPORTED (nothing written); a value that is not a colour space: success with
// nothing written.
VEXO::RESULT GetBlankPixel(COLOR_SPACE_T colorSpace, void* destination, unsigned short pixelSize);
