// The seed corpus of the url_split fuzz target: one URL for each way the splitter takes, accepted or
// refused. The committed seeds must equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <tkv_testing/seed_corpus.h>

namespace morva {
namespace {

TEST(UrlSplitSeeds, StoredSeedsMatch) {
    const std::map<std::string, std::string> seeds = {
        // Accepted.
        {"colon_after_host", "http://a@b@hos::/x?#"},
        {"file_empty_host", "file:///tmp/x"},
        {"ftp_userinfo", "ftp://user:pw@10.0.0.2:2121/DCIM/100/IR_1.jpg"},
        {"http_query_fragment", "http://host/a%20b?x=1&y=2#top"},
        {"ipv6_port", "sftp://[fe80::1]:22/"},
        {"no_authority", "mailto:someone@example.com"},
        {"odd_separators", "http://a@b@host:/x?#"},
        {"scheme_characters", "Svn+SSH-2.x://h"},
        {"authority_to_the_end", "http://h:65535"},
        {"bracket_empty_port", "http://[::1]:?q"},
        {"query_to_the_end", "http:p?q"},
        {"fragment_only", "http://h#f?g"},
        // Refused.
        {"unclosed_bracket", "http://[::1"},
        {"text_after_bracket", "http://[::1]x/"},
        {"port_too_long", "http://h:000001/"},
        {"port_above_range", "http://h:65536/"},
        {"port_not_a_number", "http://h:8o/"},
        {"scheme_starts_with_digit", "1http://h/"},
        {"scheme_character", "ht_tp://h/"},
        {"empty_scheme", "://h/"},
        {"no_scheme", "host/path"},
    };
    tkv_test::ExpectStoredSeeds("url_split", seeds, 256);
}

}  // namespace
}  // namespace morva
