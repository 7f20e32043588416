#include <morva/containers.h>
#include <morva/strings.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morva {
namespace {

TEST(Strings, PrefixAndContainment) {
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_TRUE(startsWith("abc", "ab"));
    EXPECT_TRUE(startsWith("abc", "abc"));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_FALSE(startsWith("abc", "Ab"));
    EXPECT_TRUE(contains("abc", ""));
    EXPECT_TRUE(contains("", ""));
    EXPECT_TRUE(contains("abcd", "bc"));
    EXPECT_FALSE(contains("abcd", "db"));
}

TEST(Strings, CaseFoldingLeavesNonAsciiBytesAlone) {
    EXPECT_EQ(toLower("Iron BOW 2"), "iron bow 2");
    EXPECT_EQ(toLower("\xC3\x80 \xC3\xA0"), "\xC3\x80 \xC3\xA0");  // "À à" unchanged
    EXPECT_TRUE(equalCaseInsensitive("Rainbow HC", "rainbow hc"));
    EXPECT_FALSE(equalCaseInsensitive("rainbow", "rainbo"));
    EXPECT_FALSE(equalCaseInsensitive("\xC3\x80", "\xC3\xA0"));
}

TEST(Strings, RemoveAllWhitespaces) {
    const std::string latin1NoBreak = "\xA0";
    const std::string utf8NoBreak = "\xC2\xA0";
    const std::string aGrave = "\xC3\xA0";  // "à": its second byte is A0
    const std::pair<std::string, std::string> cases[] = {
        {" 1 234\t\r\n\v\f567 ", "1234567"},
        {"1" + latin1NoBreak + "234", "1234"},
        {"1" + utf8NoBreak + "234", "1234"},
        {"voil" + aGrave + " l" + aGrave, "voil" + aGrave + "l" + aGrave},
        {"\xE0\xA0\x80 x", "\xE0\xA0\x80x"},  // U+0800: A0 continues a valid sequence
        {"\xE0\xA0 x", "\xE0x"},              // cut sequence: its A0 stands alone
        {"\xC0\xA0", "\xC0"},                 // overlong, surrogate, above U+10FFFF, 5-byte form: A0 alone
        {"\xED\xA0\x80", "\xED\x80"},
        {"\xF4\x90\xA0\x80", "\xF4\x90\x80"},
        {"\xF8\x88\xA0\x80\x80", "\xF8\x88\x80\x80"},
        {latin1NoBreak + latin1NoBreak, ""},
        {"\xF0\x9F\x98\x80 !", "\xF0\x9F\x98\x80!"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(removeAllWhitespaces(text), expected) << text;
    }
}

TEST(Strings, ToLongLongReadsTheLeadingNumber) {
    const std::pair<const char*, long long> cases[] = {
        {"1234", 1234},
        {"  -42abc", -42},
        {"+7", 7},
        {"12 345", 12},
        {"", 0},
        {"abc", 0},
        {"+-1", 0},
        {"-", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(to_longlong(text), expected) << text;
    }
}

TEST(Strings, SplitStringKeepsEmptyPieces) {
    using Pieces = std::vector<std::string>;
    const std::tuple<const char*, const char*, Pieces> cases[] = {
        {"a;b;c", ";", {"a", "b", "c"}},
        {";a;;b;", ";", {"", "a", "", "b", ""}},
        {"abc", ";", {"abc"}},
        {"", ";", {""}},
        {"kit name", " ", {"kit", "name"}},
        {"a::b:c", "::", {"a", "b:c"}},
        {"a;b", "", {"a;b"}},
    };
    for (const auto& [text, separator, expected] : cases) {
        EXPECT_EQ(splitString(text, separator), expected) << text << " / " << separator;
    }
}

TEST(Strings, ParseBool) {
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"true", true},
        {"ON", true},
        {"Yes", true},
        {"false", false},
        {"Off", false},
        {"NO", false},
        {"1", true},
        {"0", false},
        {"  -3", true},
        {"42abc", true},
        {"+0", false},
        {"", std::nullopt},
        {"maybe", std::nullopt},
        {"yes ", std::nullopt},
        {"2147483647", true},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseBool(text), expected) << text;
    }
}

TEST(Strings, EnforceEndingSlashAndConcat) {
    EXPECT_EQ(enforceEndingSlash("a/b"), "a/b/");
    EXPECT_EQ(enforceEndingSlash("a/b/"), "a/b/");
    EXPECT_EQ(enforceEndingSlash(""), "/");
    EXPECT_EQ(concat(std::vector<int>{1, 2}, std::vector<int>{3}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(concat(std::vector<int>{}, std::vector<int>{}), std::vector<int>{});
}

}  // namespace
}  // namespace morva
