#include <morva/utf.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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
                  wstringToUtf8(std::wstring{L'a', wchar_t(0x110000)});
              }),
              "Invalid code point at offset 1");
    EXPECT_EQ(invalidArgumentText([] { wstringToUtf8(std::wstring{wchar_t(0xD800)}); }),
              "Invalid code point at offset 0");
    EXPECT_EQ(invalidArgumentText([] { wstringToUtf8(std::wstring{wchar_t(-1)}); }),
              "Invalid code point at offset 0");
}

}  // namespace
}  // namespace morva
