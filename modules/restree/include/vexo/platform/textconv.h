#pragma once
// Unicode conversions of the portability layer. Wide texts (wchar_t) hold UTF-32 on this platform. Every
// function honours its output bound and answers invalid input with an error, never with an overrun.

#include <cstddef>
#include <cstdint>

#include <vexo/result_codes.h>

using UTF16 = std::uint16_t;
using UTF32 = std::uint32_t;

enum ConversionResult { conversionOK = 0, sourceExhausted = 1, targetExhausted = 2, sourceIllegal = 3 };
// lenientConversion: unpaired surrogates pass from UTF-16 unchanged; towards UTF-16, surrogates and
// values above 0x10FFFF become U+FFFD.
enum ConversionFlags { strictConversion = 0, lenientConversion = 1 };

// Both advance *sourceStart and *targetStart over what was converted and stop at either end. A character cut
// by the source end gives sourceExhausted, a full target targetExhausted; the pointers then stand before it.
ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd, UTF32** targetStart,
                                     UTF32* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd, UTF16** targetStart,
                                     UTF16* targetEnd, ConversionFlags flags);

// Units of a terminated UTF-16 text, without the terminator; 0 for null.
std::size_t utf16len(const UTF16* text) noexcept;
// UTF-16 units a terminated wide text needs, without the terminator (two for characters above 0xFFFF).
std::size_t LengthUTF32toUTF16(const wchar_t* text) noexcept;

inline constexpr std::size_t kConversionError = static_cast<std::size_t>(-1);

// UTF-8 to wide text. Writes at most maximum characters including the terminator (always terminated when
// maximum > 0; the text is cut at a character when it does not fit) and returns the characters written
// without the terminator. A null target returns the characters the whole text needs. Invalid UTF-8 gives
// kConversionError.
std::size_t wutf8towcs(wchar_t* target, const char* utf8, std::size_t maximum);
// Wide text to UTF-8, at most maximum bytes including the terminator, never splitting a character; returns
// the bytes written without the terminator, or with a null target the bytes the whole text needs. A
// surrogate or a value above 0x10FFFF gives kConversionError.
std::size_t wcstoutf8(char* target, const wchar_t* wide, std::size_t maximum);

// Widens a text: "\\" becomes a backslash, a backslash and four hexadecimal digits that character (an escaped
// surrogate pair one character); any other backslash stays. *wide is allocated with new[] (free with
// delete[]). RES_OK, ERR_BAD_POINTER for null arguments, ERR_BAD_DATA for an unpaired escaped surrogate.
VEXO::RESULT ASCIIToUnicode(const char* text, wchar_t** wide);
// The reverse: a backslash becomes "\\", characters from 128 up "\\%04x" (above 0xFFFF as an escaped
// surrogate pair). *text is allocated with new[]. ERR_BAD_DATA for a surrogate or a value above 0x10FFFF.
VEXO::RESULT UnicodeToASCII(const wchar_t* wide, char** text);
