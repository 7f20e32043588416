#pragma once
// Byte-order helpers for binary file and packet formats.

#include <cstdint>
#include <iosfwd>

namespace morva::filesystem {

// The value with its bytes in reverse order.
constexpr std::uint16_t swapEndian(std::uint16_t value) noexcept {
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}
constexpr std::uint32_t swapEndian(std::uint32_t value) noexcept {
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
           ((value & 0xFF000000u) >> 24);
}
constexpr std::uint64_t swapEndian(std::uint64_t value) noexcept {
    return (static_cast<std::uint64_t>(swapEndian(static_cast<std::uint32_t>(value))) << 32) |
           swapEndian(static_cast<std::uint32_t>(value >> 32));
}

// Read an unsigned number of the given width and byte order. When the stream cannot deliver every byte
// they return 0 and leave the stream's fail state set for the caller to test.
std::uint16_t readBeU16(std::istream& in);
std::uint16_t readLeU16(std::istream& in);
std::uint32_t readBeU32(std::istream& in);
std::uint32_t readLeU32(std::istream& in);
std::uint64_t readBeU64(std::istream& in);
std::uint64_t readLeU64(std::istream& in);

}  // namespace morva::filesystem
