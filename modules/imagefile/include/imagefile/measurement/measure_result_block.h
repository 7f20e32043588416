#pragma once
// The measurement results block of an image file: a 12-byte header, then one entry per written function (a
// 36-byte settings header and the results of its type), back to back. Entry sizes chain the entries; the
// last one has size 0. Written in host order with a byte-order mark of 1; a block whose mark reads 0x0100
// comes from the other order and every field is turned when read.
//
// SplitResultBlock checks every field that places something (header sizes, entry sizes, data sizes)
// against the block before anything is read from it, so a block cut short or chained wrongly is refused as
// a whole. What an entry says (its type, revision, owner, states) is judged by the reader of the results.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <vexo/result_codes.h>

namespace mresult {

inline constexpr unsigned kBlockVersion = 0x0105;
inline constexpr std::uint16_t kByteOrderMark = 1;
inline constexpr std::uint16_t kByteOrderMarkSwapped = 0x0100;
inline constexpr unsigned kHeaderSize = 12;
inline constexpr unsigned kEntryHeaderSize = 36;
// An entry header must reach the owner id: the reader needs no field behind it.
inline constexpr unsigned kMinEntryHeaderSize = 18;
// Data bytes of an entry that any type reads (the area's layout is the largest).
inline constexpr unsigned kMaxEntryData = 88;
// The EXIF record's area for the block: a block must be shorter than this.
inline constexpr unsigned kExifCapacity = 1024;

// Offsets of the block header.
inline constexpr unsigned kHdrMark = 0;
inline constexpr unsigned kHdrSize = 2;
inline constexpr unsigned kHdrEntryHeaderSize = 4;

// Offsets of an entry header.
inline constexpr unsigned kEntSize = 0;
inline constexpr unsigned kEntRevision = 2;
inline constexpr unsigned kEntDataSize = 4;
inline constexpr unsigned kEntType = 10;
inline constexpr unsigned kEntId = 12;
inline constexpr unsigned kEntOwnerType = 14;
inline constexpr unsigned kEntOwnerId = 16;
inline constexpr unsigned kEntCalcMask = 18;
inline constexpr unsigned kEntPrio = 20;
inline constexpr unsigned kEntLocalMask = 22;
inline constexpr unsigned kEntEmissivity = 24;
inline constexpr unsigned kEntDistance = 28;
inline constexpr unsigned kEntAmbTemp = 32;

// Offsets of the data of a spot (16 bytes).
inline constexpr unsigned kSpotValue = 0;
inline constexpr unsigned kSpotRaw = 4;
inline constexpr unsigned kSpotState = 8;
inline constexpr unsigned kSpotSample = 12;
inline constexpr unsigned kSpotDataSize = 16;

// Offsets of the data of an area (88 bytes): value, maximum and minimum as float, raw and state each; the
// positions; average, deviation and median likewise; coverage, raw sample and the coverage's state.
inline constexpr unsigned kAreaValue = 0;
inline constexpr unsigned kAreaMax = 12;
inline constexpr unsigned kAreaMin = 24;
inline constexpr unsigned kAreaMaxX = 36;
inline constexpr unsigned kAreaMaxY = 38;
inline constexpr unsigned kAreaMinX = 40;
inline constexpr unsigned kAreaMinY = 42;
inline constexpr unsigned kAreaAvg = 44;
inline constexpr unsigned kAreaSdev = 56;
inline constexpr unsigned kAreaMedian = 68;
inline constexpr unsigned kAreaCoverage = 80;
inline constexpr unsigned kAreaSample = 82;
inline constexpr unsigned kAreaCoverageState = 84;
inline constexpr unsigned kAreaDataSize = 88;
// Within a value group: float value, 32-bit raw, 32-bit state.
inline constexpr unsigned kGroupRaw = 4;
inline constexpr unsigned kGroupState = 8;

// Offsets of the data of an isotherm (24 bytes: the groups of result ids 2 and 4) and a difference (8
// bytes: value and state).
inline constexpr unsigned kIsoHigh = 0;
inline constexpr unsigned kIsoLow = 12;
inline constexpr unsigned kDiffValue = 0;
inline constexpr unsigned kDiffState = 4;

// The data size of a function type's results (0 for types the block does not carry).
unsigned ResultDataSize(unsigned type);

// Bytes read in either order.
class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, bool swapped) : mBytes(bytes), mSwapped(swapped) {}
    // 0 for a field that does not lie wholly inside the bytes.
    std::uint16_t U16(unsigned offset) const;
    std::uint32_t U32(unsigned offset) const;
    std::int32_t I32(unsigned offset) const { return static_cast<std::int32_t>(U32(offset)); }
    float F32(unsigned offset) const;

private:
    std::span<const std::uint8_t> mBytes;
    bool mSwapped;
};

// One entry as it lies in the block.
struct Entry {
    std::uint16_t revision = 0;
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    std::uint16_t ownerType = 0;
    std::uint16_t ownerId = 0;
    // The entry's data bytes, at most kMaxEntryData of them; the rest stays zero.
    std::array<std::uint8_t, kMaxEntryData> data{};
    unsigned dataLength = 0;

    FieldReader Data(bool swapped) const { return FieldReader({data.data(), dataLength}, swapped); }
};

struct SplitBlock {
    bool swapped = false;
    std::vector<Entry> entries;
};

// The entries of a block, in block order. ERR_BAD_DATA (out untouched) for a byte-order mark that is
// neither, a header or entry-header size outside its bounds, an entry or its data reaching past the block,
// an entry size shorter than the entry's header plus data, or a data size beyond the entry.
VEXO::RESULT SplitResultBlock(std::span<const std::uint8_t> block, SplitBlock& out);

}  // namespace mresult
