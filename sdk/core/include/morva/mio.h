#pragma once
// The raw matrix file: five little-endian signed 32-bit integers (element type, then dimensions N1..N4),
// followed directly by N1*N2*N3*N4 elements as raw bytes, the last dimension varying fastest.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace morva::filesystem::mio {

enum class ElementType : std::int32_t {
    uint8 = 0,
    int8 = 1,
    uint16 = 2,
    int16 = 3,
    uint32 = 4,
    int32 = 5,
    uint64 = 6,
    int64 = 7,
    uint128 = 8,
    int128 = 9,
    float16 = 10,
    float32 = 11,
    float64 = 12,
};

constexpr std::size_t headerSize = 20;

// Bytes per element; codes outside the list above count as 1.
std::size_t getElementSize(ElementType type) noexcept;

// Reads the header and sets size to the data size in bytes. Throws nothing. On any failure (the file cannot
// be opened, the header is short, a dimension is negative, the size overflows, or the file holds less data
// than the header announces) the element type and dimensions keep the caller's values, size is computed from
// them (0 when they do not describe a valid size) and the error comes back: errno for the open, otherwise
// std::errc::bad_message.
std::error_code loadHeader(const std::filesystem::path& path, std::uint64_t& size, ElementType& type, int& d0,
                           int& d1, int& d2, int& d3);

// Reads the element data into destination. Throws std::invalid_argument "Destination buffer is too small."
// when the data size exceeds the capacity; nothing is ever written past the capacity. Every other failure
// (as for loadHeader, or a short read) comes back as the error code, and the destination's content is then
// unspecified. Zero means the whole data block was copied.
[[nodiscard]] std::error_code load(const std::filesystem::path& path, void* destination,
                                   std::uint64_t capacity);

// Creates or truncates the file and writes the header and d0*d1*d2*d3 elements from data. Negative or
// overflowing dimensions, or null data for a non-empty block, give std::errc::invalid_argument without
// touching the file; write failures give their errno.
[[nodiscard]] std::error_code save(const std::filesystem::path& path, const void* data, ElementType type,
                                   int d0, int d1, int d2, int d3);

}  // namespace morva::filesystem::mio
