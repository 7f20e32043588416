// Texts with backslash escapes (\\ and \xxxx) to wide texts and back.

#include <vexo/platform/textconv.h>

#include <morva/utf.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The value of "\xxxx" at text, or -1 when text does not start with such an escape.
long EscapedUnit(const char* text) {
    if (text[0] != '\\') {
        return -1;
    }
    long value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int digit = HexValue(text[i]);  // stops at the terminator, which is no digit
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

bool IsHighSurrogate(long unit) {
    return unit >= 0 && morva::isHighSurrogate(static_cast<char32_t>(unit));
}
bool IsLowSurrogate(long unit) {
    return unit >= 0 && morva::isLowSurrogate(static_cast<char32_t>(unit));
}

template <typename Char>
Char* CopyToNewArray(const std::basic_string<Char>& text) {
    auto* copy = new Char[text.size() + 1];
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(Char));
    return copy;
}

VEXO::RESULT Unescape(const char* text, std::wstring& wide) {
    while (*text != '\0') {
        if (text[0] == '\\' && text[1] == '\\') {
            wide.push_back(L'\\');
            text += 2;
            continue;
        }
        const long unit = EscapedUnit(text);
        if (unit < 0) {
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text++)));
            continue;
        }
        text += 5;
        if (unit == 0 || IsLowSurrogate(unit)) {
            return VEXO::ERR_BAD_DATA;
        }
        if (!IsHighSurrogate(unit)) {
            wide.push_back(static_cast<wchar_t>(unit));
            continue;
        }
        const long low = EscapedUnit(text);
        if (!IsLowSurrogate(low)) {
            return VEXO::ERR_BAD_DATA;
        }
        text += 5;
        wide.push_back(static_cast<wchar_t>(
            morva::combineSurrogates(static_cast<char32_t>(unit), static_cast<char32_t>(low))));
    }
    return VEXO::RES_OK;
}

void AppendEscape(std::string& text, unsigned unit) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\%04x", unit);
    text += escape;
}

VEXO::RESULT Escape(const wchar_t* wide, std::string& text) {
    for (; *wide != L'\0'; ++wide) {
        const auto character = static_cast<char32_t>(*wide);
        if (character == U'\\') {
            text += "\\\\";
        } else if (character < 128) {
            text.push_back(static_cast<char>(character));
        } else {
            char16_t units[2];
            const std::size_t count = morva::encodeUtf16(character, units);
            if (count == 0) {
                return VEXO::ERR_BAD_DATA;
            }
            for (std::size_t i = 0; i < count; ++i) {
                AppendEscape(text, units[i]);
            }
        }
    }
    return VEXO::RES_OK;
}

}  // namespace

VEXO::RESULT ASCIIToUnicode(const char* text, wchar_t** wide) {
    if (text == nullptr || wide == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    try {
        std::wstring converted;
        const VEXO::RESULT result = Unescape(text, converted);
        if (result == VEXO::RES_OK) {
            *wide = CopyToNewArray(converted);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return VEXO::ERR_OUT_OF_MEMORY;
    }
}

VEXO::RESULT UnicodeToASCII(const wchar_t* wide, char** text) {
    if (wide == nullptr || text == nullptr) {
        return VEXO::ERR_BAD_POINTER;
    }
    try {
        std::string converted;
        const VEXO::RESULT result = Escape(wide, converted);
        if (result == VEXO::RES_OK) {
            *text = CopyToNewArray(converted);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return VEXO::ERR_OUT_OF_MEMORY;
    }
}
