#pragma once
// Numeric helpers of the measurement and histogram code.

#include <cstdint>

extern "C" {
// Sorts values[first..last] (inclusive) ascending in place; nothing when first >= last.
void qksort(std::uint16_t* values, int first, int last);
// floor(sqrt(x) * 65536): integer part and 16 fraction bits.
void usqrt(std::uint32_t x, std::uint16_t* integerPart, std::uint16_t* fraction);
}
