#pragma once
// Colour records of the image-record library and the fixed integer conversions between them. Visual pixels,
// palettes and colour tables are 8-bit YCbCr; the formulas decide the bytes stored in files, so they are
// exact. The single-colour functions return a 32-bit result code (0 unless stated; ERR_BAD_POINTER for a null
// source or destination); the row forms convert whole pixel runs through precomputed tables and give the same
// bytes as the single-colour forms.

#include <cstddef>
#include <cstdint>

#include <vexo/result_codes.h>

// Colour space of pixels and colour tables. Values 5-19 are not colour spaces; a 32-bit underlying type so
// any value read from a record can be held and passed on.
enum COLOR_SPACE_T : std::int32_t {
    COLOR_SPACE_YCBCR601 = 0,  // BT.601 studio range: Y 16-235, Cb and Cr 16-240
    COLOR_SPACE_RGB = 1,
    COLOR_SPACE_HSV = 2,
    COLOR_SPACE_YCBCR_JFIF = 3,  // full range
    COLOR_SPACE_RGBA = 4,
    COLOR_SPACE_UNDEFINED = 20,
};

#pragma pack(push, 1)

typedef struct _ycbcr_t {
    std::uint8_t Y;
    std::uint8_t Cb;
    std::uint8_t Cr;
} YCBCR_T;

typedef struct _rgb_t {
    std::uint8_t R;
    std::uint8_t G;
    std::uint8_t B;
} RGB_T;

// Conversions read and write R, G, B only; A is left alone.
typedef struct _rgba_t {
    std::uint8_t R;
    std::uint8_t G;
    std::uint8_t B;
    std::uint8_t A;
} RGBA_T;

// Conversions read and write B, G, R only; A is left alone.
typedef struct _bgra_t {
    std::uint8_t B;
    std::uint8_t G;
    std::uint8_t R;
    std::uint8_t A;
} BGRA_T;

// Bits 0-4: R >> 3, bits 5-10: G >> 2, bits 11-15: B >> 3.
typedef struct _rgb565_t {
    std::uint16_t word;
} RGB565_T;

// H in degrees (taken modulo 360), S and V 0-255.
typedef struct _hsv_t {
    std::uint16_t H;
    std::uint8_t S;
    std::uint8_t V;
} HSV_T;

#pragma pack(pop)

static_assert(sizeof(YCBCR_T) == 3 && sizeof(RGB_T) == 3);
static_assert(sizeof(RGBA_T) == 4 && sizeof(BGRA_T) == 4 && sizeof(HSV_T) == 4);
static_assert(sizeof(RGB565_T) == 2);

// YCbCr to RGB: full range for COLOR_SPACE_YCBCR_JFIF, studio range for every other value.
VEXO::RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, RGB_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, RGBA_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, BGRA_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertYCBCRtoRGB(const YCBCR_T* source, RGB565_T* destination, COLOR_SPACE_T colorSpace);

VEXO::RESULT ConvertRGBtoYCBCR(const RGB_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertRGBtoYCBCR(const RGBA_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertRGBtoYCBCR(const BGRA_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertRGBtoYCBCR(const RGB565_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace);

VEXO::RESULT ConvertHSVtoRGB(const HSV_T* source, RGB_T* destination);
VEXO::RESULT ConvertRGBtoHSV(const RGB_T* source, HSV_T* destination);
VEXO::RESULT ConvertHSVtoYCBCR(const HSV_T* source, YCBCR_T* destination, COLOR_SPACE_T colorSpace);
VEXO::RESULT ConvertYCBCRtoHSV(const YCBCR_T* source, HSV_T* destination, COLOR_SPACE_T colorSpace);

// Between studio range (0) and full range (3) in either direction; any other pair (the same space on both
// sides included) gives ERR_BAD_DATA and writes nothing. Results are limited to 0-255.
VEXO::RESULT ConvertYCBCRtoYCBCR(const YCBCR_T* source, YCBCR_T* destination, COLOR_SPACE_T sourceSpace,
                                 COLOR_SPACE_T destinationSpace);

// Darkens by percent (0-100; above 100 gives ERR_BAD_DATA and writes nothing); in studio range no component
// falls below 16.
VEXO::RESULT DarkenYCBCR(unsigned int percent, const YCBCR_T* source, YCBCR_T* destination,
                         COLOR_SPACE_T colorSpace);

// Row forms for runs of count pixels, same bytes as the single-colour forms. The 3-byte to 3-byte forms may
// convert in place (source and destination the same buffer); otherwise the two must not overlap.
void ConvertYCBCRtoRGBRow(const YCBCR_T* source, RGB_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace);
void ConvertYCBCRtoRGBRow(const YCBCR_T* source, RGBA_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace);
void ConvertYCBCRtoRGBRow(const YCBCR_T* source, BGRA_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace);
void ConvertRGBtoYCBCRRow(const RGB_T* source, YCBCR_T* destination, std::size_t count,
                          COLOR_SPACE_T colorSpace);
