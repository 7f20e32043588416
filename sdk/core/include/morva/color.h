#pragma once
// Colour values and colour-space kinds.

#include <cstddef>
#include <cstdint>

namespace morva {

// N components of one type side by side, without padding.
template <typename T, std::size_t N>
struct Channels {
    T values[N]{};

    constexpr T& operator[](std::size_t index) noexcept { return values[index]; }
    constexpr const T& operator[](std::size_t index) const noexcept { return values[index]; }
    static constexpr std::size_t size() noexcept { return N; }
    friend bool operator==(const Channels&, const Channels&) = default;
};
static_assert(sizeof(Channels<std::uint8_t, 3>) == 3);
static_assert(sizeof(Channels<float, 2>) == 8);

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Ycbcr {
    std::uint8_t y = 0;
    std::uint8_t cb = 0;
    std::uint8_t cr = 0;
    friend bool operator==(const Ycbcr&, const Ycbcr&) = default;
};

struct Hsv {
    std::uint8_t h = 0;
    std::uint8_t s = 0;
    std::uint8_t v = 0;
    friend bool operator==(const Hsv&, const Hsv&) = default;
};

static_assert(sizeof(Rgb) == 3 && sizeof(Ycbcr) == 3 && sizeof(Hsv) == 3);

enum class ColorSpaceType : std::uint8_t {
    undefined = 0,
    ycbcr601 = 1,
    ycbcrJfif = 2,
    rgb = 3,
    rgba = 4,
    bgr = 5,
    bgra = 6,
    hsv = 7,
    gray = 8,
    yuy2 = 9,
    uyvy = 10,
    yuvI420 = 11,
    yv12 = 12,
    nv12 = 13,
};

}  // namespace morva
