#pragma once
// PALETTE_DATA_T: the 112-byte header of a palette record, in host byte order. A record is the header
// followed directly by noOfColors colour entries of 3 bytes (YCBCR_T: Y, Cb, Cr in revision 105; revisions
// 103 and 104 hold the second and third byte exchanged); the header's special colours are Y, Cr, Cb: exactly
// 112 + 3 x noOfColors bytes. The colour table is bytes and is never swapped.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>
#include <imagefile/records/revision.h>

#pragma pack(push, 1)

struct PALETTE_DATA_T {
    std::uint16_t noOfColors;  // entries in the colour table
    std::uint16_t noOfConstants;
    std::uint8_t reversed;
    std::uint8_t useExtremes;
    std::uint8_t aboveSpanColorY;
    std::uint8_t aboveSpanColorCr;
    std::uint8_t aboveSpanColorCb;
    std::uint8_t belowSpanColorY;
    std::uint8_t belowSpanColorCr;
    std::uint8_t belowSpanColorCb;
    std::uint8_t overflowColorY;
    std::uint8_t overflowColorCr;
    std::uint8_t overflowColorCb;
    std::uint8_t underflowColorY;
    std::uint8_t underflowColorCr;
    std::uint8_t underflowColorCb;
    std::uint8_t isotherm1ColorY;
    std::uint8_t isotherm1ColorCr;
    std::uint8_t isotherm1ColorCb;
    std::uint8_t isotherm2ColorY;
    std::uint8_t isotherm2ColorCr;
    std::uint8_t isotherm2ColorCb;
    std::uint8_t padding1[2];
    std::uint8_t method;
    std::uint8_t stretch;
    std::uint16_t swapPattern;  // byte-order marker, 0x0035 in the writer's order
    std::uint8_t useUnderOverflow;
    std::uint8_t padding2[17];
    char filename[32];
    char description[32];
};

#pragma pack(pop)

static_assert(sizeof(PALETTE_DATA_T) == 112);
static_assert(alignof(PALETTE_DATA_T) == 1);
static_assert(offsetof(PALETTE_DATA_T, reversed) == 4);
static_assert(offsetof(PALETTE_DATA_T, aboveSpanColorY) == 6);
static_assert(offsetof(PALETTE_DATA_T, isotherm2ColorCb) == 23);
static_assert(offsetof(PALETTE_DATA_T, method) == 26);
static_assert(offsetof(PALETTE_DATA_T, swapPattern) == 28);
static_assert(offsetof(PALETTE_DATA_T, useUnderOverflow) == 30);
static_assert(offsetof(PALETTE_DATA_T, filename) == 48);
static_assert(offsetof(PALETTE_DATA_T, description) == 80);

namespace records {

// Revisions. Read: 103, 104, 105; written: 105, or 104 into files.
inline constexpr std::uint32_t kPaletteDataRevision = 105;
inline constexpr std::uint32_t kPaletteDataFileRevision = 104;
inline constexpr std::uint32_t kPaletteDataRevisions[] = {103, 104, 105};
inline constexpr std::size_t kPaletteHeaderSize = sizeof(PALETTE_DATA_T);
inline constexpr std::size_t kPaletteColorSize = 3;
inline constexpr std::size_t kPaletteDataSwapPatternOffset = offsetof(PALETTE_DATA_T, swapPattern);

constexpr bool IsPaletteDataRevision(std::uint32_t revision) {
    return revision == 103 || revision == 104 || revision == 105;
}

// Bytes of a whole record with this many colours.
constexpr std::size_t PaletteDataSize(std::uint16_t noOfColors) {
    return kPaletteHeaderSize + kPaletteColorSize * noOfColors;
}

inline constexpr SI_STRUCT_METADATA_T kMetaPaletteData[] = {
    {"noOfColors", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"noOfConstants", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"reversed", SI_UCHAR, SI_FLAG_WRITE_PERSISTENT, 0},
    {"useExtremes", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"aboveSpanColorY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"aboveSpanColorCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"aboveSpanColorCb", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"belowSpanColorY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"belowSpanColorCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"belowSpanColorCb", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"overflowColorY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"overflowColorCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"overflowColorCb", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"underflowColorY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"underflowColorCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"underflowColorCb", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"isotherm1ColorY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"isotherm1ColorCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"isotherm1ColorCb", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"isotherm2ColorY", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"isotherm2ColorCr", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"isotherm2ColorCb", SI_UCHAR, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, 0, 2},
    {"method", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"stretch", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"swapPattern", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"useUnderOverflow", SI_UCHAR, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, 0, 17},
    {"filename", SI_ASCII, SI_FLAG_READ_ONLY, 32},
    {"description", SI_ASCII, SI_FLAG_READ_ONLY, 32},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// Swaps the 16-bit header fields; bytes and texts stay. Swapping twice gives the header back.
void SwapPaletteData(PALETTE_DATA_T& header);

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaPaletteData) == sizeof(PALETTE_DATA_T));
static_assert(records::SiFieldOffset(records::kMetaPaletteData, "swapPattern") ==
              offsetof(PALETTE_DATA_T, swapPattern));
static_assert(records::SiFieldOffset(records::kMetaPaletteData, "filename") ==
              offsetof(PALETTE_DATA_T, filename));
