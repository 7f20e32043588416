// UTF-16 <-> UTF-32 conversions with the reference converters' contract (strict and lenient modes).

#include <vexo/platform/textconv.h>

namespace {

constexpr UTF32 kHighSurrogateFirst = 0xD800;
constexpr UTF32 kHighSurrogateLast = 0xDBFF;
constexpr UTF32 kLowSurrogateFirst = 0xDC00;
constexpr UTF32 kLowSurrogateLast = 0xDFFF;
constexpr UTF32 kReplacementCharacter = 0xFFFD;
constexpr UTF32 kLastCodePoint = 0x10FFFF;

bool IsHighSurrogate(UTF32 unit) {
    return unit >= kHighSurrogateFirst && unit <= kHighSurrogateLast;
}
bool IsLowSurrogate(UTF32 unit) {
    return unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast;
}
bool IsSurrogate(UTF32 unit) {
    return unit >= kHighSurrogateFirst && unit <= kLowSurrogateLast;
}

}  // namespace

ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd, UTF32** targetStart,
                                     UTF32* targetEnd, ConversionFlags flags) {
    if (sourceStart == nullptr || targetStart == nullptr || *sourceStart == nullptr ||
        *targetStart == nullptr) {
        return sourceIllegal;
    }
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* characterStart = source;
        UTF32 character = *source++;
        if (IsHighSurrogate(character)) {
            if (source >= sourceEnd) {
                source = characterStart;
                result = sourceExhausted;
                break;
            }
            if (IsLowSurrogate(*source)) {
                character =
                    ((character - kHighSurrogateFirst) << 10) + (*source - kLowSurrogateFirst) + 0x10000;
                ++source;
            } else if (flags == strictConversion) {
                source = characterStart;
                result = sourceIllegal;
                break;
            }
        } else if (flags == strictConversion && IsLowSurrogate(character)) {
            source = characterStart;
            result = sourceIllegal;
            break;
        }
        if (target >= targetEnd) {
            source = characterStart;
            result = targetExhausted;
            break;
        }
        *target++ = character;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd, UTF16** targetStart,
                                     UTF16* targetEnd, ConversionFlags flags) {
    if (sourceStart == nullptr || targetStart == nullptr || *sourceStart == nullptr ||
        *targetStart == nullptr) {
        return sourceIllegal;
    }
    ConversionResult result = conversionOK;
    const UTF32* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        const UTF32 character = *source;
        if (IsSurrogate(character) || character > kLastCodePoint) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<UTF16>(kReplacementCharacter);
        } else if (character <= 0xFFFF) {
            *target++ = static_cast<UTF16>(character);
        } else {
            if (targetEnd - target < 2) {
                result = targetExhausted;
                break;
            }
            const UTF32 offset = character - 0x10000;
            *target++ = static_cast<UTF16>((offset >> 10) + kHighSurrogateFirst);
            *target++ = static_cast<UTF16>((offset & 0x3FF) + kLowSurrogateFirst);
        }
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

std::size_t utf16len(const UTF16* text) noexcept {
    std::size_t length = 0;
    if (text != nullptr) {
        while (text[length] != 0) {
            ++length;
        }
    }
    return length;
}

std::size_t LengthUTF32toUTF16(const wchar_t* text) noexcept {
    std::size_t units = 0;
    if (text != nullptr) {
        for (; *text != L'\0'; ++text) {
            const auto character = static_cast<UTF32>(*text);
            units += (character > 0xFFFF && character <= kLastCodePoint) ? 2 : 1;
        }
    }
    return units;
}
