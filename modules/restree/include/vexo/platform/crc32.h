#pragma once
// Running reflected CRC-32 of any polynomial. The standard polynomial 0x04C11DB7 goes through ISA-L's
// folding CRC and gives zlib's crc32 values.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VEXO {

class CCrc32 {
public:
    static constexpr std::uint32_t kStandardPolynomial = 0x04C11DB7;

    // polynomial in its normal (not reflected) form. With startAtZero false the running state starts at
    // 0xFFFFFFFF (the standard CRC-32), with true at 0.
    explicit CCrc32(std::uint32_t polynomial = kStandardPolynomial, bool startAtZero = false);
    ~CCrc32();
    CCrc32(const CCrc32&) = delete;
    CCrc32& operator=(const CCrc32&) = delete;

    // Feeds the bytes and returns the complement of the running state: successive calls give the CRC of
    // everything fed so far. Null bytes with a non-zero length feed nothing.
    std::uint32_t Calc(const void* bytes, std::size_t length) noexcept;
    // The CRC of everything fed so far.
    std::uint32_t Value() const noexcept { return ~state_; }
    void Reset() noexcept { state_ = initialState_; }

private:
    struct Table;
    std::unique_ptr<Table> table_;  // null for the standard polynomial
    std::uint32_t initialState_;
    std::uint32_t state_;
};

}  // namespace VEXO
