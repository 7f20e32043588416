// Reads arbitrary bytes with the text parsers: UTF-8 to wide and UTF-16 text and back, and the bytes taken as
// UTF-16 and UTF-32 units; version strings, decimal numbers and bool words. What converts must convert back
// to the same text; what is refused is refused with std::invalid_argument and nothing else. A parsed version
// must print as a text that parses to the same version.

#include <morva/strings.h>
#include <morva/utf.h>
#include <morva/version.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t kMaxInput = 1 << 12;

void Utf8(const std::string& text) {
    std::wstring wide;
    try {
        wide = morva::utf8ToWstring(text);
    } catch (const std::invalid_argument&) {
        try {
            (void)morva::utf8ToUtf16(text);
        } catch (const std::invalid_argument&) {
            return;
        }
        std::abort();  // the two readers of UTF-8 disagree
    }
    if (morva::wstringToUtf8(wide) != text || morva::utf16ToUtf8(morva::utf8ToUtf16(text)) != text) {
        std::abort();
    }
}

void Utf16(const std::string& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    try {
        const std::string text = morva::utf16ToUtf8(units);
        if (morva::utf8ToUtf16(text) != units) {
            std::abort();
        }
    } catch (const std::invalid_argument&) {
    }
}

void Utf32(const std::string& bytes) {
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    try {
        const std::string text = morva::wstringToUtf8(wide);
        if (morva::utf8ToWstring(text) != wide) {
            std::abort();
        }
    } catch (const std::invalid_argument&) {
    }
}

void Numbers(const std::string& text) {
    if (const auto version = morva::parseVersionString(text)) {
        if (morva::parseVersionString(morva::toString(*version)) != version) {
            std::abort();
        }
    }
    (void)morva::to_longlong(text);
    (void)morva::parseBool(text);
    (void)morva::removeAllWhitespaces(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    Utf8(text);
    Utf16(text);
    Utf32(text);
    Numbers(text);
    return 0;
}
