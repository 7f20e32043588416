#pragma once
// What a decoded view stores in the image buffer: how the decoded picture relates to the picture in the file,
// the revisions of the view's parts and the record of the decoded block.

#include <cstdint>

#include <imagefile/geometric_info.h>

#pragma pack(push, 1)

// How a decoded view relates to the picture in the file; stored as image-buffer part type 10.
struct _jpeg_rescale_t {
    double factor;         // size of the decoded picture relative to the picture in the file
    std::int32_t offsetX;  // > 0: blank columns in front of the picture; < 0: picture columns cut away
    std::int32_t offsetY;  // the same for rows
};

#pragma pack(pop)

static_assert(sizeof(_jpeg_rescale_t) == 16);

namespace VEXO {

inline constexpr std::uint32_t kJpegRescaleRevision = 100;
inline constexpr std::uint32_t kDecodedBlockRevision = 80;
inline constexpr std::uint32_t kJpegDecoderRevision = 80;

// The record of a decoded block: pixelSize 3, the size, the valid area the whole block, all else 0.
GEOMETRIC_INFO_T MakeDecodedInfo(std::uint16_t width, std::uint16_t height);

}  // namespace VEXO
