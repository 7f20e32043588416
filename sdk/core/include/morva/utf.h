#pragma once
// Unicode coding for the whole SDK, over utfcpp: the per-character primitives every text conversion goes
// through, and whole-text conversions between UTF-8 and wide (UTF-32 on this platform) or UTF-16 text.
// UTF-8 is decoded strictly: overlong forms, 5- and 6-byte forms, surrogates and values above U+10FFFF are
// invalid.

#include <cstddef>
#include <string>
#include <string_view>

namespace morva {

// utfcpp keeps its code point classification internal, hence these three.
constexpr bool isHighSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
// A Unicode scalar value: at most U+10FFFF and no surrogate.
constexpr bool isCodePoint(char32_t value) noexcept {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}
// The code point of a high and a low surrogate; both must be what their names say.
char32_t combineSurrogates(char32_t high, char32_t low) noexcept;

struct Utf8Character {
    char32_t codePoint = 0;
    std::size_t length = 0;  // bytes; 0 when no valid character starts the text
};

// The character at the start of text. Length 0 for empty text, a stray follower byte, a bad lead byte, a
// sequence cut by the end of text and every invalid form.
Utf8Character decodeUtf8(std::string_view text) noexcept;
// Writes up to 4 bytes and returns their count; 0 (nothing written) when the value is no code point.
std::size_t encodeUtf8(char32_t codePoint, char* bytes) noexcept;
// Writes one unit, or a surrogate pair above U+FFFF, and returns the count; 0 when the value is no code
// point.
std::size_t encodeUtf16(char32_t codePoint, char16_t* units) noexcept;

// Invalid input (a bad UTF-8 sequence, a lone surrogate, a value that is no code point) throws
// std::invalid_argument naming the offset of the offending unit; nothing is replaced silently.
std::string wstringToUtf8(std::wstring_view text);
std::wstring utf8ToWstring(std::string_view text);

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace morva
