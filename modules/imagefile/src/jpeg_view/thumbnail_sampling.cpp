#include <imagefile/jpeg_view/thumbnail_sampling.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace VEXO {

namespace {

constexpr std::size_t kPixel = 3;

}  // namespace

std::uint32_t ThumbnailWidth(std::uint32_t thumbnailHeight, std::uint32_t width, std::uint32_t height) {
    if (height == 0) {
        return 0;
    }
    const std::uint64_t scaled = std::uint64_t{thumbnailHeight} * width / height;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(scaled, 1, 0xFFFFFFFFu));
}

void SampleThumbnail(const unsigned char* pixels, std::uint32_t width, std::uint32_t height,
                     unsigned char* thumbnail, std::uint32_t thumbnailWidth, std::uint32_t thumbnailHeight) {
    if (width == 0 || height == 0 || thumbnailHeight == 0) {
        return;
    }
    // The scale in 1/1024, rounded up, so that no sample lies beyond the picture.
    const std::uint64_t scale = (std::uint64_t{thumbnailHeight} * 1024 + height - 1) / height;
    unsigned char* out = thumbnail;
    for (std::uint32_t y = 0; y < thumbnailHeight; ++y) {
        const std::uint64_t sy = std::min<std::uint64_t>(std::uint64_t{y} * 1024 / scale, height - 1);
        const unsigned char* row = pixels + sy * width * kPixel;
        for (std::uint32_t x = 0; x < thumbnailWidth; ++x, out += kPixel) {
            const std::uint64_t sx = std::min<std::uint64_t>(std::uint64_t{x} * 1024 / scale, width - 1);
            std::memcpy(out, row + sx * kPixel, kPixel);
        }
    }
}

}  // namespace VEXO
