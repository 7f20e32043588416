#pragma once
// printf-style formatting into a std::string for the library's logging paths.

#include <cstdarg>
#include <string>

namespace VEXO::platform {

// The formatted text; an empty text for a null format, the format itself when formatting fails.
std::string VFormat(const char* format, std::va_list args);

}  // namespace VEXO::platform
