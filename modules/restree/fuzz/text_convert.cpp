// Converts arbitrary bytes with the portability layer's Unicode functions: as UTF-16 and UTF-32 units in both
// modes, into a target of full and of half size; as UTF-8 to wide text and back with full and cut bounds;
// as escaped text to wide text and back. Bounds must hold and what converts must convert back unchanged.

#include <vexo/platform/textconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxInput = 1 << 12;

template <typename T>
std::vector<T> Units(const std::uint8_t* data, std::size_t size) {
    std::vector<T> units(size / sizeof(T));
    if (!units.empty()) {  // an empty vector's data() may be null, which memcpy must not get
        std::memcpy(units.data(), data, units.size() * sizeof(T));
    }
    return units;
}

void Utf16(const std::vector<UTF16>& units, ConversionFlags flags, std::size_t room) {
    std::vector<UTF32> wide(room);
    const UTF16* source = units.data();
    UTF32* target = wide.data();
    const ConversionResult result =
        ConvertUTF16toUTF32(&source, units.data() + units.size(), &target, wide.data() + wide.size(), flags);
    if (source < units.data() || source > units.data() + units.size() || target < wide.data() ||
        target > wide.data() + wide.size()) {
        std::abort();
    }
    if (result != conversionOK || flags != strictConversion) {
        return;
    }
    std::vector<UTF16> back(units.size());
    const UTF32* wideSource = wide.data();
    UTF16* backTarget = back.data();
    if (ConvertUTF32toUTF16(&wideSource, target, &backTarget, back.data() + back.size(), strictConversion) !=
            conversionOK ||
        back != units) {
        std::abort();
    }
}

void Utf32(const std::vector<UTF32>& wide, ConversionFlags flags, std::size_t room) {
    std::vector<UTF16> units(room);
    const UTF32* source = wide.data();
    UTF16* target = units.data();
    ConvertUTF32toUTF16(&source, wide.data() + wide.size(), &target, units.data() + units.size(), flags);
    if (source < wide.data() || source > wide.data() + wide.size() || target < units.data() ||
        target > units.data() + units.size()) {
        std::abort();
    }
}

void Utf8(const std::string& text) {
    const std::size_t needed = wutf8towcs(nullptr, text.c_str(), 0);
    if (needed == kConversionError) {
        return;
    }
    std::vector<wchar_t> wide(needed + 1, L'x');
    if (wutf8towcs(wide.data(), text.c_str(), wide.size()) != needed || wide[needed] != L'\0') {
        std::abort();
    }
    const std::size_t bytes = wcstoutf8(nullptr, wide.data(), 0);
    if (bytes != std::strlen(text.c_str())) {
        std::abort();
    }
    std::vector<char> back(bytes + 1, 'x');
    if (wcstoutf8(back.data(), wide.data(), back.size()) != bytes ||
        std::strcmp(back.data(), text.c_str()) != 0) {
        std::abort();
    }
    // Cut bounds: always terminated, never more than the bound.
    const std::size_t cut = needed / 2 + 1;
    std::vector<wchar_t> shortWide(cut, L'x');
    if (wutf8towcs(shortWide.data(), text.c_str(), cut) >= cut || shortWide[cut - 1] == L'x') {
        std::abort();
    }
    const std::size_t cutBytes = bytes / 2 + 1;
    std::vector<char> shortBack(cutBytes, 'x');
    if (wcstoutf8(shortBack.data(), wide.data(), cutBytes) >= cutBytes ||
        std::memchr(shortBack.data(), '\0', cutBytes) == nullptr) {
        std::abort();
    }
}

void Escaped(const std::string& text) {
    wchar_t* wide = nullptr;
    if (ASCIIToUnicode(text.c_str(), &wide) != VEXO::RES_OK) {
        return;
    }
    char* escaped = nullptr;
    if (UnicodeToASCII(wide, &escaped) == VEXO::RES_OK) {
        wchar_t* again = nullptr;
        if (ASCIIToUnicode(escaped, &again) != VEXO::RES_OK || std::wcscmp(again, wide) != 0) {
            std::abort();
        }
        delete[] again;
    }
    delete[] escaped;
    delete[] wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const auto units = Units<UTF16>(data, size);
    const auto wide = Units<UTF32>(data, size);
    for (const ConversionFlags flags : {strictConversion, lenientConversion}) {
        Utf16(units, flags, units.size());
        Utf16(units, flags, units.size() / 2);
        Utf32(wide, flags, wide.size() * 2);
        Utf32(wide, flags, wide.size());
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    Utf8(text);
    Escaped(text);
    return 0;
}
