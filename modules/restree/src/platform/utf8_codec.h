#pragma once
// UTF-8 coding shared by the text conversions and the path helpers.

#include <cstddef>
#include <string>

namespace VEXO::platform {

// Decodes one character and advances text; false (text unchanged) for an invalid or cut sequence.
bool DecodeUtf8(const unsigned char*& text, char32_t& character) noexcept;
// Writes up to 4 bytes; the count, or 0 for a surrogate or a value above 0x10FFFF.
std::size_t EncodeUtf8(char32_t character, char* bytes) noexcept;
// The whole wide text as UTF-8; false for a character that has no UTF-8 form.
bool WideToUtf8(const wchar_t* wide, std::string& utf8);
// A wide path as UTF-8 of at most kMaxPathBytes bytes; false with errno EINVAL (null), EILSEQ (no UTF-8 form)
// or ENAMETOOLONG (too long: never cut).
bool WidePathToUtf8(const wchar_t* path, std::string& utf8);

}  // namespace VEXO::platform
