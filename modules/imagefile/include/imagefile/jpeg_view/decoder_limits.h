#pragma once
// Bounds the JPEG decoders keep against outside input: a header may promise any size.

#include <cstdint>

namespace VEXO {

// The largest decoded block (header included) a view allocates. Pictures whose headers promise more are
// refused with ERR_OUT_OF_MEMORY instead of being allocated: the header is outside input.
inline constexpr std::uint64_t kMaxDecodedBlockBytes = std::uint64_t{1} << 30;
// Memory libjpeg-turbo may use for one decoder (coefficient buffers of progressive pictures).
inline constexpr long kDecoderMemoryLimit = 512L << 20;
// Scans a decoder reads before it gives up on a picture (a progressive picture has about ten).
inline constexpr int kMaxJpegScans = 1000;
// Pixels of the largest thumbnail decoded; an EXIF thumbnail is a small picture.
inline constexpr std::uint64_t kMaxThumbnailPixels = std::uint64_t{1} << 24;

}  // namespace VEXO
