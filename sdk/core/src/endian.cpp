#include <morva/endian.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <istream>

namespace morva::filesystem {

namespace {

template <typename T, bool bigEndian>
T readUnsigned(std::istream& in) {
    std::array<unsigned char, sizeof(T)> bytes{};
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return 0;
    }
    return bigEndian ? loadBigEndian<T>(bytes.data()) : loadLittleEndian<T>(bytes.data());
}

// Whole pixel rows and records go through here: a typed loop the compiler turns into vector shuffles.
template <typename T>
void swapEach(unsigned char* bytes, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i, bytes += sizeof(T)) {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        value = swapEndian(value);
        std::memcpy(bytes, &value, sizeof(T));
    }
}

}  // namespace

void swapEndianInPlace(void* data, std::size_t width, std::size_t count) noexcept {
    auto* bytes = static_cast<unsigned char*>(data);
    switch (width) {
        case 2:
            return swapEach<std::uint16_t>(bytes, count);
        case 4:
            return swapEach<std::uint32_t>(bytes, count);
        case 8:
            return swapEach<std::uint64_t>(bytes, count);
        default:
            for (std::size_t i = 0; i < count; ++i, bytes += width) {
                std::reverse(bytes, bytes + width);
            }
    }
}

std::uint16_t readBeU16(std::istream& in) {
    return readUnsigned<std::uint16_t, true>(in);
}
std::uint16_t readLeU16(std::istream& in) {
    return readUnsigned<std::uint16_t, false>(in);
}
std::uint32_t readBeU32(std::istream& in) {
    return readUnsigned<std::uint32_t, true>(in);
}
std::uint32_t readLeU32(std::istream& in) {
    return readUnsigned<std::uint32_t, false>(in);
}
std::uint64_t readBeU64(std::istream& in) {
    return readUnsigned<std::uint64_t, true>(in);
}
std::uint64_t readLeU64(std::istream& in) {
    return readUnsigned<std::uint64_t, false>(in);
}

}  // namespace morva::filesystem
