#include <morva/utf.h>

#include <cstdint>
#include <stdexcept>

namespace morva {

namespace {

static_assert(sizeof(wchar_t) == 4, "wide text is taken as UTF-32");

[[noreturn]] void throwInvalid(const char* what, std::size_t offset) {
    throw std::invalid_argument(std::string(what) + " at offset " + std::to_string(offset));
}

void appendUtf8(std::string& result, char32_t codePoint) {
    char bytes[4];
    result.append(bytes, encodeUtf8(codePoint, bytes));
}

// Decodes the whole text, handing each code point to append; throws at the first invalid sequence.
template <typename Append>
void decodeAll(std::string_view text, Append append) {
    for (std::size_t offset = 0; offset < text.size();) {
        const Utf8Character character = decodeUtf8(text.substr(offset));
        if (character.length == 0) {
            throwInvalid("Invalid UTF-8 sequence", offset);
        }
        append(character.codePoint);
        offset += character.length;
    }
}

}  // namespace

Utf8Character decodeUtf8(std::string_view text) noexcept {
    if (text.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t followers = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        followers = 1;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        followers = 2;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        followers = 3;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return {};
    }
    if (text.size() <= followers) {
        return {};
    }
    for (std::size_t i = 1; i <= followers; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < lowest || !isCodePoint(value)) {
        return {};
    }
    return {value, followers + 1};
}

std::size_t encodeUtf8(char32_t codePoint, char* bytes) noexcept {
    if (!isCodePoint(codePoint)) {
        return 0;
    }
    if (codePoint < 0x80) {
        bytes[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

std::size_t encodeUtf16(char32_t codePoint, char16_t* units) noexcept {
    if (!isCodePoint(codePoint)) {
        return 0;
    }
    if (codePoint <= 0xFFFF) {
        units[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    const char32_t offset = codePoint - 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

std::string wstringToUtf8(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<char32_t>(static_cast<std::uint32_t>(text[i]));
        if (!isCodePoint(value)) {
            throwInvalid("Invalid code point", i);
        }
        appendUtf8(result, value);
    }
    return result;
}

std::wstring utf8ToWstring(std::string_view text) {
    std::wstring result;
    result.reserve(text.size());
    decodeAll(text, [&](char32_t codePoint) { result.push_back(static_cast<wchar_t>(codePoint)); });
    return result;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    decodeAll(text, [&](char32_t codePoint) {
        char16_t units[2];
        result.append(units, encodeUtf16(codePoint, units));
    });
    return result;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        if (isHighSurrogate(codePoint)) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1])) {
                throwInvalid("Unpaired UTF-16 surrogate", i);
            }
            codePoint = combineSurrogates(codePoint, text[i + 1]);
            ++i;
        } else if (isLowSurrogate(codePoint)) {
            throwInvalid("Unpaired UTF-16 surrogate", i);
        }
        appendUtf8(result, codePoint);
    }
    return result;
}

}  // namespace morva
