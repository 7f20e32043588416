// The seed corpus of the text_convert fuzz target: UTF-8 with every sequence length, escaped text, and
// UTF-16 units with a surrogate pair and a lone surrogate, made by the converters under test. The committed
// seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <vexo/platform/textconv.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <tkv_testing/seed_corpus.h>

namespace {

std::string Utf16Bytes(const std::wstring& wide, bool loneSurrogate) {
    std::vector<UTF16> units(wide.size() * 2);
    const auto* source = reinterpret_cast<const UTF32*>(wide.data());
    UTF16* target = units.data();
    EXPECT_EQ(ConvertUTF32toUTF16(&source, source + wide.size(), &target, units.data() + units.size(),
                                  strictConversion),
              conversionOK);
    units.resize(static_cast<std::size_t>(target - units.data()));
    if (loneSurrogate) {
        units.push_back(0xD800);
    }
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(UTF16));
}

TEST(TextConvertSeeds, StoredSeedsMatch) {
    const std::wstring wide = L"a\u00e9\u20ac\U0001F600";
    const std::map<std::string, std::string> seeds = {
        {"utf8.txt", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"escaped.txt", "back\\\\slash \\00e9 \\d83d\\de00 \\zz"},
        {"utf16_pair.bin", Utf16Bytes(wide, false)},
        {"utf16_lone_surrogate.bin", Utf16Bytes(wide, true)},
        {"utf8_faults.txt", "\xC0\xAF\xED\xA0\x80\xF8\x88\x80\x80\x80"},
    };
    tkv_test::ExpectStoredSeeds("text_convert", seeds, 1024);
}

}  // namespace
