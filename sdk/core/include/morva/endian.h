#pragma once
// Byte-order helpers for binary file and packet formats: the one place of the SDK where bytes are swapped,
// loaded or stored in a given order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <type_traits>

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

// Host order to big-endian and back (the same swap either way).
template <typename T>
constexpr T hostToBigEndian(T value) noexcept {
    if constexpr (std::endian::native == std::endian::big) {
        return value;
    } else if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        return std::bit_cast<T>(swapEndian(std::bit_cast<Bits>(value)));
    } else {
        return swapEndian(value);
    }
}

// Reverses the bytes of each of count values of width bytes at data, in place; no alignment needed.
void swapEndianInPlace(void* data, std::size_t width, std::size_t count = 1) noexcept;

namespace detail {

template <typename T>
inline constexpr bool kHasSwap =
    std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>;

// The bytes as stored when order is the host's, else reversed: one load and at most one swap instruction on
// hot paths (a byte loop is not always merged into one load by the compiler).
template <std::endian order, typename T>
T loadInOrder(const unsigned char* bytes) noexcept {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    if constexpr (order != std::endian::native) {
        value = swapEndian(value);
    }
    return value;
}

template <std::endian order, typename T>
void storeInOrder(T value, unsigned char* bytes) noexcept {
    if constexpr (order != std::endian::native) {
        value = swapEndian(value);
    }
    std::memcpy(bytes, &value, sizeof(T));
}

}  // namespace detail

// An unsigned number of sizeof(T) bytes at bytes, in the given order; no alignment needed.
template <typename T>
constexpr T loadBigEndian(const unsigned char* bytes) noexcept {
    static_assert(std::is_unsigned_v<T>);
    if constexpr (detail::kHasSwap<T>) {
        if (!std::is_constant_evaluated()) {
            return detail::loadInOrder<std::endian::big, T>(bytes);
        }
    }
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<T>((value << 8) | bytes[i]);
    }
    return value;
}
template <typename T>
constexpr T loadLittleEndian(const unsigned char* bytes) noexcept {
    static_assert(std::is_unsigned_v<T>);
    if constexpr (detail::kHasSwap<T>) {
        if (!std::is_constant_evaluated()) {
            return detail::loadInOrder<std::endian::little, T>(bytes);
        }
    }
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<T>((value << 8) | bytes[i]);
    }
    return value;
}
template <typename T>
constexpr void storeBigEndian(T value, unsigned char* bytes) noexcept {
    static_assert(std::is_unsigned_v<T>);
    if constexpr (detail::kHasSwap<T>) {
        if (!std::is_constant_evaluated()) {
            detail::storeInOrder<std::endian::big>(value, bytes);
            return;
        }
    }
    for (std::size_t i = sizeof(T); i-- > 0;) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value = static_cast<T>(value >> 8);
    }
}
template <typename T>
constexpr void storeLittleEndian(T value, unsigned char* bytes) noexcept {
    static_assert(std::is_unsigned_v<T>);
    if constexpr (detail::kHasSwap<T>) {
        if (!std::is_constant_evaluated()) {
            detail::storeInOrder<std::endian::little>(value, bytes);
            return;
        }
    }
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<unsigned char>(value & 0xFF);
        value = static_cast<T>(value >> 8);
    }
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
