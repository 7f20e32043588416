// The seed corpus of the text_parse fuzz target: version strings, numbers and bool words at their limits,
// UTF-8 with every sequence length and with faults, and UTF-16 and UTF-32 units made by our converters.
// The committed seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <morva/utf.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <tkv_testing/seed_corpus.h>

namespace morva {
namespace {

template <typename Text>
std::string bytesOf(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(text[0]));
}

TEST(TextParseSeeds, StoredSeedsMatch) {
    const std::string mixed = "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::map<std::string, std::string> seeds = {
        {"version.txt", "10.20.30 trailing"},
        {"version_limits.txt", "2147483647.0.2147483648"},
        {"numbers.txt", "  -9223372036854775808x"},
        {"bool_words.txt", "TrUe"},
        {"whitespace.txt", " \t\xC2\xA0x\xA0\xC3\xA0 "},
        {"utf8_mixed.txt", mixed},
        {"utf8_faults.txt", "a\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80\xE2\x82"},
        {"utf16_mixed.bin", bytesOf(utf8ToUtf16(mixed))},
        {"utf32_mixed.bin", bytesOf(utf8ToWstring(mixed))},
    };
    tkv_test::ExpectStoredSeeds("text_parse", seeds, 1024);
}

}  // namespace
}  // namespace morva
