#pragma once
// Plain geometry values in image pixels.

#include <cstdint>
#include <ostream>

namespace morva {

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rectangle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct Circle {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t radius = 0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

// A vertical line at column `position`, or a horizontal one at row `position`.
struct Line {
    std::int32_t position = 0;
    std::uint8_t vertical = 0;
    friend bool operator==(const Line&, const Line&) = default;
};

// A closed range; nothing checks the order of its ends.
template <typename T>
struct ValueRange {
    T min{};
    T max{};
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

enum class RotationAngle : std::uint8_t { degrees0 = 0, degrees90 = 1, degrees180 = 2, degrees270 = 3 };
enum class FlipType : std::uint8_t { none = 0, vertical = 1, horizontal = 2, verticalHorizontal = 3 };

inline std::ostream& operator<<(std::ostream& out, const Size& v) {
    return out << "{width: " << v.width << ", height: " << v.height << "}";
}
inline std::ostream& operator<<(std::ostream& out, const Point& v) {
    return out << "{x: " << v.x << ", y: " << v.y << "}";
}
inline std::ostream& operator<<(std::ostream& out, const Rectangle& v) {
    return out << "{x: " << v.x << ", y: " << v.y << ", width: " << v.width << ", height: " << v.height
               << "}";
}
inline std::ostream& operator<<(std::ostream& out, const Circle& v) {
    return out << "{x: " << v.x << ", y: " << v.y << ", radius: " << v.radius << "}";
}
inline std::ostream& operator<<(std::ostream& out, const Line& v) {
    return out << "{position: " << v.position << ", vertical: " << (v.vertical ? "true" : "false") << "}";
}
template <typename T>
std::ostream& operator<<(std::ostream& out, const ValueRange<T>& v) {
    return out << "{min: " << v.min << ", max: " << v.max << "}";
}

}  // namespace morva
