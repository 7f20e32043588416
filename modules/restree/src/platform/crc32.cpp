// Running CRC-32: ISA-L's carry-less-multiply folding for the standard polynomial (it picks the widest
// instructions the CPU has at run time), reflected tables (eight bytes per step) for any other.

#include <vexo/platform/crc32.h>

#include <isa-l/crc.h>
#include <morva/endian.h>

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

// Eight tables: the CRC of a byte followed by 0-7 zero bytes, so eight bytes are folded per step.
struct CCrc32::Table {
    std::array<std::array<std::uint32_t, 256>, 8> slices{};

    explicit Table(std::uint32_t polynomial) {
        const std::uint32_t reflected = Reflect(polynomial);
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            std::uint32_t value = byte;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1u) ? (value >> 1) ^ reflected : value >> 1;
            }
            slices[0][byte] = value;
        }
        for (std::size_t slice = 1; slice < slices.size(); ++slice) {
            for (std::size_t byte = 0; byte < 256; ++byte) {
                const std::uint32_t previous = slices[slice - 1][byte];
                slices[slice][byte] = (previous >> 8) ^ slices[0][previous & 0xFFu];
            }
        }
    }

    std::uint32_t Feed(std::uint32_t state, const unsigned char* data, std::size_t length) const noexcept {
        for (; length >= 8; data += 8, length -= 8) {
            const std::uint32_t low = morva::filesystem::loadLittleEndian<std::uint32_t>(data) ^ state;
            const std::uint32_t high = morva::filesystem::loadLittleEndian<std::uint32_t>(data + 4);
            state = slices[7][low & 0xFFu] ^ slices[6][(low >> 8) & 0xFFu] ^ slices[5][(low >> 16) & 0xFFu] ^
                    slices[4][low >> 24] ^ slices[3][high & 0xFFu] ^ slices[2][(high >> 8) & 0xFFu] ^
                    slices[1][(high >> 16) & 0xFFu] ^ slices[0][high >> 24];
        }
        for (; length > 0; ++data, --length) {
            state = slices[0][(state ^ *data) & 0xFFu] ^ (state >> 8);
        }
        return state;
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
        // ISA-L, like zlib, takes and gives the complemented state.
        state_ = ~crc32_gzip_refl(~state_, data, length);
        return ~state_;
    }
    state_ = table_->Feed(state_, data, length);
    return ~state_;
}

}  // namespace VEXO
