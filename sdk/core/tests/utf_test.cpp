#include <morva/utf.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morva {
namespace {

// "Aà€😀": one, two, three and four UTF-8 bytes.
const std::string utf8Text = "A\xC3\xA0\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(Utf, RoundTripsThroughWideAndUtf16) {
    const std::wstring wide = utf8ToWstring(utf8Text);
    EXPECT_EQ(wide, (std::wstring{L'A', wchar_t(0xE0), wchar_t(0x20AC), wchar_t(0x1F600)}));
    EXPECT_EQ(wstringToUtf8(wide), utf8Text);

    const std::u16string utf16 = utf8ToUtf16(utf8Text);
    EXPECT_EQ(utf16,
              (std::u16string{u'A', char16_t(0xE0), char16_t(0x20AC), char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_EQ(utf16ToUtf8(utf16), utf8Text);

    EXPECT_EQ(utf8ToWstring(""), L"");
    EXPECT_EQ(utf16ToUtf8(u""), "");
}

std::string invalidArgumentText(void (*convert)()) {
    try {
        convert();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no exception";
}

TEST(Utf, InvalidInputIsRefusedWithItsOffset) {
    EXPECT_EQ(invalidArgumentText([] { utf8ToWstring("ab\xC3"); }), "Invalid UTF-8 sequence at offset 2");
    EXPECT_EQ(invalidArgumentText([] { utf8ToWstring("a\xA0z"); }), "Invalid UTF-8 sequence at offset 1");
    EXPECT_EQ(invalidArgumentText([] { utf8ToUtf16("\xC0\x80"); }), "Invalid UTF-8 sequence at offset 0");
    EXPECT_EQ(invalidArgumentText([] { utf8ToUtf16("x\xED\xA0\x80"); }),
              "Invalid UTF-8 sequence at offset 1");
    EXPECT_EQ(invalidArgumentText([] { utf8ToUtf16("\xF4\x90\x80\x80"); }),
              "Invalid UTF-8 sequence at offset 0");
    EXPECT_EQ(invalidArgumentText([] { utf8ToWstring("ab\xF8\x88\x80\x80\x80"); }),
              "Invalid UTF-8 sequence at offset 2");
    EXPECT_EQ(invalidArgumentText([] { utf8ToUtf16("\xFC\x84\x80\x80\x80\x80"); }),
              "Invalid UTF-8 sequence at offset 0");

    EXPECT_EQ(invalidArgumentText([] {
                  utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D)});
              }),
              "Unpaired UTF-16 surrogate at offset 1");
    EXPECT_EQ(invalidArgumentText([] {
                  utf16ToUtf8(std::u16string{char16_t(0xDE00), u'a'});
              }),
              "Unpaired UTF-16 surrogate at offset 0");
    EXPECT_EQ(invalidArgumentText([] {
                  utf16ToUtf8(std::u16string{char16_t(0xD83D), u'a'});
              }),
              "Unpaired UTF-16 surrogate at offset 0");
    EXPECT_EQ(invalidArgumentText([] {
                  utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00), char16_t(0xDE00)});
              }),
              "Unpaired UTF-16 surrogate at offset 3");

    EXPECT_EQ(invalidArgumentText([] {
                  wstringToUtf8(std::wstring{L'a', wchar_t(0x110000)});
              }),
              "Invalid code point at offset 1");
    EXPECT_EQ(invalidArgumentText([] { wstringToUtf8(std::wstring{wchar_t(0xD800)}); }),
              "Invalid code point at offset 0");
    EXPECT_EQ(invalidArgumentText([] { wstringToUtf8(std::wstring{wchar_t(-1)}); }),
              "Invalid code point at offset 0");
}

TEST(Utf, DecodesTheFirstCharacterOnly) {
    struct Case {
        std::string_view text;
        char32_t codePoint;
        std::size_t length;
    };
    const Case cases[] = {
        {"A\xFF", U'A', 1},
        {"\xC3\xA9\xF0", 0xE9, 2},  // a cut sequence after the first character does not matter
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF4\x8F\xBF\xBFz", 0x10FFFF, 4},
        {"", 0, 0},
        {"\xA9", 0, 0},                      // stray follower
        {"\xE2\x82", 0, 0},                  // cut
        {"\xC0\x80", 0, 0},                  // overlong
        {"\xE0\x9F\xBF", 0, 0},              // overlong
        {"\xED\xA0\x80", 0, 0},              // surrogate
        {"\xF4\x90\x80\x80", 0, 0},          // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},      // 5-byte form
        {"\xFC\x84\x80\x80\x80\x80", 0, 0},  // 6-byte form
    };
    for (const auto& c : cases) {
        const Utf8Character character = decodeUtf8(c.text);
        EXPECT_EQ(character.length, c.length) << c.text;
        EXPECT_EQ(character.codePoint, c.codePoint) << c.text;
    }
}

TEST(Utf, EncodesCodePointsOnly) {
    struct Case {
        char32_t codePoint;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {U'A', "A", u"A"},
        {0x7FF, "\xDF\xBF", {char16_t(0x7FF)}},
        {0xFFFF, "\xEF\xBF\xBF", {char16_t(0xFFFF)}},
        {0x10000, "\xF0\x90\x80\x80", {char16_t(0xD800), char16_t(0xDC00)}},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", {char16_t(0xDBFF), char16_t(0xDFFF)}},
        {0xD800, "", u""},
        {0xDFFF, "", u""},
        {0x110000, "", u""},
        {0xFFFFFFFF, "", u""},
    };
    for (const auto& c : cases) {
        char bytes[4];
        EXPECT_EQ(std::string(bytes, encodeUtf8(c.codePoint, bytes)), c.utf8)
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
        char16_t units[2];
        EXPECT_EQ(std::u16string(units, encodeUtf16(c.codePoint, units)), c.utf16)
            << std::hex << static_cast<std::uint32_t>(c.codePoint);
        if (c.utf16.size() == 2) {
            EXPECT_EQ(combineSurrogates(c.utf16[0], c.utf16[1]), c.codePoint);
        }
    }
}

}  // namespace
}  // namespace morva
