// UTF-8 <-> wide text over the core's strict coding.

#include <vexo/platform/files.h>
#include <vexo/platform/textconv.h>

#include <morva/utf.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "utf8_codec.h"

namespace VEXO::platform {

bool WideToUtf8(const wchar_t* wide, std::string& utf8) {
    utf8.clear();
    char bytes[4];
    for (; *wide != L'\0'; ++wide) {
        const std::size_t count = morva::encodeUtf8(static_cast<char32_t>(*wide), bytes);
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
    std::string_view text(utf8, std::strlen(utf8));
    std::size_t written = 0;
    while (!text.empty()) {
        if (target != nullptr && written + 1 >= maximum) {
            break;
        }
        const morva::Utf8Character character = morva::decodeUtf8(text);
        if (character.length == 0) {
            return kConversionError;
        }
        if (target != nullptr) {
            target[written] = static_cast<wchar_t>(character.codePoint);
        }
        text.remove_prefix(character.length);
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
        const std::size_t count = morva::encodeUtf8(static_cast<char32_t>(*wide), bytes);
        if (count == 0) {
            return kConversionError;
        }
        if (target != nullptr) {
            if (written + count + 1 > maximum) {
                break;
            }
            std::memcpy(target + written, bytes, count);
        }
        written += count;
    }
    if (target != nullptr && maximum > 0) {
        target[written] = '\0';
    }
    return written;
}
