#pragma once
// Builds stored record images byte by byte in big-endian order, independent of the structures and tables
// under test, and reads host-order records out of them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace records_test {

class BigEndianImage {
public:
    explicit BigEndianImage(std::size_t size, unsigned char fill = 0) : bytes_(size, fill) {}

    void U16(std::size_t offset, std::uint16_t value) { Put(offset, value, 2); }
    void I16(std::size_t offset, std::int16_t value) { Put(offset, static_cast<std::uint16_t>(value), 2); }
    void U32(std::size_t offset, std::uint32_t value) { Put(offset, value, 4); }
    void I32(std::size_t offset, std::int32_t value) { Put(offset, static_cast<std::uint32_t>(value), 4); }
    void F32(std::size_t offset, float value) { Put(offset, std::bit_cast<std::uint32_t>(value), 4); }
    void F64(std::size_t offset, double value) { Put(offset, std::bit_cast<std::uint64_t>(value), 8); }
    void Text(std::size_t offset, const std::string& text) {
        std::memcpy(bytes_.data() + offset, text.data(), text.size());
    }
    void Byte(std::size_t offset, unsigned char value) { bytes_[offset] = value; }
    // A run of distinct bytes, for reserved areas that must come through untouched.
    void Pattern(std::size_t offset, std::size_t count, unsigned char first) {
        for (std::size_t i = 0; i < count; ++i) {
            bytes_[offset + i] = static_cast<unsigned char>(first + i);
        }
    }

    const std::vector<unsigned char>& Bytes() const { return bytes_; }

    // The stored bytes as a record of type T, copied (no unaligned access).
    template <typename T>
    T As() const {
        T record;
        std::memcpy(&record, bytes_.data(), sizeof record);
        return record;
    }

private:
    void Put(std::size_t offset, std::uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            bytes_[offset + i] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
        }
    }

    std::vector<unsigned char> bytes_;
};

// The same kind of run, written straight into a host record.
inline void FillPattern(void* target, std::size_t count, unsigned char first) {
    auto* p = static_cast<unsigned char*>(target);
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = static_cast<unsigned char>(first + i);
    }
}

template <typename T>
std::vector<unsigned char> BytesOf(const T& record) {
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    return {p, p + sizeof record};
}

// Deterministic noise that makes every byte differ from its neighbours.
template <typename T>
T Noise(unsigned seed) {
    T record;
    auto* p = reinterpret_cast<unsigned char*>(&record);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < sizeof record; ++i) {
        state = state * 1664525u + 1013904223u;
        p[i] = static_cast<unsigned char>(state >> 24);
    }
    return record;
}

}  // namespace records_test
