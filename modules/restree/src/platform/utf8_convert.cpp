// UTF-8 <-> wide text with strict decoding: overlong forms, surrogates and values above 0x10FFFF are invalid.

#include <vexo/platform/files.h>
#include <vexo/platform/textconv.h>

#include <cerrno>

#include "utf8_codec.h"

namespace VEXO::platform {

bool DecodeUtf8(const unsigned char*& text, char32_t& character) noexcept {
    const unsigned char lead = *text;
    if (lead < 0x80) {
        character = lead;
        ++text;
        return true;
    }
    int followers = 0;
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
        return false;
    }
    for (int i = 1; i <= followers; ++i) {
        const unsigned char next = text[i];  // a terminator stops here: it is not a follower byte
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    character = value;
    text += followers + 1;
    return true;
}

std::size_t EncodeUtf8(char32_t character, char* bytes) noexcept {
    if (character < 0x80) {
        bytes[0] = static_cast<char>(character);
        return 1;
    }
    if (character < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (character >> 6));
        bytes[1] = static_cast<char>(0x80 | (character & 0x3F));
        return 2;
    }
    if (character >= 0xD800 && character <= 0xDFFF) {
        return 0;
    }
    if (character < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (character >> 12));
        bytes[1] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (character & 0x3F));
        return 3;
    }
    if (character <= 0x10FFFF) {
        bytes[0] = static_cast<char>(0xF0 | (character >> 18));
        bytes[1] = static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (character & 0x3F));
        return 4;
    }
    return 0;
}

bool WideToUtf8(const wchar_t* wide, std::string& utf8) {
    utf8.clear();
    char bytes[4];
    for (; *wide != L'\0'; ++wide) {
        const std::size_t count = EncodeUtf8(static_cast<char32_t>(*wide), bytes);
        if (count == 0) {
            return false;
        }
        utf8.append(bytes, count);
    }
    return true;
}

bool WidePathToUtf8(const wchar_t* path, std::string& utf8) {
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (!WideToUtf8(path, utf8)) {
        errno = EILSEQ;
        return false;
    }
    if (utf8.size() > kMaxPathBytes) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

}  // namespace VEXO::platform

std::size_t wutf8towcs(wchar_t* target, const char* utf8, std::size_t maximum) {
    if (utf8 == nullptr) {
        return kConversionError;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    std::size_t written = 0;
    while (*text != 0) {
        if (target != nullptr && written + 1 >= maximum) {
            break;
        }
        char32_t character = 0;
        if (!VEXO::platform::DecodeUtf8(text, character)) {
            return kConversionError;
        }
        if (target != nullptr) {
            target[written] = static_cast<wchar_t>(character);
        }
        ++written;
    }
    if (target != nullptr && maximum > 0) {
        target[written] = L'\0';
    }
    return written;
}

std::size_t wcstoutf8(char* target, const wchar_t* wide, std::size_t maximum) {
    if (wide == nullptr) {
        return kConversionError;
    }
    std::size_t written = 0;
    char bytes[4];
    for (; *wide != L'\0'; ++wide) {
        const std::size_t count = VEXO::platform::EncodeUtf8(static_cast<char32_t>(*wide), bytes);
        if (count == 0) {
            return kConversionError;
        }
        if (target != nullptr) {
            if (written + count + 1 > maximum) {
                break;
            }
            for (std::size_t i = 0; i < count; ++i) {
                target[written + i] = bytes[i];
            }
        }
        written += count;
    }
    if (target != nullptr && maximum > 0) {
        target[written] = '\0';
    }
    return written;
}
