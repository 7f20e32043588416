#include <vexo/platform/byteorder.h>

#include <bit>
#include <cstdint>

namespace VEXO {
namespace {

double ToBigEndian(double value) noexcept {
    if constexpr (std::endian::native == std::endian::big) {
        return value;
    } else {
        return std::bit_cast<double>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
    }
}

}  // namespace

double htond(double value) noexcept {
    return ToBigEndian(value);
}

double ntohd(double value) noexcept {
    return ToBigEndian(value);
}

}  // namespace VEXO
