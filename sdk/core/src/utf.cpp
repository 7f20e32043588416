#include <morva/utf.h>

#include <utf8.h>

#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace morva {

namespace {

static_assert(sizeof(wchar_t) == 4, "wide text is taken as UTF-32");

// The longest UTF-8 form of a code point.
constexpr std::size_t maxUtf8Bytes = 4;

[[noreturn]] void throwInvalid(const char* what, std::size_t offset) {
    throw std::invalid_argument(std::string(what) + " at offset " + std::to_string(offset));
}

void requireValidUtf8(std::string_view text) {
    const std::size_t invalid = utf8::find_invalid(text);
    if (invalid != std::string_view::npos) {
        throwInvalid("Invalid UTF-8 sequence", invalid);
    }
}

// utfcpp refuses an unpaired surrogate without saying where it stands.
std::size_t unpairedSurrogateOffset(std::u16string_view text) noexcept {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            return i;
        }
    }
    return text.size();
}

}  // namespace

char32_t combineSurrogates(char32_t high, char32_t low) noexcept {
    // utfcpp decodes UTF-16 only on the way to UTF-8.
    const char16_t pair[] = {static_cast<char16_t>(high), static_cast<char16_t>(low)};
    char bytes[maxUtf8Bytes];
    utf8::unchecked::utf16to8(std::begin(pair), std::end(pair), bytes);
    const char* first = bytes;
    return utf8::unchecked::next(first);
}

Utf8Character decodeUtf8(std::string_view text) noexcept {
    // Validating one character's worth of bytes keeps a walk over a long text linear; invalid bytes after
    // the first character do not matter here.
    const std::string_view head = text.substr(0, maxUtf8Bytes);
    if (head.empty() || utf8::find_invalid(head) == 0) {
        return {};
    }
    auto next = head.begin();
    const char32_t codePoint = utf8::unchecked::next(next);
    return {codePoint, static_cast<std::size_t>(next - head.begin())};
}

std::size_t encodeUtf8(char32_t codePoint, char* bytes) noexcept {
    if (!isCodePoint(codePoint)) {
        return 0;
    }
    return static_cast<std::size_t>(utf8::unchecked::append(codePoint, bytes) - bytes);
}

std::size_t encodeUtf16(char32_t codePoint, char16_t* units) noexcept {
    if (!isCodePoint(codePoint)) {
        return 0;
    }
    // utfcpp encodes UTF-16 only from UTF-8.
    char bytes[maxUtf8Bytes];
    char* end = utf8::unchecked::append(codePoint, bytes);
    return static_cast<std::size_t>(utf8::unchecked::utf8to16(bytes, end, units) - units);
}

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
    try {
        utf8::utf16to8(text.begin(), text.end(), std::back_inserter(result));
    } catch (const utf8::invalid_utf16&) {
        throwInvalid("Unpaired UTF-16 surrogate", unpairedSurrogateOffset(text));
    }
    return result;
}

}  // namespace morva
