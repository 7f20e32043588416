#pragma once
// The image overlay record (8-byte header, then the overlay's compressed pixel block) and the alternative
// colour scheme header (64 bytes, then the 8-bit mask block), in host byte order.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct IMAGE_OVERLAY_DATA_T {
    std::uint16_t endianTest;  // 0x0035 in the writer's byte order
    std::uint16_t format;      // 1: the payload is a PNG-compressed pixel block
    std::uint16_t visible;
    std::uint16_t padding;
};

struct ALT_COLOR_SCHEME_DATA_T {
    std::uint16_t endianTest;  // 0x0035 in the writer's byte order
    std::uint16_t visible;
    std::uint16_t type;        // 0 the image's palette, 1 one hue
    std::uint16_t maskFormat;  // 1 raw mask block, 2 PNG-compressed
    std::int32_t level;
    std::int32_t span;
    std::int16_t useHistogram;
    std::uint16_t padding1;
    std::uint8_t colorDistr[32];
    std::uint8_t padding2[4];
    std::uint16_t color;  // colour selector of a one-hue scheme, as an isotherm's
    std::uint8_t colY;
    std::uint8_t colCb;
    std::uint8_t colCr;
    std::uint8_t padding3[3];
};

#pragma pack(pop)

static_assert(sizeof(IMAGE_OVERLAY_DATA_T) == 8);
static_assert(sizeof(ALT_COLOR_SCHEME_DATA_T) == 64);
static_assert(offsetof(ALT_COLOR_SCHEME_DATA_T, level) == 8);
static_assert(offsetof(ALT_COLOR_SCHEME_DATA_T, colorDistr) == 20);
static_assert(offsetof(ALT_COLOR_SCHEME_DATA_T, color) == 56);

namespace records {

inline constexpr std::uint32_t kImageOverlayRevision = 100;
inline constexpr std::uint16_t kOverlayFormatPng = 1;
inline constexpr std::uint32_t kAltColorSchemeRevision = 100;
inline constexpr std::uint16_t kMaskFormatRaw = 1;
inline constexpr std::uint16_t kMaskFormatPng = 2;

inline constexpr SI_STRUCT_METADATA_T kMetaImageOverlayData[] = {
    {"endianTest", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"format", SI_USHORT, SI_FLAG_WRITE, 0},
    {"visible", SI_USHORT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// The one-hue colour (color, colY, colCb, colCr) lies inside the 64 bytes, where the colouriser reads it:
// no node of this table reaches past the header.
inline constexpr SI_STRUCT_METADATA_T kMetaAltColorData[] = {
    {"endianTest", SI_USHORT, SI_FLAG_READ_ONLY, 0}, {"visible", SI_USHORT, SI_FLAG_WRITE, 0},
    {"type", SI_USHORT, SI_FLAG_WRITE, 0},           {SI_PAD_NAME, SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"level", SI_SLONG, SI_FLAG_WRITE, 0},           {"span", SI_SLONG, SI_FLAG_WRITE, 0},
    {"useHistogram", SI_SSHORT, SI_FLAG_WRITE, 0},   {SI_PAD_NAME, SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"colorDistr", SI_UCHAR, SI_FLAG_WRITE, 32},     {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 4},
    {"color", SI_USHORT, SI_FLAG_WRITE, 0},          {"colY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"colCb", SI_UCHAR, SI_FLAG_WRITE, 0},           {"colCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 3},   {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaImageOverlayData) == sizeof(IMAGE_OVERLAY_DATA_T));
static_assert(records::SiDescribedSize(records::kMetaAltColorData) == sizeof(ALT_COLOR_SCHEME_DATA_T));
static_assert(records::SiFieldOffset(records::kMetaAltColorData, "colorDistr") ==
              offsetof(ALT_COLOR_SCHEME_DATA_T, colorDistr));
static_assert(records::SiFieldOffset(records::kMetaAltColorData, "color") ==
              offsetof(ALT_COLOR_SCHEME_DATA_T, color));
static_assert(records::SiFieldOffset(records::kMetaAltColorData, "colCr") ==
              offsetof(ALT_COLOR_SCHEME_DATA_T, colCr));
