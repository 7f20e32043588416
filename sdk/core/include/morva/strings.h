#pragma once
// Small text helpers. Case handling is ASCII-only on purpose: bytes of UTF-8 sequences are never changed,
// whatever locale the host application has set.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

// True when the text begins with the prefix (byte for byte); an empty prefix begins every text.
bool startsWith(std::string_view text, std::string_view prefix) noexcept;
// True when the part occurs in the text; an empty part occurs in every text.
bool contains(std::string_view text, std::string_view part) noexcept;

// The text with A-Z turned into a-z; every other byte unchanged.
std::string toLower(std::string text);
// Equal when the texts differ at most in the case of A-Z.
bool equalCaseInsensitive(const std::string& a, const std::string& b) noexcept;

// The text without space, tab, line feed, carriage return, vertical tab, form feed and no-break spaces:
// a lone 0xA0 byte (Latin-1) and the UTF-8 sequence C2 A0. A 0xA0 byte that continues any other valid
// UTF-8 sequence (as in "à", C3 A0) is part of that character and stays.
std::string removeAllWhitespaces(std::string text);

// The decimal number at the start of the text (leading white space and a sign allowed, anything after the
// digits ignored); 0 when no number can be read or it does not fit a long long.
long long to_longlong(const std::string& text) noexcept;

// The pieces between the separators, in order, empty pieces included: n separators give n + 1 pieces. A
// text without the separator, or an empty separator, gives the whole text as the single piece.
std::vector<std::string> splitString(std::string_view text, std::string_view separator);

// After lower-casing: "true", "on", "yes" are true and "false", "off", "no" false; any other text is read
// as a decimal integer from its start (leading white space allowed, trailing text ignored), non-zero
// meaning true. Empty when there is no such integer or it does not fit 32 bits. Never throws.
std::optional<bool> parseBool(const std::string& text) noexcept;

// The text with one "/" appended when it does not already end with one.
std::string enforceEndingSlash(std::string text);

}  // namespace morva
