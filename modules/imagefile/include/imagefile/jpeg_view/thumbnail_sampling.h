#pragma once
// Nearest-neighbour thumbnail sampling of a picture of three-byte pixels.

#include <cstdint>

namespace VEXO {

// The thumbnail width for a thumbnail height: height x width / height rounded down, but at least 1.
std::uint32_t ThumbnailWidth(std::uint32_t thumbnailHeight, std::uint32_t width, std::uint32_t height);
// The scaled pixels (three bytes each).
void SampleThumbnail(const unsigned char* pixels, std::uint32_t width, std::uint32_t height,
                     unsigned char* thumbnail, std::uint32_t thumbnailWidth, std::uint32_t thumbnailHeight);

}  // namespace VEXO
