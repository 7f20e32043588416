// Running CRC-32: zlib for the standard polynomial, a reflected byte table for any other.

#include <vexo/platform/crc32.h>

#include <zlib.h>

#include <array>

namespace VEXO {
namespace {

std::uint32_t Reflect(std::uint32_t value) {
    std::uint32_t reflected = 0;
    for (int bit = 0; bit < 32; ++bit) {
        reflected = (reflected << 1) | ((value >> bit) & 1u);
    }
    return reflected;
}

}  // namespace

struct CCrc32::Table {
    std::array<std::uint32_t, 256> entries{};

    explicit Table(std::uint32_t polynomial) {
        const std::uint32_t reflected = Reflect(polynomial);
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            std::uint32_t value = byte;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1u) ? (value >> 1) ^ reflected : value >> 1;
            }
            entries[byte] = value;
        }
    }
};

CCrc32::CCrc32(std::uint32_t polynomial, bool startAtZero)
    : table_(polynomial == kStandardPolynomial ? nullptr : std::make_unique<Table>(polynomial)),
      initialState_(startAtZero ? 0u : 0xFFFFFFFFu),
      state_(initialState_) {}

CCrc32::~CCrc32() = default;

std::uint32_t CCrc32::Calc(const void* bytes, std::size_t length) noexcept {
    if (bytes == nullptr || length == 0) {
        return ~state_;
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (!table_) {
        // zlib takes and gives the complemented state.
        state_ = ~static_cast<std::uint32_t>(crc32_z(~state_, data, length));
        return ~state_;
    }
    std::uint32_t state = state_;
    for (std::size_t i = 0; i < length; ++i) {
        state = table_->entries[(state ^ data[i]) & 0xFFu] ^ (state >> 8);
    }
    state_ = state;
    return ~state_;
}

}  // namespace VEXO
