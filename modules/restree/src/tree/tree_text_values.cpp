// Writing values in the tree text form: escapes, numbers and value records.

#include "tree_text_format.h"

#include <morva/utf.h>

#include <charconv>
#include <cstdio>
#include <memory>

namespace VEXO::treetext {
namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

bool ReadHex(std::string_view text, std::size_t at, std::size_t digits, unsigned& value) {
    if (at + digits > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = HexDigit(text[at + i]);
        if (digit < 0) {
            return false;
        }
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return true;
}

void AppendEscapedUnit(std::string& out, unsigned unit) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\%04x", unit);
    out += buffer;
}

}  // namespace

std::string EscapeAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte >= 0x7F) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
                    out += buffer;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string UnescapeAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch != '\\' || i + 1 >= text.size()) {
            out += ch;
            continue;
        }
        const char next = text[i + 1];
        unsigned byte = 0;
        switch (next) {
            case '\\':
            case '"':
                out += next;
                ++i;
                break;
            case 'n':
                out += '\n';
                ++i;
                break;
            case 'r':
                out += '\r';
                ++i;
                break;
            case 't':
                out += '\t';
                ++i;
                break;
            case 'x':
                if (ReadHex(text, i + 2, 2, byte)) {
                    out += static_cast<char>(byte);
                    i += 3;
                } else {
                    out += ch;
                }
                break;
            default:
                out += ch;  // not an escape: the backslash stands for itself
        }
    }
    return out;
}

bool EscapeUnicode(std::wstring_view text, std::string& escaped) {
    escaped.clear();
    for (const wchar_t wide : text) {
        const auto code = static_cast<std::uint32_t>(wide);
        if (code == '\\') {
            escaped += "\\\\";
        } else if (code >= 0x20 && code < 0x7F && code != '"') {
            escaped += static_cast<char>(code);
        } else if (code <= 0xFFFF) {
            AppendEscapedUnit(escaped, code);
        } else {
            char16_t pair[2];
            if (morva::encodeUtf16(code, pair) != 2) {
                return false;
            }
            AppendEscapedUnit(escaped, pair[0]);
            AppendEscapedUnit(escaped, pair[1]);
        }
    }
    return true;
}

std::wstring UnescapeUnicode(std::string_view text) {
    std::wstring out;
    std::string raw;  // bytes between escapes, read as UTF-8
    const auto flushRaw = [&out, &raw] {
        if (!raw.empty()) {
            out += CText(std::string_view(raw)).AsWChar();
            raw.clear();
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned unit = 0;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            raw += '\\';
            ++i;
        } else if (text[i] == '\\' && ReadHex(text, i + 1, 4, unit)) {
            flushRaw();
            i += 4;
            unsigned low = 0;
            if (morva::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1] == '\\' &&
                ReadHex(text, i + 2, 4, low) && morva::isLowSurrogate(low)) {
                unit = morva::combineSurrogates(unit, low);
                i += 5;
            }
            out += static_cast<wchar_t>(unit);
        } else {
            raw += text[i];
        }
    }
    flushRaw();
    return out;
}

std::string FormatDouble(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool IsWritableName(std::string_view name) {
    if (name.empty() || name.front() == '#' || name.size() > kMaxNameBytes) {
        return false;
    }
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte == 0x7F || ch == '.') {
            return false;
        }
    }
    return true;
}

RESULT AppendValueRecord(std::string& out, const std::string& path, const CResourceValue& value) {
    std::string line = path;
    switch (value.Type()) {
        case CResourceValue::RES_VAL_BOOL:
            line += value.GetBool() ? " bool true" : " bool false";
            break;
        case CResourceValue::RES_VAL_INT32:
            line += " int32 " + std::to_string(value.GetInt());
            break;
        case CResourceValue::RES_VAL_DOUBLE:
            line += " double " + FormatDouble(value.GetDouble());
            break;
        case CResourceValue::RES_VAL_ASCII:
            line += " text \"" + EscapeAscii(value.GetAscii()) + "\"";
            break;
        case CResourceValue::RES_VAL_UNICODE: {
            std::string escaped;
            if (!EscapeUnicode(value.GetUnicode(), escaped)) {
                return ERR_BAD_DATA;
            }
            line += " unicode \"" + escaped + "\"";
            break;
        }
        case CResourceValue::RES_VAL_TRANSPARENT: {
            char* bytes = nullptr;
            unsigned size = 0;
            unsigned revision = 0;
            const RESULT result = value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_OWN);
            if (result != RES_OK) {
                return result;
            }
            const std::unique_ptr<char[]> owned(bytes);
            if (size > kMaxTransparentBytes) {
                return ERR_OUT_OF_RANGE;
            }
            line += " transp " + std::to_string(size);
            if (revision != 0) {
                line += " " + std::to_string(revision);
            }
            out += line;
            out += kLineEnd;
            for (unsigned start = 0; start < size; start += kBytesPerTrLine) {
                out += "# TR ";
                for (unsigned i = start; i < size && i < start + kBytesPerTrLine; ++i) {
                    const auto byte = static_cast<unsigned char>(bytes[i]);
                    out += "0123456789abcdef"[byte >> 4];
                    out += "0123456789abcdef"[byte & 0xFU];
                }
                out += kLineEnd;
            }
            return RES_OK;
        }
        default:
            return ERR_UNSUPPORTED_TYPE;
    }
    if (line.size() > kMaxLineBytes) {
        return ERR_OUT_OF_RANGE;
    }
    out += line;
    out += kLineEnd;
    return RES_OK;
}

}  // namespace VEXO::treetext
