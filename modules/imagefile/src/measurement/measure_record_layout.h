#pragma once
// Sizes and helpers the measurement record's writer, reader and dump share.

#include <cstddef>
#include <vector>

#include <imagefile/records/measure_record_data.h>

class CMarkerBaseList;
class CMeasureData;
class CMeasureFunc;

namespace measure_record {

inline constexpr std::uint16_t kHdrSize = sizeof(MEASURE_HDR_T);
inline constexpr std::uint16_t kCursorRecordSize = sizeof(MEASFUNC_HDR_T) + sizeof(MF_CURSOR_FUNC_DEF_DATA_T);
// The most mask bytes one chunk record holds: its size stays within its 16-bit offset.
inline constexpr std::size_t kMaxMaskChunk =
    0xFFFF - sizeof(MEASFUNC_HDR_T) - sizeof(MF_MASK_BITMAP_FUNC_DEF_DATA_T) - 3;

template <typename T>
constexpr T RoundUp4(T value) {
    return (value + 3) & ~T{3};
}

constexpr std::size_t MaskChunkRecordSize(std::size_t chunk) {
    return RoundUp4(sizeof(MEASFUNC_HDR_T) + sizeof(MF_MASK_BITMAP_FUNC_DEF_DATA_T) + chunk);
}

// The active functions the record holds, each owned one after its owner; functions whose owner never comes
// and those too long for a record's 16-bit sizes are left out.
std::vector<CMeasureFunc*> WriteOrder(const CMeasureData& part, CMarkerBaseList* list);

}  // namespace measure_record
