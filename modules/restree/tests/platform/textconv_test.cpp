#include <vexo/platform/byteorder.h>
#include <vexo/platform/strutil.h>
#include <vexo/platform/textconv.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Utf16Case {
    const char* label;
    std::vector<UTF16> source;
    ConversionFlags flags;
    ConversionResult result;
    std::vector<UTF32> converted;  // what was written before the stop
    std::size_t consumed;          // source units advanced over
};

TEST(PlatformUnicode, Utf16ToUtf32) {
    const Utf16Case cases[] = {
        {"plain", {0x41, 0xE9, 0xFFFD}, strictConversion, conversionOK, {0x41, 0xE9, 0xFFFD}, 3},
        {"pair", {0x41, 0xD83D, 0xDE00, 0x42}, strictConversion, conversionOK, {0x41, 0x1F600, 0x42}, 4},
        {"pair edges",
         {0xD800, 0xDC00, 0xDBFF, 0xDFFF},
         strictConversion,
         conversionOK,
         {0x10000, 0x10FFFF},
         4},
        {"lone low strict", {0x41, 0xDC00, 0x42}, strictConversion, sourceIllegal, {0x41}, 1},
        {"lone low lenient", {0x41, 0xDC00, 0x42}, lenientConversion, conversionOK, {0x41, 0xDC00, 0x42}, 3},
        {"high then other strict", {0xD83D, 0x41}, strictConversion, sourceIllegal, {}, 0},
        {"high then other lenient", {0xD83D, 0x41}, lenientConversion, conversionOK, {0xD83D, 0x41}, 2},
        {"high cut by the end", {0x41, 0xD83D}, strictConversion, sourceExhausted, {0x41}, 1},
        {"high cut lenient", {0x41, 0xD83D}, lenientConversion, sourceExhausted, {0x41}, 1},
    };
    for (const auto& c : cases) {
        std::vector<UTF32> target(8, 0xEEEE);
        const UTF16* source = c.source.data();
        UTF32* out = target.data();
        EXPECT_EQ(
            ConvertUTF16toUTF32(&source, c.source.data() + c.source.size(), &out, target.data() + 8, c.flags),
            c.result)
            << c.label;
        EXPECT_EQ(std::vector<UTF32>(target.data(), out), c.converted) << c.label;
        EXPECT_EQ(static_cast<std::size_t>(source - c.source.data()), c.consumed) << c.label;
    }
}

TEST(PlatformUnicode, Utf32ToUtf16) {
    struct Case {
        const char* label;
        std::vector<UTF32> source;
        ConversionFlags flags;
        ConversionResult result;
        std::vector<UTF16> converted;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"plain and pair",
         {0x41, 0x1F600, 0x10FFFF},
         strictConversion,
         conversionOK,
         {0x41, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF},
         3},
        {"surrogate strict", {0x41, 0xD800, 0x42}, strictConversion, sourceIllegal, {0x41}, 1},
        {"surrogate lenient", {0x41, 0xD800, 0x42}, lenientConversion, conversionOK, {0x41, 0xFFFD, 0x42}, 3},
        {"too large strict", {0x110000}, strictConversion, sourceIllegal, {}, 0},
        {"too large lenient", {0x110000, 0x41}, lenientConversion, conversionOK, {0xFFFD, 0x41}, 2},
    };
    for (const auto& c : cases) {
        std::vector<UTF16> target(8, 0xEEEE);
        const UTF32* source = c.source.data();
        UTF16* out = target.data();
        EXPECT_EQ(
            ConvertUTF32toUTF16(&source, c.source.data() + c.source.size(), &out, target.data() + 8, c.flags),
            c.result)
            << c.label;
        EXPECT_EQ(std::vector<UTF16>(target.data(), out), c.converted) << c.label;
        EXPECT_EQ(static_cast<std::size_t>(source - c.source.data()), c.consumed) << c.label;
    }
}

TEST(PlatformUnicode, TargetBoundsAreNeverPassed) {
    // A pair needs two units: with one unit of room nothing is written and the source stays before it.
    std::vector<UTF16> target(3, 0xEEEE);
    const UTF32 wide[] = {0x41, 0x1F600};
    const UTF32* source = wide;
    UTF16* out = target.data();
    EXPECT_EQ(ConvertUTF32toUTF16(&source, wide + 2, &out, target.data() + 2, strictConversion),
              targetExhausted);
    EXPECT_EQ(out - target.data(), 1);
    EXPECT_EQ(source, wide + 1);
    EXPECT_EQ(target[1], 0xEEEE);

    std::vector<UTF32> narrowTarget(2, 0xEEEE);
    const UTF16 units[] = {0x41, 0xD83D, 0xDE00};
    const UTF16* unitSource = units;
    UTF32* wideOut = narrowTarget.data();
    EXPECT_EQ(
        ConvertUTF16toUTF32(&unitSource, units + 3, &wideOut, narrowTarget.data() + 1, strictConversion),
        targetExhausted);
    EXPECT_EQ(unitSource, units + 1);  // stands before the whole pair
    EXPECT_EQ(narrowTarget[1], 0xEEEEu);
    EXPECT_EQ(ConvertUTF16toUTF32(nullptr, units, &wideOut, wideOut, strictConversion), sourceIllegal);
}

TEST(PlatformUnicode, Lengths) {
    const UTF16 units[] = {0x41, 0xD83D, 0xDE00, 0};
    EXPECT_EQ(utf16len(units), 3u);
    EXPECT_EQ(utf16len(nullptr), 0u);
    EXPECT_EQ(LengthUTF32toUTF16(L"A\U0001F600\u00e9"), 4u);
    EXPECT_EQ(LengthUTF32toUTF16(L""), 0u);
}

TEST(PlatformUtf8, WideFromUtf8WithinTheBound) {
    const char* text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, U+00E9, U+1F600, z
    EXPECT_EQ(wutf8towcs(nullptr, text, 0), 4u);
    wchar_t out[8];
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(wutf8towcs(out, text, 8), 4u);
    EXPECT_EQ(std::wstring(out), L"a\u00e9\U0001F600z");
    std::fill(std::begin(out), std::end(out), L'#');
    EXPECT_EQ(wutf8towcs(out, text, 3), 2u);  // two characters and the terminator
    EXPECT_EQ(std::wstring(out), L"a\u00e9");
    EXPECT_EQ(out[3], L'#');
}

TEST(PlatformUtf8, MalformedUtf8IsAConversionError) {
    wchar_t out[8];
    const char* invalid[] = {"\xC3",
                             "\xC3(",
                             "\xC0\xAF" /* overlong */,
                             "\xED\xA0\x80" /* surrogate */,
                             "\xF4\x90\x80\x80" /* above 0x10FFFF */,
                             "\xF8\x88\x80\x80\x80" /* 5-byte form */,
                             "\x80",
                             "\xFF"};
    for (const char* bad : invalid) {
        EXPECT_EQ(wutf8towcs(out, bad, 8), kConversionError) << bad;
        EXPECT_EQ(wutf8towcs(nullptr, bad, 0), kConversionError);
    }
}

TEST(PlatformUtf8, Utf8FromWideWithinTheBound) {
    const wchar_t* wide = L"a\u00e9\U0001F600z";
    EXPECT_EQ(wcstoutf8(nullptr, wide, 0), 8u);
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(wcstoutf8(out, wide, sizeof out), 8u);
    EXPECT_STREQ(out, "a\xC3\xA9\xF0\x9F\x98\x80z");
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(wcstoutf8(out, wide, 6), 3u);  // the 4-byte character does not fit: cut before it
    EXPECT_STREQ(out, "a\xC3\xA9");
    EXPECT_EQ(out[4], '#');
}

TEST(PlatformUtf8, ASurrogateOrACodeAboveUnicodeHasNoUtf8Form) {
    char out[16];
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    const wchar_t tooLarge[] = {static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(wcstoutf8(out, surrogate, sizeof out), kConversionError);
    EXPECT_EQ(wcstoutf8(out, tooLarge, sizeof out), kConversionError);
}

TEST(PlatformEscapes, RoundTrip) {
    struct Case {
        const char* ascii;
        std::wstring wide;
    };
    const Case cases[] = {
        {"plain", L"plain"},
        {"back\\\\slash", L"back\\slash"},
        {"\\00e9t\\00e9", L"\u00e9t\u00e9"},
        {"\\d83d\\de00", L"\U0001F600"},
        {"\\\\00e9", L"\\00e9"},
    };
    for (const auto& c : cases) {
        wchar_t* wide = nullptr;
        ASSERT_EQ(ASCIIToUnicode(c.ascii, &wide), VEXO::RES_OK) << c.ascii;
        std::unique_ptr<wchar_t[]> ownedWide(wide);
        EXPECT_EQ(std::wstring(wide), c.wide) << c.ascii;
        char* back = nullptr;
        ASSERT_EQ(UnicodeToASCII(wide, &back), VEXO::RES_OK);
        std::unique_ptr<char[]> ownedBack(back);
        EXPECT_STREQ(back, c.ascii);
    }
}

TEST(PlatformEscapes, UpperCaseDigitsReadAndABackslashWithoutFourDigitsStays) {
    wchar_t* wide = nullptr;
    ASSERT_EQ(ASCIIToUnicode("\\00E9 \\x \\12", &wide), VEXO::RES_OK);
    const std::unique_ptr<wchar_t[]> owned(wide);
    EXPECT_EQ(std::wstring(wide), L"\u00e9 \\x \\12");
}

TEST(PlatformEscapes, LoneSurrogatesAndZeroAreRefused) {
    for (const char* bad : {"\\d83d", "\\d83dx", "\\de00", "\\0000"}) {
        wchar_t* wide = nullptr;
        EXPECT_EQ(ASCIIToUnicode(bad, &wide), VEXO::ERR_BAD_DATA) << bad;
        EXPECT_EQ(wide, nullptr);
    }
}

TEST(PlatformEscapes, CharactersWithoutAnEscapeAreRefused) {
    const wchar_t lone[] = {static_cast<wchar_t>(0xDC00), 0};
    const wchar_t tooLarge[] = {static_cast<wchar_t>(0x110000), 0};
    char* text = nullptr;
    EXPECT_EQ(UnicodeToASCII(lone, &text), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(UnicodeToASCII(tooLarge, &text), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(text, nullptr);
}

TEST(PlatformEscapes, NullPointersAreRefused) {
    wchar_t* wide = nullptr;
    EXPECT_EQ(ASCIIToUnicode(nullptr, &wide), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(UnicodeToASCII(L"x", nullptr), VEXO::ERR_BAD_POINTER);
}

TEST(PlatformStrings, StrlcpyCutsAndTerminates) {
    char target[6];
    std::memset(target, '#', sizeof target);
    EXPECT_EQ(VEXO::strlcpy(target, "abcdefgh", sizeof target), 8u);
    EXPECT_STREQ(target, "abcde");
    EXPECT_EQ(VEXO::strlcpy(target, "ab", sizeof target), 2u);
    EXPECT_STREQ(target, "ab");
    target[0] = 'x';
    EXPECT_EQ(VEXO::strlcpy(target, "abc", 0), 3u);  // no room: nothing written
    EXPECT_EQ(target[0], 'x');
    EXPECT_EQ(VEXO::strlcpy(target, "abc", 1), 3u);
    EXPECT_STREQ(target, "");
    EXPECT_EQ(VEXO::strlcpy(target, nullptr, sizeof target), 0u);
    EXPECT_STREQ(target, "");
}

TEST(PlatformStrings, CompareWithoutCase) {
    EXPECT_EQ(strcmp_ncase("Yes", "yES"), 0);
    EXPECT_LT(strcmp_ncase("abc", "ABD"), 0);
    EXPECT_GT(strcmp_ncase("abcd", "ABC"), 0);
    EXPECT_LT(strcmp_ncase(nullptr, "a"), 0);
    EXPECT_EQ(strcmp_ncase(nullptr, nullptr), 0);
}

TEST(PlatformByteOrder, DoublesTravelBigEndian) {
    const double value = 1.0;  // 0x3FF0000000000000
    const double wire = VEXO::htond(value);
    unsigned char bytes[8];
    std::memcpy(bytes, &wire, 8);
    EXPECT_EQ(bytes[0], 0x3F);
    EXPECT_EQ(bytes[1], 0xF0);
    EXPECT_EQ(bytes[7], 0x00);
    EXPECT_EQ(VEXO::ntohd(wire), value);
}

}  // namespace
