// UTF-16 <-> UTF-32 conversions with the reference converters' contract (strict and lenient modes).

#include <vexo/platform/textconv.h>

#include <morva/utf.h>

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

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
        if (morva::isHighSurrogate(character)) {
            if (source >= sourceEnd) {
                source = characterStart;
                result = sourceExhausted;
                break;
            }
            if (morva::isLowSurrogate(*source)) {
                character = morva::combineSurrogates(character, *source);
                ++source;
            } else if (flags == strictConversion) {
                source = characterStart;
                result = sourceIllegal;
                break;
            }
        } else if (flags == strictConversion && morva::isLowSurrogate(character)) {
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
        char16_t units[2];
        std::size_t count = morva::encodeUtf16(*source, units);
        if (count == 0) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            units[0] = kReplacementCharacter;
            count = 1;
        }
        if (static_cast<std::size_t>(targetEnd - target) < count) {
            result = targetExhausted;
            break;
        }
        for (std::size_t i = 0; i < count; ++i) {
            *target++ = units[i];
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
            units += (character > 0xFFFF && morva::isCodePoint(character)) ? 2 : 1;
        }
    }
    return units;
}
