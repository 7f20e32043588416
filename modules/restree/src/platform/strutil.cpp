#include <vexo/platform/strutil.h>

#include <cstring>

namespace VEXO {

std::size_t strlcpy(char* target, const char* source, std::size_t size) noexcept {
    const std::size_t length = source == nullptr ? 0 : std::strlen(source);
    if (target != nullptr && size > 0) {
        const std::size_t copied = length < size ? length : size - 1;
        if (copied > 0) {
            std::memcpy(target, source, copied);
        }
        target[copied] = '\0';
    }
    return length;
}

}  // namespace VEXO

namespace {
int LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
}  // namespace

int strcmp_ncase(const char* a, const char* b) noexcept {
    if (a == nullptr || b == nullptr) {
        return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    }
    for (;; ++a, ++b) {
        const int difference =
            LowerAscii(static_cast<unsigned char>(*a)) - LowerAscii(static_cast<unsigned char>(*b));
        if (difference != 0 || *a == '\0') {
            return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
        }
    }
}
