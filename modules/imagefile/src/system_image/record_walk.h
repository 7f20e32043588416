#pragma once
// Bounded access to a variable-length record of either byte order: every read names its offset and width and
// gets 0 for bytes outside the record, so a walker driven by lengths from the record never reads past it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace sysimg {

class RecordReader {
public:
    RecordReader(const char* bytes, std::size_t size, bool swap) : mBytes(bytes), mSize(size), mSwap(swap) {}

    std::size_t Size() const { return mSize; }
    bool Swapped() const { return mSwap; }
    // True when length bytes from offset lie inside the record.
    bool Fits(std::size_t offset, std::size_t length) const {
        return offset <= mSize && length <= mSize - offset;
    }
    // The field at offset in host order; 0 when it does not lie inside limit bytes from base (the record's
    // end at most).
    template <typename T>
    T Get(std::size_t offset, std::size_t base = 0, std::size_t limit = SIZE_MAX) const {
        static_assert(std::is_integral_v<T>);
        if (offset < base || offset - base > limit || sizeof(T) > limit - (offset - base) ||
            !Fits(offset, sizeof(T))) {
            return T{};
        }
        T value;
        std::memcpy(&value, mBytes + offset, sizeof value);
        return mSwap ? Swap(value) : value;
    }
    float GetFloat(std::size_t offset, std::size_t base = 0, std::size_t limit = SIZE_MAX) const {
        return std::bit_cast<float>(Get<std::uint32_t>(offset, base, limit));
    }
    double GetDouble(std::size_t offset, std::size_t base = 0, std::size_t limit = SIZE_MAX) const {
        return std::bit_cast<double>(Get<std::uint64_t>(offset, base, limit));
    }
    const char* At(std::size_t offset) const { return mBytes + offset; }

    template <typename T>
    static T Swap(T value) {
        using U = std::make_unsigned_t<T>;
        U bits = static_cast<U>(value);
        U out = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out = static_cast<U>((out << 8) | (bits & 0xFF));
            bits = static_cast<U>(bits >> 8);
        }
        return static_cast<T>(out);
    }

private:
    const char* mBytes;
    std::size_t mSize;
    bool mSwap;
};

// A record written in host order into a block of a fixed size.
class RecordWriter {
public:
    explicit RecordWriter(std::size_t size) : mBytes(size, 0) {}
    template <typename T>
    void Put(std::size_t offset, T value) {
        std::memcpy(mBytes.data() + offset, &value, sizeof value);
    }
    void PutBytes(std::size_t offset, const void* bytes, std::size_t length) {
        if (length != 0) {
            std::memcpy(mBytes.data() + offset, bytes, length);
        }
    }
    const char* Data() const { return mBytes.data(); }
    std::size_t Size() const { return mBytes.size(); }

private:
    std::vector<char> mBytes;
};

}  // namespace sysimg
