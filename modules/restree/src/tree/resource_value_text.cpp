// Text forms of values: display text, type letters and words, limit texts, and values made from text.

#include <vexo/resource_value.h>

#include <vexo/platform/strutil.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <type_traits>
#include <variant>

namespace VEXO {
namespace {

// Sized to the whole text: "%.3lf" of a large double runs to hundreds of digits.
std::string FormatDouble(const char* format, double value) {
    const int needed = std::snprintf(nullptr, 0, format, value);
    if (needed <= 0) {
        return std::string();
    }
    std::string text(static_cast<std::size_t>(needed), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

std::string BinaryText(std::uint32_t value) {
    std::string text;
    for (int bit = 31; bit >= 0; --bit) {
        text += ((value >> bit) & 1U) != 0 ? '1' : '0';
        if (bit % 8 == 0 && bit > 0) {
            text += ' ';
        }
    }
    return text;
}

std::string TimeText(std::int32_t seconds) {
    const std::time_t when = seconds;
    std::tm fields{};
    if (localtime_r(&when, &fields) == nullptr) {
        return std::to_string(seconds);
    }
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return buffer;
}

std::string IntegerText(std::int32_t value, CResourceValue::VALUE_HINT_T hint, bool withHint) {
    if (withHint) {
        switch (hint) {
            case CResourceValue::HINT_HEX: {
                char buffer[24];
                std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
                return buffer;
            }
            case CResourceValue::HINT_BINARY:
                return BinaryText(static_cast<std::uint32_t>(value));
            case CResourceValue::HINT_TIME:
                return TimeText(value);
            default:
                break;
        }
    }
    return std::to_string(value);
}

std::string DoubleText(double value, CResourceValue::VALUE_HINT_T hint, bool withHint) {
    if (withHint && hint == CResourceValue::HINT_KELVIN) {
        return FormatDouble("%.3lfC", value - 273.15);
    }
    return FormatDouble("%.8g", value);
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// Reads a whole integer token: "0x" hexadecimal (up to 32 bits, taken as the int32 bit pattern) or decimal.
bool ParseInteger(const char* text, int& value) {
    while (IsBlank(*text)) {
        ++text;
    }
    if (*text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) {
        if (text[2] == '\0' || text[2] == '-' || text[2] == '+' || IsBlank(text[2])) {
            return false;
        }
        const unsigned long long number = std::strtoull(text + 2, &end, 16);
        if (errno != 0 || number > 0xFFFFFFFFULL) {
            return false;
        }
        value = static_cast<int>(static_cast<std::uint32_t>(number));
    } else {
        const long long number = std::strtoll(text, &end, 10);
        if (errno != 0 || end == text || number < INT_MIN || number > INT_MAX) {
            return false;
        }
        value = static_cast<int>(number);
    }
    while (IsBlank(*end)) {
        ++end;
    }
    return *end == '\0';
}

bool ParseDouble(const char* text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // Underflow still gives the nearest double; only an overflow has no number to give.
    if (end == text || (errno == ERANGE && std::isinf(value))) {
        return false;
    }
    while (IsBlank(*end)) {
        ++end;
    }
    return *end == '\0';
}

// A list of byte items, each optional blanks, "0x" and hexadecimal digits; the low 8 bits of each.
bool ParseByteList(const char* text, std::string& bytes) {
    const char* p = text;
    for (;;) {
        while (IsBlank(*p)) {
            ++p;
        }
        if (*p == '\0') {
            return true;
        }
        if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) {
            return false;
        }
        p += 2;
        unsigned long item = 0;
        int digits = 0;
        for (;; ++p, ++digits) {
            const char ch = *p;
            unsigned digit = 0;
            if (ch >= '0' && ch <= '9') {
                digit = static_cast<unsigned>(ch - '0');
            } else if (ch >= 'a' && ch <= 'f') {
                digit = static_cast<unsigned>(ch - 'a' + 10);
            } else if (ch >= 'A' && ch <= 'F') {
                digit = static_cast<unsigned>(ch - 'A' + 10);
            } else {
                break;
            }
            item = ((item << 4) | digit) & 0xFFFFFFFFUL;
        }
        if (digits == 0 || (*p != '\0' && !IsBlank(*p))) {
            return false;
        }
        bytes.push_back(static_cast<char>(item & 0xFFU));
    }
}

// "{a|b|c}", wide entries in UTF-8.
template <typename Char>
std::string AllowedListText(const CAllowedTexts<Char>& allowed) {
    std::string list = "{";
    bool first = true;
    for (const auto& entry : allowed.Entries()) {
        list += first ? "" : "|";
        first = false;
        if constexpr (std::is_same_v<Char, char>) {
            list += entry;
        } else {
            list += CText(entry.c_str()).AsChar();
        }
    }
    return list + "}";
}

}  // namespace

RESULT CResourceValue::GetAsAscii(CText& text, bool withHint) const {
    std::string result;
    switch (Type()) {
        case RES_VAL_BOOL: {
            const bool value = std::get<bool>(mContent);
            result = (withHint && mHint == HINT_ON_OFF) ? (value ? "on" : "off") : (value ? "true" : "false");
            break;
        }
        case RES_VAL_INT32:
            result = IntegerText(std::get<std::int32_t>(mContent), mHint, withHint);
            break;
        case RES_VAL_DOUBLE:
            result = DoubleText(std::get<double>(mContent), mHint, withHint);
            break;
        case RES_VAL_ASCII:
            result = std::get<std::string>(mContent);
            break;
        case RES_VAL_UNICODE:
            result = CText(std::get<std::wstring>(mContent).c_str()).AsChar();
            break;
        case RES_VAL_TRANSPARENT:
            std::get<CByteBlock>(mContent).ForEachFragment([&result](const char* bytes, unsigned size) {
                for (unsigned i = 0; i < size; ++i) {
                    char item[16];
                    std::snprintf(item, sizeof item, "%s0x%02x", result.empty() ? "" : " ",
                                  static_cast<unsigned char>(bytes[i]));
                    result += item;
                }
            });
            break;
        default:
            break;
    }
    text = CText(std::string_view(result));
    return RES_OK;
}

CText CResourceValue::GetAsAscii(bool withHint) const {
    CText text;
    GetAsAscii(text, withHint);
    return text;
}

CText CResourceValue::GetAsUnicode(bool withHint) const {
    if (const auto* wide = std::get_if<std::wstring>(&mContent)) {
        return CText(wide->c_str());
    }
    const CText narrow = GetAsAscii(withHint);
    return CText(narrow.AsWChar());
}

RESULT CResourceValue::TypeAsAscii(int conversion, CText& text) const {
    const char* letter = "?";
    const char* word = nullptr;
    switch (Type()) {
        case RES_VAL_BOOL:
            letter = "b";
            word = "bool";
            break;
        case RES_VAL_INT32:
            letter = "i";
            word = "int32";
            break;
        case RES_VAL_DOUBLE:
            letter = "d";
            word = "double";
            break;
        case RES_VAL_ASCII:
            letter = "a";
            word = "text";
            break;
        case RES_VAL_UNICODE:
            letter = "u";
            word = "unicode";
            break;
        case RES_VAL_TRANSPARENT:
            letter = "t";
            word = "transp";
            break;
        default:
            break;
    }
    if (conversion == 0) {
        text = letter;
        return RES_OK;
    }
    if (conversion == 1 && word != nullptr) {
        text = word;
        return RES_OK;
    }
    text = "?";
    return ERR_UNSUPPORTED_TYPE;
}

RESULT CResourceValue::GetLimitsAsAscii(CText& text, bool withHint) const {
    std::string result;
    const auto add = [&result](const std::string& part) {
        result += result.empty() ? "" : "; ";
        result += part;
    };
    if (const auto& range = mLimits.IntRange()) {
        add("[" + IntegerText(range->minimum, mHint, withHint) + ", " +
            IntegerText(range->maximum, mHint, withHint) + "]");
    }
    if (const auto& range = mLimits.DoubleRange()) {
        add("[" + DoubleText(range->minimum, mHint, withHint) + ", " +
            DoubleText(range->maximum, mHint, withHint) + "]");
    }
    if (mLimits.MaxLength() > 0) {
        add("max. length " + std::to_string(mLimits.MaxLength()));
    }
    if (!mLimits.AllowedAscii().Empty()) {
        add(AllowedListText(mLimits.AllowedAscii()));
    }
    if (!mLimits.AllowedWide().Empty()) {
        add(AllowedListText(mLimits.AllowedWide()));
    }
    if (result.empty()) {
        return ERR_NOT_FOUND;
    }
    text = CText(std::string_view(result));
    return RES_OK;
}

std::pair<RESULT, CResourceValue> CharArrayToResourceValue(const char* text,
                                                           CResourceValue::VALUE_TYPE_T type) {
    if (text == nullptr) {
        return {ERR_BAD_POINTER, CResourceValue(type)};
    }
    switch (type) {
        case CResourceValue::RES_VAL_BOOL:
            return {RES_OK, CResourceValue(strcmp_ncase(text, "true") == 0 ||
                                           strcmp_ncase(text, "yes") == 0 || strcmp_ncase(text, "on") == 0)};
        case CResourceValue::RES_VAL_INT32: {
            int number = 0;
            return ParseInteger(text, number) ? std::pair{RES_OK, CResourceValue(number)}
                                              : std::pair{ERR_BAD_DATA, CResourceValue(type)};
        }
        case CResourceValue::RES_VAL_DOUBLE: {
            double number = 0.0;
            return ParseDouble(text, number) ? std::pair{RES_OK, CResourceValue(number)}
                                             : std::pair{ERR_BAD_DATA, CResourceValue(type)};
        }
        case CResourceValue::RES_VAL_ASCII:
            return {RES_OK, CResourceValue(text)};
        case CResourceValue::RES_VAL_UNICODE:
            return {RES_OK, CResourceValue(CText(text).AsWChar())};
        case CResourceValue::RES_VAL_TRANSPARENT: {
            std::string bytes;
            if (!ParseByteList(text, bytes)) {
                return {ERR_BAD_DATA, CResourceValue(type)};
            }
            return {RES_OK, CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()),
                                           CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)};
        }
        default:
            return {ERR_BAD_DATA, CResourceValue(type)};
    }
}

}  // namespace VEXO
