#pragma once
// Texts in the fixed character fields of part records: cut to the field (and to maxLength), the rest of the
// field zero, so a stored text always ends within its field.

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace sysimg {

template <std::size_t N>
void SetFixedText(char (&field)[N], const char* text, std::size_t maxLength = N - 1) {
    static_assert(N > 0);
    std::memset(field, 0, N);
    if (text != nullptr) {
        std::memcpy(field, text, ::strnlen(text, std::min(maxLength, N - 1)));
    }
}

}  // namespace sysimg
