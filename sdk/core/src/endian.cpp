#include <morva/endian.h>

#include <algorithm>
#include <array>
#include <cstddef>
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

}  // namespace

void swapEndianInPlace(void* data, std::size_t width, std::size_t count) noexcept {
    auto* bytes = static_cast<unsigned char*>(data);
    for (std::size_t i = 0; i < count; ++i, bytes += width) {
        std::reverse(bytes, bytes + width);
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
