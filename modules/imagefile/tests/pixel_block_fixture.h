#pragma once
// Small pixel blocks for the transform tests: a record followed by pixels whose bytes are the low pixelSize
// bytes of a value chosen per (x, y), held in transparent resource values.

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <imagefile/geometric_info.h>
#include <vexo/resource_value.h>

namespace pixel_test {

using PixelValue = std::function<std::uint32_t(int x, int y)>;

inline std::vector<char> MakeBlockBytes(const GEOMETRIC_INFO_T& info, const PixelValue& value) {
    std::vector<char> bytes(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(bytes.data(), &info, sizeof(info));
    char* pixel = bytes.data() + sizeof(info);
    for (int y = 0; y < info.imageHeight; ++y) {
        for (int x = 0; x < info.imageWidth; ++x, pixel += info.pixelSize) {
            const std::uint32_t v = value(x, y);
            std::memcpy(pixel, &v, info.pixelSize);  // little-endian host: the low bytes
        }
    }
    return bytes;
}

inline VEXO::CResourceValue MakeBlock(const GEOMETRIC_INFO_T& info, const PixelValue& value,
                                      unsigned revision = 100) {
    const std::vector<char> bytes = MakeBlockBytes(info, value);
    return VEXO::CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()),
                                VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, revision);
}

// Pixels numbered 1, 2, 3 ... in row order.
inline VEXO::CResourceValue NumberedBlock(std::uint16_t width, std::uint16_t height,
                                          std::uint16_t pixelSize) {
    return MakeBlock(VEXO::MakeGeometricInfo(width, height, pixelSize),
                     [width](int x, int y) { return static_cast<std::uint32_t>(y * width + x + 1); });
}

inline const char* BytesOf(const VEXO::CResourceValue& value, unsigned* size = nullptr) {
    char* bytes = nullptr;
    unsigned held = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, held, revision, VEXO::CResourceValue::COPY_REFERENCE);
    if (size != nullptr) {
        *size = held;
    }
    return bytes;
}

inline GEOMETRIC_INFO_T InfoOf(const VEXO::CResourceValue& value) {
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, BytesOf(value), sizeof(info));
    return info;
}

inline std::uint32_t PixelAt(const VEXO::CResourceValue& value, int x, int y) {
    const GEOMETRIC_INFO_T info = InfoOf(value);
    std::uint32_t v = 0;
    std::memcpy(
        &v,
        BytesOf(value) + sizeof(info) +
            (static_cast<std::size_t>(y) * info.imageWidth + static_cast<std::size_t>(x)) * info.pixelSize,
        info.pixelSize);
    return v;
}

// All pixels in row order.
inline std::vector<std::uint32_t> PixelsOf(const VEXO::CResourceValue& value) {
    const GEOMETRIC_INFO_T info = InfoOf(value);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < info.imageHeight; ++y) {
        for (int x = 0; x < info.imageWidth; ++x) {
            pixels.push_back(PixelAt(value, x, y));
        }
    }
    return pixels;
}

}  // namespace pixel_test
