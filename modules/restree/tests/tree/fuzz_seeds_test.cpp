#include "tree_fuzz.h"

#include <gtest/gtest.h>

#include <tkv_testing/seed_corpus.h>

#include <map>
#include <string>
#include <vector>

// A few inputs that once were or could be trouble; the sanitizers are the judge.
TEST(TreeFuzzSeedsTest, ReplayWithoutFindings) {
    std::string deep;
    for (int i = 0; i < 400; ++i) {
        deep += ".n";
    }
    const std::vector<std::string> seeds = {
        "",
        "\r\n\r\n#",
        "a int32 1\r\nb.c text \"x\"\r\nb.c.d transp 1\r\n# TR ff\r\n",
        "a transp 16777216\r\n",
        "a transp 5\r\n# TR 0102030405 # trailing\r\n# TR\r\n",
        "a text \"\\x\\xg\\\\\\\"\"\r\n",
        "a unicode \"\\d83d\\zzzz\\\"\r\n",
        deep + " int32 1\r\n",
        std::string("a text \"\0\" \r\n", 12),
        "limited delete\r\nlimited int32 3\r\nflag int32 1\r\n",
        "# CRC32 zz\r\n# ID\r\n. entry\r\n",
        std::string(3000, '#') + "\n" + std::string(3000, '.'),
    };
    for (const std::string& seed : seeds) {
        EXPECT_EQ(VEXO::FuzzReloadOnce(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()), 0);
    }
    EXPECT_EQ(VEXO::FuzzReloadOnce(nullptr, 0), 0);
}

// The seed corpus of the journal_replay fuzz target: journal lines for every value type of its tree, with
// lines that do not apply (entries, missing nodes, values out of range, wrong types) and comments.
TEST(JournalReplaySeeds, StoredSeedsMatch) {
    const std::map<std::string, std::string> seeds = {
        {"values.rsc",
         "cfg.gain int32 42\r\ncfg.flag bool true\r\ncfg.ratio double -0.25\r\n"
         "cfg.name text \"new\"\r\ncfg.wide unicode \"\\00e9t\\00e9\"\r\n"},
        {"not_applying.rsc",
         "cfg.extra entry\r\ncfg.missing int32 1\r\ncfg.gain int32 400\r\n"
         "cfg.flag text \"x\"\r\n# CRC32 00000000\r\ncfg delete\r\n"},
        {"lf_only_and_comments.rsc",
         "# journal\ncfg.gain int32 7\n\ncfg.name text \"a \\\"b\\\"\"\n# TR 01\n"},
    };
    tkv_test::ExpectStoredSeeds("journal_replay", seeds, 1024);
}
