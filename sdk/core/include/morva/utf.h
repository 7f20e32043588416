#pragma once
// Conversions between UTF-8 and wide (UTF-32 on this platform) or UTF-16 text. Invalid input (a bad UTF-8
// sequence, a lone surrogate, a value that is no Unicode code point) throws std::invalid_argument naming
// the offset of the offending unit; nothing is replaced silently.

#include <string>
#include <string_view>

namespace morva {

std::string wstringToUtf8(std::wstring_view text);
std::wstring utf8ToWstring(std::string_view text);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace morva
