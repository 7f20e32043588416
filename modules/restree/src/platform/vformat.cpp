#include "vformat.h"

#include <cstdio>

namespace VEXO::platform {

std::string VFormat(const char* format, std::va_list args) {
    if (format == nullptr) {
        return {};
    }
    std::va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (needed < 0) {
        text = format;
    } else {
        text.resize(static_cast<std::size_t>(needed));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

}  // namespace VEXO::platform
