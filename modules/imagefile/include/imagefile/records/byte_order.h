#pragma once
// How a stored record shows that it was written in the other byte order.

#include <cstddef>
#include <cstdint>

namespace records {

// Value a writer puts into a record's 16-bit marker field (swapPattern, endianTest).
inline constexpr std::uint16_t kSwapPattern = 0x0035;
// The same marker as it reads when the record comes from the other byte order.
inline constexpr std::uint16_t kSwapPatternOtherOrder = 0x3500;

// Only the exact reversed marker means the other order; any other value is taken as host order.
constexpr bool MarkerIsOtherOrder(std::uint16_t markerInHostOrder) {
    return markerInHostOrder == kSwapPatternOtherOrder;
}

// The 16-bit marker at markerOffset of the record bytes, read in host order. A record too short to hold
// the marker is taken as host order: there is nothing to test and it is never swapped.
bool RecordMarkerIsOtherOrder(const unsigned char* record, std::size_t size, std::size_t markerOffset);

// The basic image data starts with pixelSize, a small 16-bit number: a zero first byte means big-endian.
// An empty block is host order. (Pixel blocks have their own rule: VEXO::IsForeignByteOrder.)
bool BasicImageDataIsOtherOrder(const unsigned char* record, std::size_t size);

}  // namespace records
