#pragma once
// On-disk layout of the radiometric container QVZ (and its read-only twin JQD): main tags, sub tags, the
// 64-byte header, the 32-byte index entry, byte-swap descriptor lists and the helpers that apply them.
// Headers and entries are held in host order in memory; files store them big-endian unless the header's
// swap indicator reads 1.

#include <cstddef>
#include <cstdint>

#include <morva/endian.h>

#include <vexo/result_codes.h>

// Main tag of a container block. Values come from files, so every 16-bit number may appear.
enum QVZ_TAG_MAIN_T : int {
    QVZ_TAG_NONE = 0,  // unused index entry; ends the list for readers
    QVZ_TAG_IR_PIXELS = 1,
    QVZ_TAG_MAP_2 = 2,  // correction maps: the map type equals the tag
    QVZ_TAG_MAP_3 = 3,
    QVZ_TAG_MAP_4 = 4,
    QVZ_TAG_MAP_5 = 5,
    QVZ_TAG_MAP_6 = 6,
    QVZ_TAG_MAP_7 = 7,
    QVZ_TAG_MAP_11 = 11,
    QVZ_TAG_MAP_12 = 12,
    QVZ_TAG_MAP_13 = 13,
    QVZ_TAG_VISUAL_PIXELS = 14,
    QVZ_TAG_MAP_15 = 15,  // map of 32-bit floats
    QVZ_TAG_DIFF_PIXELS = 16,
    QVZ_TAG_BG_PIXELS = 17,
    QVZ_TAG_MAP_20 = 20,
    QVZ_TAG_SUPERRES_FRAME = 21,  // extra IR frame combined with tag 1 on reading
    QVZ_TAG_MAP_22 = 22,
    QVZ_TAG_MAP_23 = 23,
    QVZ_TAG_MAP_24 = 24,
    QVZ_TAG_MAP_25 = 25,
    QVZ_TAG_LAST_PIXEL_TAG = 30,  // tags up to here carry pixel blocks
    QVZ_TAG_BASIC_IMAGE_DATA = 32,
    QVZ_TAG_MEASURE_FUNCS = 33,
    QVZ_TAG_PALETTE = 34,
    QVZ_TAG_TEXT_COMMENTS = 35,
    QVZ_TAG_VOICE_COMMENT = 36,
    QVZ_TAG_MEASURE_RESULT = 37,
    QVZ_TAG_VISUAL_MARKERS = 38,
    QVZ_TAG_IR_MARKERS = 39,
    QVZ_TAG_IR_IMAGE_OVERLAY = 40,
    QVZ_TAG_ALARMS = 41,
    QVZ_TAG_FUSION = 42,
    QVZ_TAG_GPS = 43,
    QVZ_TAG_EXT_SENSORS = 44,
    QVZ_TAG_VISIBLE_PARAMS = 46,
    QVZ_TAG_VISUAL_IMAGE_OVERLAY = 47,
    QVZ_TAG_BASIC_IMAGE_DATA_INCOMPATIBLE = 48,
    QVZ_TAG_ALT_COLOR_SCHEME = 49,
    QVZ_TAG_DISTANCE_INFO = 50,
    QVZ_TAG_GIMBAL = 52,
    QVZ_TAG_GQ_INPUT = 53,
    QVZ_TAG_GQ_RESULT = 54,
    QVZ_TAG_ORIENTATION = 55,
    QVZ_TAG_OPAQUE_PIXELS = 112,  // pixel-type block without a system-image part
    QVZ_TAG_LAST_KNOWN = 256,     // readers skip entries above this
};

// Main tag of a block of the second container form; a plain number as found in the file.
enum JQD_TAG_MAIN_T : int {
    JQD_TAG_NONE = 0,
};

// Sub tags of pixel-type blocks: how the pixels are encoded.
enum QVZ_PIXEL_SUBTAG_T : unsigned short {
    QVZ_SUBTAG_AS_ADDED = 1,      // uncompressed, as parts add it; written as 2 or compressed
    QVZ_SUBTAG_UNCOMPRESSED = 2,  // GEOMETRIC_INFO_T followed by the pixels
    QVZ_SUBTAG_PNG = 3,
    QVZ_SUBTAG_JPEG_LS = 4,
    QVZ_SUBTAG_JPEG = 5,
    QVZ_SUBTAG_KEEP = 6,  // kept as is, for tag 17 only
};
// Sub tag of every block that is not pixel-type.
inline constexpr unsigned short QVZ_SUBTAG_RECORD = 1;

namespace VEXO {

inline constexpr std::uint32_t QVZ_HEADER_SIZE = 64;
inline constexpr std::uint32_t QVZ_INDEX_ENTRY_SIZE = 32;
inline constexpr std::uint32_t QVZ_INDEX_OFFSET = 64;
inline constexpr std::uint32_t QVZ_INITIAL_INDEX_ENTRIES = 14;
inline constexpr std::uint32_t QVZ_INDEX_GROWTH = 16;
inline constexpr std::uint32_t QVZ_BLOCK_ALIGNMENT = 4;
inline constexpr std::uint32_t QVZ_VERSION_PLAIN = 100;  // sequences by block ends
inline constexpr std::uint32_t QVZ_VERSION_SIZED = 101;  // sequences follow imageSize
inline constexpr std::uint16_t QVZ_SWAP_LITTLE_ENDIAN = 1;
inline constexpr char QVZ_MAGIC[4] = {'Q', 'V', 'Z', '\0'};
inline constexpr char JQD_MAGIC[4] = {'J', 'Q', 'D', '\0'};
// formatId of a header held in host order: the number whose big-endian bytes are the magic.
inline constexpr std::uint32_t QVZ_FORMAT_ID = 0x51565A00;
inline constexpr std::uint32_t JQD_FORMAT_ID = 0x4A514400;
// The 0xFFFFFFFF answer of DoEndian when a list runs past the record.
inline constexpr std::uint32_t DO_ENDIAN_OVERRUN = 0xFFFFFFFF;

}  // namespace VEXO

#pragma pack(push, 1)
// Container header, 64 bytes, at every image's start.
struct tagVEXOFILEHEAD {
    std::uint32_t formatId;  // "QVZ\0" (compare the raw bytes before swapping)
    char creator[16];        // never swapped; while its first byte is set the header CRC is not checked
    std::uint32_t version;   // 100 or 101
    std::uint32_t indexOffset;
    std::uint32_t indexEntries;  // 32-byte entries, used or not
    std::uint32_t nextIndexId;
    std::uint16_t swapIndicator;  // 1: the file is in little-endian order
    std::uint16_t reserved[7];
    std::uint32_t imageSize;  // header start to the end of the last padded block
    std::uint32_t imageCount;
    std::uint32_t headerCrc;  // 0: none
};

// Index entry, 32 bytes.
struct tagVEXOFILEINDEX {
    std::uint16_t mainTag;
    std::uint16_t subTag;
    std::uint32_t version;
    std::uint32_t indexId;
    std::uint32_t dataOffset;  // from the image's start
    std::uint32_t dataSize;    // padding excluded
    std::uint32_t reserved1;
    std::uint32_t reserved2;
    std::uint32_t dataCrc;  // 0: none
};
#pragma pack(pop)

static_assert(sizeof(tagVEXOFILEHEAD) == 64);
static_assert(sizeof(tagVEXOFILEINDEX) == 32);
static_assert(offsetof(tagVEXOFILEHEAD, swapIndicator) == 36);
static_assert(offsetof(tagVEXOFILEHEAD, imageSize) == 52);
static_assert(offsetof(tagVEXOFILEINDEX, dataCrc) == 28);

// Byte-swap descriptor lists: -1 swaps the next 2 bytes, -2 the next 4, n > 0 skips n bytes, 0 ends.
extern const int endHead[];
extern const int endIndex[];
extern const int geomEndian[];  // GEOMETRIC_INFO_T
// Null-terminated lists of lists for DoEndian.
extern const int* const ppHeadEndian[];
extern const int* const ppIndexEndian[];
extern const int* const ppGeomEndian[];

// Walks the lists over the record in turn and swaps in place. The bytes walked; 0 for a null record, a
// length of 0 or no list; VEXO::DO_ENDIAN_OVERRUN (stopping at once) when a swap would reach past length or
// a skip would end past it.
std::uint32_t DoEndian(const int* const* lists, void* record, std::uint32_t length);
constexpr std::uint32_t dEndian(std::uint32_t value) {
    return morva::filesystem::swapEndian(value);
}
constexpr std::uint16_t wEndian(std::uint16_t value) {
    return morva::filesystem::swapEndian(value);
}
// Swap each word in place; nothing for a count of 0 or less. The words need no alignment.
void endianSwapWords(void* words, int count);
void endianSwapDWords(void* words, int count);

namespace VEXO {

using ::dEndian;
using ::DoEndian;
using ::endianSwapDWords;
using ::endianSwapWords;
using ::wEndian;

// Tags up to 30 and tag 112 carry pixel blocks.
constexpr bool IsPixelTypeTag(int mainTag) {
    return (mainTag >= 1 && mainTag <= QVZ_TAG_LAST_PIXEL_TAG) || mainTag == QVZ_TAG_OPAQUE_PIXELS;
}

// A stored version above 255 of tags 1, 14, 32, 42 and 43 is that value less 156 (256 reads as 100).
std::uint32_t FixQvzRevision(int mainTag, std::uint32_t version);

// n rounded up to the container's block alignment, in 64-bit arithmetic.
constexpr std::uint64_t AlignQvz(std::uint64_t n) {
    return (n + (QVZ_BLOCK_ALIGNMENT - 1)) & ~std::uint64_t{QVZ_BLOCK_ALIGNMENT - 1};
}

// Header and entry to and from their stored bytes. swapped: the stored form is big-endian.
void HeaderToHost(const unsigned char* stored, tagVEXOFILEHEAD& header, bool swapped);
void HeaderToStored(const tagVEXOFILEHEAD& header, unsigned char* stored, bool swapped);
void EntryToHost(const unsigned char* stored, tagVEXOFILEINDEX& entry, bool swapped);
void EntryToStored(const tagVEXOFILEINDEX& entry, unsigned char* stored, bool swapped);

// Whether the raw first four bytes are the magic.
bool HasMagic(const unsigned char* stored, const char (&magic)[4]);

// CRC-32 (as zlib computes it) over the header with headerCrc cleared, then the entries, all in host order.
std::uint32_t ComputeHeaderCrc(const tagVEXOFILEHEAD& header, const tagVEXOFILEINDEX* entries,
                               std::uint32_t entryCount);
// CRC-32 of a data block as stored.
std::uint32_t ComputeDataCrc(const void* bytes, std::uint32_t size);

}  // namespace VEXO
