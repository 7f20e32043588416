#include "tree_fixture.h"

#include <vexo/res_handle.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace treetest;
using VEXO::CResourcePath;

namespace {

std::string PathOf(CServerResourceTree& tree, CResource* node) {
    CResourcePath path;
    tree.GetAbsolutePath(node, path);
    return path.AsChar();
}

std::string Sprint(CResource* node, int format, bool raw = false, bool hexDump = false) {
    char* text = nullptr;
    EXPECT_EQ(res_sprint(node, format, raw, true, hexDump, &text), VEXO::RES_OK);
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
    return text != nullptr ? text : "<unset>";
}

class HandleFixture : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        for (const char* name : {"0", "1", "2", "##"}) {
            ASSERT_EQ(
                VEXO::AddChild(cfg, new CServerResource(name, CResourceValue(name), CResource::RES_DEFAULT)),
                VEXO::RES_OK);
        }
    }
};

}  // namespace

TEST_F(HandleFixture, PathParsing) {
    struct Case {
        const char* path;
        VEXO::RESULT result;
        const char* resolved;
    };
    const Case cases[] = {
        {".", VEXO::RES_OK, "."},
        {"cfg.gain", VEXO::RES_OK, ".cfg.gain"},
        {".cfg.gain", VEXO::RES_OK, ".cfg.gain"},
        {"cfg..cfg", VEXO::RES_OK, ".cfg"},   // a parent step
        {"cfg.##2", VEXO::RES_OK, ".cfg.2"},  // the child named 2
        {"cfg.##", VEXO::RES_OK, ".cfg.##"},  // too short for an index: a name
        {"cfg.##x", VEXO::ERR_RES_NO_KEY_MATCH, nullptr},
        {"cfg.##4294967298", VEXO::ERR_RES_NO_KEY_MATCH, nullptr},  // beyond 32 bits: a name, not index 2
        {"cfg.gain.", VEXO::RES_OK, ".cfg.gain"},
        {"cfg.nope", VEXO::ERR_RES_NO_KEY_MATCH, nullptr},
        {"..", VEXO::ERR_NOT_FOUND, nullptr},  // the root has no parent
        {"", VEXO::ERR_BAD_DATA, nullptr},
    };
    for (const Case& c : cases) {
        CResource* node = nullptr;
        EXPECT_EQ(res_path_parse(&tree, c.path, &node, false), c.result) << c.path;
        if (c.resolved != nullptr && node != nullptr) {
            EXPECT_EQ(PathOf(tree, node), c.resolved) << c.path;
            node->Close();
        }
    }
    const std::string longElement = "cfg." + std::string(100, 'x');
    CResource* node = nullptr;
    EXPECT_EQ(res_path_parse(&tree, longElement.c_str(), &node, false), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(cfg->GetOpenCount(), 1);  // every node opened on the way was closed again
}

TEST(ResNameScoreTest, ScoresFromTheMatcher) {
    EXPECT_EQ(res_name_score("Gain", "gain"), 95);
    EXPECT_EQ(res_name_score("abd", "abc"), 100);
    EXPECT_EQ(res_name_score("ab", "ba"), 50);
    EXPECT_LT(res_name_score("temperature", "gain"), 75);
    EXPECT_EQ(res_name_score(std::string(300, 'a').c_str(), std::string(299, 'a').c_str()), 100);
}

TEST_F(HandleFixture, FuzzyStepsFindTheClosestChild) {
    auto* level = new CServerResource("levels", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, level), VEXO::RES_OK);
    // The exact-but-case child comes first, the one-letter-off child second: the higher score wins.
    ASSERT_EQ(VEXO::AddChild(level, new CServerResource("ABC", CResourceValue(1), CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(level, new CServerResource("abd", CResourceValue(2), CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    CResource* node = nullptr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(res_path_parse(&tree, "levels.abc", &node, true), VEXO::RES_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fuzzy: .levels.abd\n");
    node->Close();
    EXPECT_EQ(res_path_parse(&tree, "levels.xyz", &node, true), VEXO::ERR_RES_NO_KEY_MATCH);
    EXPECT_EQ(res_open_best_child(level, CText("qqq"), &node), VEXO::ERR_BAD_DATA);
    CResource* empty = nullptr;
    ASSERT_EQ(tree.OpenResource(CResourcePath(".cfg.list"), &empty), VEXO::RES_OK);
    EXPECT_EQ(res_open_best_child(empty, CText("x"), &node), VEXO::ERR_RES_NO_KEY_MATCH);
    empty->Close();
    level->Close();
}

TEST_F(HandleFixture, SetFromText) {
    auto* flag = new CServerResource("flag", CResourceValue(false), CResource::RES_DEFAULT);
    auto* ratio = new CServerResource("ratio", CResourceValue(0.0), CResource::RES_DEFAULT);
    auto* wide = new CServerResource("wide", CResourceValue(L""), CResource::RES_DEFAULT);
    auto* blob = new CServerResource("blob", CResourceValue(CResourceValue::RES_VAL_TRANSPARENT),
                                     CResource::RES_DEFAULT);
    for (CServerResource* node : {flag, ratio, wide, blob}) {
        ASSERT_EQ(VEXO::AddChildAndOpen(cfg, node), VEXO::RES_OK);
    }
    CResource* gain = nullptr;
    ASSERT_EQ(tree.OpenResource(CResourcePath(".cfg.gain"), &gain), VEXO::RES_OK);
    struct Case {
        CResource* node;
        const char* text;
        VEXO::RESULT result;
        const char* shown;
    };
    const Case cases[] = {
        {flag, "Yes", VEXO::RES_OK, "true"},
        {flag, "OFF", VEXO::RES_OK, "false"},
        {flag, "1", VEXO::ERR_BAD_DATA, "false"},
        {gain, "0x1F", VEXO::RES_OK, "31"},
        {gain, "-5", VEXO::ERR_OUT_OF_RANGE, "31"},  // converts, but the node's limits refuse it
        {gain, "abc", VEXO::ERR_BAD_DATA, "31"},
        {gain, "4294967308", VEXO::ERR_BAD_DATA, "31"},  // beyond 32 bits, not its low bits (12)
        {gain, "0x10000000C", VEXO::ERR_BAD_DATA, "31"},
        {ratio, "-2.25", VEXO::RES_OK, "-2.25"},
        {wide, "caf\\00e9", VEXO::RES_OK, "caf\xc3\xa9"},
        {blob, "0x01 0x02 0xff", VEXO::RES_OK, "0x01 0x02 0xff"},
        {blob, "", VEXO::RES_OK, ""},
        {blob, "0x01 junk", VEXO::ERR_BAD_DATA, ""},
        {cfg, "1", VEXO::ERR_RES_WRONG_TYPE, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(res_handle_set(c.node, c.text, CResource::RES_NO_WAIT), c.result) << c.text;
        if (c.shown != nullptr) {
            EXPECT_STREQ(VEXO::GetResourceValue(c.node).second.GetAsAscii().AsChar(), c.shown) << c.text;
        }
    }
    gain->Close();
    for (CServerResource* node : {flag, ratio, wide, blob}) {
        node->Close();
    }
}

TEST_F(HandleFixture, AValuePrintsInEachForm) {
    CResource* gain = nullptr;
    ASSERT_EQ(tree.OpenResource(CResourcePath(".cfg.gain"), &gain), VEXO::RES_OK);
    EXPECT_EQ(Sprint(gain, RES_PRINT_VALUE), "12\n");
    EXPECT_EQ(Sprint(gain, RES_PRINT_NAME_VALUE), "            gain              12\n");
    // Owner and group rights, no subscribers yet, persistent and set, held once; owner 0, group 0, the
    // marker; then the limits line.
    EXPECT_EQ(
        Sprint(gain, RES_PRINT_DETAIL),
        "rw--rw------0p*0      0      0 <i>            gain              12\n                 [0, 100]\n");
    gain->Close();
}

TEST_F(HandleFixture, ALongTextIsCutExceptInDetail) {
    auto* text = new CServerResource("longtext", CResourceValue(std::string(600, 't').c_str()),
                                     CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, text), VEXO::RES_OK);
    EXPECT_EQ(Sprint(text, RES_PRINT_VALUE), std::string(506, 't') + " ...\n");
    EXPECT_EQ(Sprint(text, RES_PRINT_NAME_VALUE), "        longtext\"" + std::string(506, 't') + " ...\"\n");
    EXPECT_NE(Sprint(text, RES_PRINT_DETAIL).find("\"" + std::string(600, 't') + "\""), std::string::npos);
    text->Close();
}

TEST_F(HandleFixture, ANameOverTheColumnNarrowsTheValueField) {
    // Four characters over the column: the value field narrows to 12 (right-aligned, no blank after).
    auto* named = new CServerResource("twentycharactername_", CResourceValue(5), CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, named), VEXO::RES_OK);
    EXPECT_EQ(Sprint(named, RES_PRINT_NAME_VALUE), "twentycharactername_           5\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(res_print(named, RES_PRINT_NAME_VALUE, false, false, false), VEXO::RES_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "twentycharactername_           5 \n");
    named->Close();
}

TEST_F(HandleFixture, ABlockInDetailShowsSizeAndRevisionWithTheBytesOnRequest) {
    auto* blob = new CServerResource(
        "blob", CResourceValue("\x01\x02", 2, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 4),
        CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, blob), VEXO::RES_OK);
    EXPECT_NE(Sprint(blob, RES_PRINT_DETAIL).find("\n                 size: 2 bytes, rev: 4\n"),
              std::string::npos);
    EXPECT_NE(Sprint(blob, RES_PRINT_DETAIL, false, true).find("size: 2 bytes, rev: 4\n01 02 \n"),
              std::string::npos);
    blob->Close();
}

TEST_F(HandleFixture, AFolderIsMarkedAsAnEntry) {
    EXPECT_NE(Sprint(cfg, RES_PRINT_DETAIL).find("<e>"), std::string::npos);
}

TEST_F(HandleFixture, AHiddenNodePrintsNothingAndNoNodeIsRefused) {
    auto* hidden =
        new CServerResource("hidden", CResourceValue(1), CResource::RES_DEFAULT | CResource::RES_HIDDEN);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, hidden), VEXO::RES_OK);
    char* out = nullptr;
    EXPECT_EQ(res_sprint(hidden, RES_PRINT_DETAIL, false, false, false, &out), VEXO::RES_OK);
    EXPECT_EQ(out, nullptr);  // hidden: nothing printed, the output left unset
    hidden->Close();
    EXPECT_EQ(res_sprint(nullptr, 0, false, false, false, &out), VEXO::ERR_BAD_DATA);
}

TEST_F(HandleFixture, AnUnreadableValuePrintsAsUnsupported) {
    auto* unreadable = new CServerResource("unreadable", CResourceValue(1), 0x2);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, unreadable), VEXO::RES_OK);
    EXPECT_EQ(Sprint(unreadable, RES_PRINT_NAME_VALUE), "      unreadable   (unsupported)\n");
    unreadable->Close();
}

TEST_F(HandleFixture, ListingANode) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(res_handle_get(&tree, root, RES_PRINT_NAME_VALUE, false, true, false, false), VEXO::RES_OK);
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listing.rfind(".: (1)\n", 0), 0U) << listing;
    EXPECT_NE(listing.find("\n.cfg: (7)\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\ngain                          12 \n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\n.cfg.list: (0)\n"), std::string::npos) << listing;
    EXPECT_EQ(res_handle_get(&tree, nullptr, 0, false, false, false, false), VEXO::ERR_BAD_DATA);
}

TEST_F(HandleFixture, LongByteListSetsEveryByte) {
    // Five megabytes of byte items: each item is read once, so the whole list costs one pass.
    auto* blob = new CServerResource("blob", CResourceValue(CResourceValue::RES_VAL_TRANSPARENT),
                                     CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, blob), VEXO::RES_OK);
    constexpr unsigned kItems = 1000000;
    std::string text;
    for (unsigned i = 0; i < kItems; ++i) {
        text += " 0x";
        text += "0123456789abcdef"[i % 16];
        text += '5';
    }
    ASSERT_EQ(res_handle_set(blob, text.c_str(), CResource::RES_NO_WAIT), VEXO::RES_OK);
    const CResourceValue value = VEXO::GetResourceValue(blob).second;
    ASSERT_EQ(value.GetSize(), kItems);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x05U);
    EXPECT_EQ(static_cast<unsigned char>(bytes[kItems - 1]), 0xF5U);
    blob->Close();
}
