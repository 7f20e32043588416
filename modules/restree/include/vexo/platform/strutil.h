#pragma once
// Narrow-text helpers. strlcpy lives in VEXO:: because newer C libraries declare a global one of their own.

#include <cstddef>

namespace VEXO {

// Copies at most size - 1 bytes, terminates when size > 0, returns the source length (a result >= size
// means the copy was cut). A null source counts as empty.
std::size_t strlcpy(char* target, const char* source, std::size_t size) noexcept;

}  // namespace VEXO

// Compares without regard to ASCII letter case: 0 when equal, else the sign of the first difference.
// A null text sorts before any text; two nulls are equal.
int strcmp_ncase(const char* a, const char* b) noexcept;
