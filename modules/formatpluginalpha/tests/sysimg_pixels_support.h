#pragma once
// Fixtures of the buffer-pixel tests: buffers with padded rows and the image as a store writes it.

#include <cstdint>
#include <vector>

#include <filter_chain/cpu_buffer_view.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {

// Rows of width x height pixels of bytesPerPixel bytes, each followed by `padding` bytes of 0xEE; pixel
// byte i of a row holds (row * 31 + i) & 0xFF.
struct PaddedPixels {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bytes;

    PaddedPixels(int w, int h, int bytesPerPixel, int padding)
        : width(w),
          height(h),
          stride(w * bytesPerPixel + padding),
          bytes(static_cast<std::size_t>(stride) * h, 0xEE) {
        for (int row = 0; row < h; ++row) {
            for (int i = 0; i < w * bytesPerPixel; ++i) {
                bytes[static_cast<std::size_t>(row) * stride + i] = static_cast<std::uint8_t>(row * 31 + i);
            }
        }
    }

    filterChain::CPUBufferView view(filterChain::PixelType type) const {
        return {bytes.data(), stride, width, height, type};
    }

    // The rows without their padding, as a pixel block holds them.
    Bytes packed(int bytesPerPixel) const {
        Bytes rows;
        for (int row = 0; row < height; ++row) {
            const auto* begin = bytes.data() + static_cast<std::size_t>(row) * stride;
            rows.insert(rows.end(), begin, begin + width * bytesPerPixel);
        }
        return rows;
    }
};

inline Bytes pixelsOf(const _geometric_info_t* header) {
    const auto* begin = reinterpret_cast<const unsigned char*>(header + 1);
    return {begin, begin + VEXO::PixelBytes(*header)};
}

// The image as a container store writes it.
inline std::vector<char> stored(const SysImg& image) {
    std::vector<char> bytes;
    EXPECT_FALSE(image.storeImage(bytes, nullptr, image::FileFormat::qvz));
    return bytes;
}

}  // namespace morva::formats::alpha::test
