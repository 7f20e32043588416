#include <morva/utf.h>

#include <utf8.h>

#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace morva {

namespace {

static_assert(sizeof(wchar_t) == 4, "wide text is taken as UTF-32");

[[noreturn]] void throwInvalid(const char* what, std::size_t offset) {
    throw std::invalid_argument(std::string(what) + " at offset " + std::to_string(offset));
}

void requireValidUtf8(std::string_view text) {
    const std::size_t invalid = utf8::find_invalid(text);
    if (invalid != std::string_view::npos) {
        throwInvalid("Invalid UTF-8 sequence", invalid);
    }
}

bool isCodePoint(std::uint32_t value) noexcept {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

bool isHighSurrogate(char16_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string wstringToUtf8(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<std::uint32_t>(text[i]);
        if (!isCodePoint(value)) {
            throwInvalid("Invalid code point", i);
        }
        utf8::unchecked::append(value, std::back_inserter(result));
    }
    return result;
}

std::wstring utf8ToWstring(std::string_view text) {
    requireValidUtf8(text);
    std::wstring result;
    result.reserve(text.size());
    utf8::unchecked::utf8to32(text.begin(), text.end(), std::back_inserter(result));
    return result;
}

std::u16string utf8ToUtf16(std::string_view text) {
    requireValidUtf8(text);
    std::u16string result;
    result.reserve(text.size());
    utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(result));
    return result;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t codePoint = text[i];
        if (isHighSurrogate(text[i])) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1])) {
                throwInvalid("Unpaired UTF-16 surrogate", i);
            }
            codePoint =
                0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (isLowSurrogate(text[i])) {
            throwInvalid("Unpaired UTF-16 surrogate", i);
        }
        utf8::unchecked::append(codePoint, std::back_inserter(result));
    }
    return result;
}

}  // namespace morva
