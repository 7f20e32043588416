#include "tree_fixture.h"

#include "tree/tree_text_format.h"

#include <vexo/hash.h>
#include <vexo/resource_set.h>
#include <vexo/streams.h>

#include <tkv_testing/temp_folder.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace treetest;
using VEXO::CResourcePath;
using VEXO::CResourceTree;
using VEXO::CStringInputStream;
using VEXO::CStringOutputStream;

namespace {

constexpr unsigned kFolder = CResource::RES_DEFAULT | CResource::RES_PERSISTENT;

std::string DumpText(CServerResourceTree& tree, CResource* node, CResourceTree::PATH_TYPE_T pathType,
                     const char* hash = nullptr, const char* id = nullptr,
                     CResourceTree::PERSISTENCE_T persistence = CResourceTree::FORCE_PERSISTENT,
                     CResourceTree::DEFAULT_T defaults = CResourceTree::INCLUDE_DEFAULT,
                     VEXO::CResourceSet* set = nullptr, CResourceTree::GID_FILTER_T groupFilter = 0) {
    CStringOutputStream out;
    EXPECT_EQ(tree.Dump(nullptr, node, out, set, pathType, hash, id, persistence, defaults, nullptr,
                        groupFilter, 0),
              VEXO::RES_OK);
    return out.Str();
}

// The dump without its time line and checksum line, which differ between two dumps of one tree.
std::string Body(const std::string& text) {
    std::string body;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        const std::string line = text.substr(start, end - start);
        if (line.rfind("# Generated at ", 0) != 0 && line.rfind("# CRC32 ", 0) != 0) {
            body += line;
        }
        start = end;
    }
    return body;
}

// "YYYY-MM-DD hh:mm:ss"
bool IsTimestamp(const std::string& text) {
    static constexpr const char* kShape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != std::strlen(kShape)) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

VEXO::RESULT Reload(CServerResourceTree& tree, CResource* node, const std::string& text, unsigned mode = 0,
                    CResourceTree::HASH_TYPE_T hash = CResourceTree::HASH_NONE, const char* id = nullptr) {
    CStringInputStream in(text);
    return tree.Reload(node, in, mode, hash, id, 0, nullptr);
}

// A tree holding every value type, awkward texts and blocks included.
void BuildEveryType(CServerResource* root) {
    auto* values = new CServerResource("values", CResource::RES_ENTRY, kFolder);
    ASSERT_EQ(VEXO::AddChild(root, values), VEXO::RES_OK);
    const auto add = [values](const char* name, const CResourceValue& value) {
        ASSERT_EQ(VEXO::AddChild(values, new CServerResource(name, value, kFolder)), VEXO::RES_OK) << name;
    };
    add("on", CResourceValue(true));
    add("off", CResourceValue(false));
    add("negative", CResourceValue(-2147483647 - 1));
    add("tenth", CResourceValue(0.1));
    add("huge", CResourceValue(1.7976931348623157e308));
    add("tiny", CResourceValue(-4.9e-324));
    add("plain", CResourceValue("no escapes"));
    add("awkward",
        CResourceValue("quote \" backslash \\ tab\t new\r\nline # hash \x01 gr\xc3\xbc\xc3\x9f \xff"));
    add("empty", CResourceValue(""));
    add("wide", CResourceValue(L"\u00e9t\u00e9 \"q\" \\ \U0001F600 \u4e2d\n"));
    add("nothing", CResourceValue(nullptr, 0, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE));
    add("one", CResourceValue("\x7f", 1, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 3));
    std::string forty;
    for (int i = 0; i < 40; ++i) {
        forty.push_back(static_cast<char>(i * 7));
    }
    add("forty", CResourceValue(forty.data(), 40, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 101));
    const std::string sixtyFour(64, '\xAB');
    add("sixtyfour",
        CResourceValue(sixtyFour.data(), 64, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE));
    auto* list = new CServerResource("list", CResource::RES_ENTRY, kFolder);
    ASSERT_EQ(VEXO::AddChild(root, list), VEXO::RES_OK);
    auto* entry = new CServerResource("0", CResource::RES_INDEX, kFolder);
    ASSERT_EQ(VEXO::AddChild(list, entry), VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(entry, new CServerResource("label", CResourceValue("first"), kFolder)),
              VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(list, new CServerResource("emptyfolder", CResource::RES_ENTRY, kFolder)),
              VEXO::RES_OK);
}

}  // namespace

// A tree holding every value type, dumped with absolute paths.
class EveryTypeTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = tree.OpenServerRoot();
        BuildEveryType(root);
    }
    void TearDown() override { root->Close(); }

    CServerResourceTree tree;
    CServerResource* root = nullptr;
};

TEST_F(EveryTypeTree, RoundTripKeepsEveryValueType) {
    const std::string first = DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS);

    CServerResourceTree copy;
    CResource* copyRoot = copy.OpenRoot();
    ASSERT_EQ(Reload(copy, copyRoot, first, 0, CResourceTree::HASH_REQUIRED), VEXO::RES_OK) << first;
    const std::string second = DumpText(copy, copyRoot, CResourceTree::ABSOLUTE_PATHS);
    EXPECT_EQ(Body(second), Body(first));

    // The values themselves came back, not only their text.
    for (const char* name : {"on", "negative", "tenth", "huge", "tiny", "awkward", "empty", "wide", "nothing",
                             "one", "forty", "sixtyfour"}) {
        const std::string path = std::string(".values.") + name;
        CResource* before = nullptr;
        CResource* after = nullptr;
        ASSERT_EQ(tree.OpenResource(CResourcePath(path.c_str()), &before), VEXO::RES_OK);
        ASSERT_EQ(copy.OpenResource(CResourcePath(path.c_str()), &after), VEXO::RES_OK) << path;
        EXPECT_EQ(VEXO::GetResourceValue(before).second.Compare(VEXO::GetResourceValue(after).second), 0)
            << path;
        before->Close();
        after->Close();
    }
    CResource* entry = nullptr;
    ASSERT_EQ(copy.OpenResource(CResourcePath(".list.0"), &entry), VEXO::RES_OK);
    EXPECT_EQ(entry->Type(), CResource::RES_INDEX);
    entry->Close();
    copyRoot->Close();
}

// Each parsed record costs far more than its shortest line, so their number is bounded as well as the text.
TEST(TreeTextTest, RecordsBeyondTheBoundAreRefused) {
    VEXO::treetext::ParseOptions options;
    options.maxRecords = 3;
    std::vector<VEXO::treetext::Record> records;
    EXPECT_EQ(VEXO::treetext::Parse("a entry\r\na.b int32 1\r\nc index\r\n", options, records), VEXO::RES_OK);
    EXPECT_EQ(records.size(), 3u);
    records.clear();
    EXPECT_EQ(VEXO::treetext::Parse("a entry\r\na.b int32 1\r\nc index\r\nd entry\r\n", options, records),
              VEXO::ERR_OUT_OF_RANGE);
    EXPECT_TRUE(records.empty());
}

TEST_F(EveryTypeTree, DumpOpensWithTheTimeAndTheId) {
    const std::string text = DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS, "CRC32", "SN123");
    const std::string opening = "#\r\n# Generated at ";
    ASSERT_GT(text.size(), opening.size() + 40);
    EXPECT_EQ(text.substr(0, opening.size()), opening);
    EXPECT_TRUE(IsTimestamp(text.substr(opening.size(), 19))) << text.substr(opening.size(), 19);
    EXPECT_EQ(text.substr(opening.size() + 19, 17), "\r\n# ID SN123\r\n#\r\n");
}

TEST_F(EveryTypeTree, EveryValueTypeHasItsLineForm) {
    const std::string text = DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS, "CRC32", "SN123");
    for (const char* line :
         {".values entry\r\n", ".values.on bool true\r\n", ".values.negative int32 -2147483648\r\n",
          ".values.tenth double 0.1\r\n", ".values.plain text \"no escapes\"\r\n",
          ".values.awkward text \"quote \\\" backslash \\\\ tab\\t new\\r\\nline # hash \\x01 "
          "gr\\xc3\\xbc\\xc3\\x9f "
          "\\xff\"\r\n",
          ".values.wide unicode \"\\00e9t\\00e9 \\0022q\\0022 \\\\ \\d83d\\de00 \\4e2d\\000a\"\r\n",
          ".values.nothing transp 0\r\n", ".values.one transp 1 3\r\n# TR 7f\r\n",
          ".values.forty transp 40 101\r\n# TR "
          "00070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9\r\n"
          "# TR e0e7eef5fc030a11\r\n",
          ".list.0 index\r\n", ".list.0.label text \"first\"\r\n", ".list.emptyfolder entry\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(EveryTypeTree, TheLastLineIsTheCrc32OfEverythingBeforeIt) {
    const std::string text = DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS, "CRC32", "SN123");
    const std::size_t lineStart = text.rfind("# CRC32 ");
    ASSERT_NE(lineStart, std::string::npos);
    const auto hash = VEXO::CHashFunc::Create("CRC32");
    char expected[32];
    std::snprintf(expected, sizeof expected, "# CRC32 %x\r\n", hash->Calc(text.data(), lineStart));
    EXPECT_EQ(text.substr(lineStart), expected);
}

TEST_F(EveryTypeTree, ChecksumNoneWritesNoChecksumLine) {
    EXPECT_EQ(DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS, "NONE").find("# CRC32"), std::string::npos);
}

TEST_F(EveryTypeTree, AnUnknownChecksumIsUnsupported) {
    CStringOutputStream out;
    EXPECT_EQ(tree.Dump(nullptr, root, out, nullptr, 0, "MD5", nullptr, 1, 1, nullptr, 0, 0),
              VEXO::ERR_UNSUPPORTED);
}

// The fixture's list with one entry, ".cfg.list.0", open until the case ends.
class ListEntryTree : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        list = Open(".cfg.list");
        ASSERT_EQ(list->Create(&entry), VEXO::RES_OK);
    }
    void TearDown() override {
        if (entry != nullptr) {
            entry->Close();
        }
        list->Close();
        TreeFixture::TearDown();
    }

    CResource* list = nullptr;
    CResource* entry = nullptr;
};

TEST_F(ListEntryTree, RelativePathsStartBelowTheNodeWithoutAPrelude) {
    const std::string relative =
        DumpText(tree, list, CResourceTree::RELATIVE_PATHS, "NONE", nullptr, CResourceTree::PERSISTENT_ONLY);
    EXPECT_EQ(Body(relative), "#\r\n#\r\n0 index\r\n");
}

TEST_F(ListEntryTree, AbsolutePathsBelowTheRootWriteTheAncestorsFirstAsEntries) {
    const std::string absolute = DumpText(tree, entry, CResourceTree::ABSOLUTE_PATHS, "NONE");
    EXPECT_EQ(Body(absolute), "#\r\n#\r\n.cfg entry\r\n.cfg.list entry\r\n.cfg.list.0 index\r\n");
}

TEST_F(TreeFixture, PersistentOnlyWithoutDefaultsLeavesOutVolatileAndFactoryValues) {
    // Default value rights hold no persistence bit.
    ASSERT_EQ(VEXO::AddChild(cfg, new CServerResource("volatile", CResourceValue(1), CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(cfg, new CServerResource("factory", CResourceValue(3),
                                                      kFolder | CResource::RES_DEFAULT_HINTED)),
              VEXO::RES_OK);
    const std::string persistent = DumpText(tree, cfg, CResourceTree::RELATIVE_PATHS, "NONE", nullptr,
                                            CResourceTree::PERSISTENT_ONLY, CResourceTree::SKIP_DEFAULT);
    EXPECT_EQ(persistent.find("volatile"), std::string::npos);
    EXPECT_EQ(persistent.find("factory"), std::string::npos);
    EXPECT_NE(persistent.find("gain int32 12\r\n"), std::string::npos);
    const std::string everything = DumpText(tree, cfg, CResourceTree::RELATIVE_PATHS, "NONE");
    EXPECT_NE(everything.find("volatile int32 1"), std::string::npos);
    EXPECT_NE(everything.find("factory int32 3"), std::string::npos);
}

TEST_F(TreeFixture, ASetRestrictsTheDumpToItsMembersAndTheEntriesLeadingToThem) {
    VEXO::CResourceSet set;
    CResource* name = Open(".cfg.name");
    set.Add(name);
    name->Close();
    EXPECT_EQ(Body(DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS, "NONE", nullptr,
                            CResourceTree::FORCE_PERSISTENT, CResourceTree::INCLUDE_DEFAULT, &set)),
              "#\r\n#\r\n.cfg entry\r\n.cfg.name text \"cam\"\r\n");
}

TEST_F(TreeFixture, AGroupFilterKeepsTheValuesOfThatOwnerGroup) {
    CResource* gain = Open(".cfg.gain");
    static_cast<CServerResource*>(gain)->SetOwnerGID(6);
    gain->Close();
    const std::string group6 =
        DumpText(tree, cfg, CResourceTree::RELATIVE_PATHS, "NONE", nullptr, CResourceTree::FORCE_PERSISTENT,
                 CResourceTree::INCLUDE_DEFAULT, nullptr, 6);
    EXPECT_NE(group6.find("gain int32"), std::string::npos);
    EXPECT_EQ(group6.find("name text"), std::string::npos);
}

TEST_F(TreeFixture, NamesTheFormCannotCarryFailTheDump) {
    ASSERT_EQ(VEXO::AddChild(cfg, new CServerResource("with space", CResourceValue(1), kFolder)),
              VEXO::RES_OK);
    CStringOutputStream out;
    EXPECT_EQ(tree.Dump(nullptr, cfg, out, nullptr, 1, "NONE", nullptr, 1, 1, nullptr, 0, 0),
              VEXO::ERR_BAD_DATA);
    EXPECT_TRUE(out.Str().empty());  // nothing half-written
}

TEST_F(TreeFixture, PathsTheReaderRefusesFailTheDump) {
    // A chain of nodes whose deepest path is longer, or deeper, than a reload accepts: writing it would
    // give a file whose every reload fails.
    struct Chain {
        std::size_t levels;
        std::size_t nameBytes;
    };
    for (const Chain chain : {Chain{17, 255}, Chain{300, 1}}) {
        auto* top = new CServerResource("deep", CResource::RES_ENTRY, kFolder | CResource::RES_DELETE);
        ASSERT_EQ(VEXO::AddChild(cfg, top), VEXO::RES_OK);
        CServerResource* parent = top;
        for (std::size_t level = 1; level < chain.levels; ++level) {
            auto* child =
                new CServerResource(std::string(chain.nameBytes, 'n').c_str(), CResource::RES_ENTRY, kFolder);
            ASSERT_EQ(VEXO::AddChild(parent, child), VEXO::RES_OK);
            parent = child;
        }
        for (const auto pathType : {CResourceTree::ABSOLUTE_PATHS, CResourceTree::RELATIVE_PATHS}) {
            CStringOutputStream out;
            EXPECT_EQ(tree.Dump(nullptr, cfg, out, nullptr, pathType, "NONE", nullptr, 1, 1, nullptr, 0, 0),
                      VEXO::ERR_OUT_OF_RANGE)
                << chain.levels << " levels";
            EXPECT_TRUE(out.Str().empty());
        }
        CResource* deep = Open(".cfg.deep");
        ASSERT_NE(deep, nullptr);
        ASSERT_EQ(deep->Delete(CResource::RES_NO_WAIT, 0, nullptr), VEXO::RES_OK);
        delete deep;
    }
}

TEST_F(TreeFixture, DumpsLargerThanAReloadTakesFail) {
    // Three blocks of 12 MiB write as 72 MiB of hex lines, more than a reload reads.
    const std::string block(12U << 20, '\x5a');
    for (const char* name : {"b1", "b2", "b3"}) {
        const CResourceValue value(block.data(), static_cast<unsigned>(block.size()),
                                   CResourceValue::COPY_OWN, CResourceValue::HINT_NONE);
        ASSERT_EQ(VEXO::AddChild(cfg, new CServerResource(name, value, kFolder)), VEXO::RES_OK);
    }
    CStringOutputStream out;
    EXPECT_EQ(tree.Dump(nullptr, cfg, out, nullptr, CResourceTree::RELATIVE_PATHS, nullptr, nullptr, 1, 1,
                        nullptr, 0, 0),
              VEXO::ERR_OUT_OF_RANGE);
    EXPECT_TRUE(out.Str().empty());
}

struct BadInput {
    const char* name;
    std::string text;
    VEXO::RESULT result;
};

void PrintTo(const BadInput& c, std::ostream* out) {
    *out << c.name;
}

class MalformedReloadTest : public TreeFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(MalformedReloadTest, FailsAndLeavesTheTreeUnchanged) {
    const std::string before = Body(DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS));
    EXPECT_EQ(Reload(tree, root, GetParam().text), GetParam().result);
    EXPECT_EQ(Body(DumpText(tree, root, CResourceTree::ABSOLUTE_PATHS)), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedReloadTest,
    ::testing::Values(
        BadInput{"UnknownType", "cfg.gain int32 1\r\nnew.x frobnicate 1\r\n", VEXO::ERR_BAD_TOKEN},
        BadInput{"MissingType", "cfg.gain int32 1\r\nlonely\r\n", VEXO::ERR_BAD_TOKEN},
        BadInput{"BadInteger", "new.x int32 12x\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"IntegerOverflow", "new.x int32 99999999999\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"BadBool", "new.x bool maybe\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"BadDouble", "new.x double 1.5.5\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"Unquoted", "new.x text hello\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"Unterminated", "new.x text \"open\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"TrailingJunk", "new.x int32 5 6\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"BlockCutShort", "new.x transp 4\r\n# TR 0102\r\nnew.y int32 1\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"BlockAtEnd", "new.x transp 4\r\n# TR 0102\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"BlockTooLong", "new.x transp 2\r\n# TR 010203\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"BadHex", "new.x transp 2\r\n# TR 01zz\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"HugeBlock", "new.x transp 4000000000\r\n", VEXO::ERR_OUT_OF_RANGE},
        BadInput{"StrayBlockLine", "# TR 0102\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"EmptyElement", "cfg..gain int32 1\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"DeleteTheNodeItself", ". delete\r\n", VEXO::ERR_BAD_DATA},
        BadInput{"DeepNesting",
                 [] {
                     std::string path;
                     for (int i = 0; i < 300; ++i) {
                         path += ".n";
                     }
                     return path + " int32 1\r\n";
                 }(),
                 VEXO::ERR_OUT_OF_RANGE},
        BadInput{"LongLine", "new.x text \"" + std::string((1U << 20) + 8, 'a') + "\"\r\n",
                 VEXO::ERR_OUT_OF_RANGE},
        BadInput{"WrongTypeForExisting", "new.x int32 1\r\ncfg.gain text \"x\"\r\n",
                 VEXO::ERR_RES_WRONG_TYPE},
        BadInput{"ValueOnFolder", "new.x int32 1\r\ncfg int32 1\r\n", VEXO::ERR_RES_WRONG_TYPE},
        BadInput{"OutOfRangeLate",
                 "cfg.gain int32 55\r\nnew.x int32 1\r\nnew.y.z entry\r\ncfg.gain int32 500\r\n",
                 VEXO::ERR_OUT_OF_RANGE},
        BadInput{"JournalDeleteThenFail", "new.x int32 1\r\nnew delete\r\ncfg.gain int32 500\r\n",
                 VEXO::ERR_OUT_OF_RANGE}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// A one-value file body and its CRC-32 line.
class ChecksummedBody : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        const auto hash = VEXO::CHashFunc::Create(nullptr);
        char text[32];
        std::snprintf(text, sizeof text, "# CRC32 %x\r\n", hash->Calc(body.data(), body.size()));
        line = text;
    }

    int Gain() {
        CResource* gain = Open(".cfg.gain");
        const int value = VEXO::GetResourceValue(gain).second.GetInt();
        gain->Close();
        return value;
    }

    const std::string body = "#\r\ncfg.gain int32 77\r\n";
    std::string line;
};

TEST_F(ChecksummedBody, ARequiredChecksumRefusesAMissingWrongOrFollowedLine) {
    for (const std::string& text :
         {body, body + "# CRC32 1234\r\n", body + line + "cfg.gain int32 78\r\n"}) {  // nothing may follow it
        EXPECT_EQ(Reload(tree, root, text, 0, CResourceTree::HASH_REQUIRED), VEXO::ERR_BAD_CHECKSUM) << text;
        EXPECT_EQ(Gain(), 12);
    }
}

TEST_F(ChecksummedBody, AnIdTheFileDoesNotHoldIsRefused) {
    EXPECT_EQ(Reload(tree, root, body + line, 0, CResourceTree::HASH_REQUIRED, "SN1"),
              VEXO::ERR_ILLEGAL_MODE);
    EXPECT_EQ(Gain(), 12);
}

TEST_F(ChecksummedBody, AnUncheckedReloadReadsAWrongChecksumLineAsAComment) {
    EXPECT_EQ(Reload(tree, root, "# ID SN1\r\n" + body + "# CRC32 0\r\n", 0, CResourceTree::HASH_NONE, "SN1"),
              VEXO::RES_OK);
    EXPECT_EQ(Gain(), 77);
}

TEST_F(ChecksummedBody, AMatchingChecksumLoads) {
    EXPECT_EQ(Reload(tree, root, body + line, 0, CResourceTree::HASH_REQUIRED), VEXO::RES_OK);
    EXPECT_EQ(Gain(), 77);
}

TEST_F(TreeFixture, JournalLinesWithTimestampsLoad) {
    std::string block;
    for (int i = 0; i < 32; ++i) {
        block += "0a";
    }
    const std::string journal =
        "# JOURNAL\r\n"
        ".cfg.new entry\r\n"
        ".cfg.new.count int32 5 # 2024-01-02 03:04:05.678\r\n"
        ".cfg.new.text text \"a \"quoted\" b\" # 2024-01-02 03:04:05.679\r\n"
        ".cfg.new.blob transp 40\r\n# TR " +
        block + "\r\n# TR 0b0b0b0b0b0b0b0b # 2024-01-02 03:04:05.680\r\n" +
        ".cfg.new.gone int32 1 # ts\r\n"
        ".cfg.new.gone delete # 2024-01-02 03:04:05.681\r\n"
        ".cfg.list.3 index # ts\r\n";
    ASSERT_EQ(Reload(tree, root, journal), VEXO::RES_OK);
    CResource* text = Open(".cfg.new.text");
    EXPECT_STREQ(VEXO::GetResourceValue(text).second.GetAscii(), "a \"quoted\" b");  // the last quote closes
    text->Close();
    CResource* blob = Open(".cfg.new.blob");
    EXPECT_EQ(VEXO::GetResourceValue(blob).second.GetSize(), 40U);
    blob->Close();
    CResource* gone = nullptr;
    EXPECT_NE(tree.OpenResource(CResourcePath(".cfg.new.gone"), &gone), VEXO::RES_OK);
    CResource* index = Open(".cfg.list.3");
    EXPECT_EQ(index->Type(), CResource::RES_INDEX);
    index->Close();
}

// Journal mode deletes what the loading user may delete.
class DeletionEntries : public TreeFixture {
protected:
    void GrantDelete() {
        ASSERT_EQ(cfg->SetAttr(CResource::RES_DELETE, CResource::RES_RECURSIVE, CResource::RES_OP_ADD),
                  VEXO::RES_OK);
    }
};

TEST_F(DeletionEntries, WithoutTheDeleteRightAreRefused) {
    EXPECT_EQ(Reload(tree, root, "cfg.name delete\r\n"), VEXO::ERR_UNSUPPORTED);
}

TEST_F(DeletionEntries, LeaveANodeHeldOpenElsewhereAndChangeNothing) {
    GrantDelete();
    CResource* name = Open(".cfg.name");
    EXPECT_EQ(Reload(tree, root, "cfg.gain int32 13\r\ncfg.name delete\r\n"), VEXO::ERR_RES_NOT_CLOSED);
    CResource* gain = Open(".cfg.gain");
    EXPECT_EQ(VEXO::GetResourceValue(gain).second.GetInt(), 12);
    gain->Close();
    name->Close();
}

TEST_F(DeletionEntries, DeleteAClosedNodeAndPassOverAnAbsentOne) {
    GrantDelete();
    ASSERT_EQ(Reload(tree, root, "cfg.name delete\r\ncfg.absent delete\r\n"), VEXO::RES_OK);
    CResource* gone = nullptr;
    EXPECT_NE(tree.OpenResource(CResourcePath(".cfg.name"), &gone), VEXO::RES_OK);
}

TEST_F(DeletionEntries, InSettingsModeLeaveMarkersThatTheDumpWritesBack) {
    GrantDelete();
    ASSERT_EQ(
        Reload(tree, root, "cfg.gain delete\r\ncfg.absent delete\r\n", CResourceTree::RELOAD_SETTINGS_MODE),
        VEXO::RES_OK);
    CResource* gain = Open(".cfg.gain");
    EXPECT_NE(gain->GetAttr() & CResource::RES_DELETION_MARKER, 0U);
    gain->Close();
    const std::string text = DumpText(tree, cfg, CResourceTree::RELATIVE_PATHS, "NONE");
    EXPECT_NE(text.find("gain delete\r\n"), std::string::npos);
    EXPECT_NE(text.find("absent delete\r\n"), std::string::npos);
}

TEST_F(TreeFixture, SubscribersHearOnlyOfAppliedReloads) {
    CResource* gain = Open(".cfg.gain");
    std::vector<int> seen;
    unsigned handle = 0;
    ASSERT_EQ(static_cast<CServerResource*>(gain)->AddCallbackSubscr(
                  [&seen](const CResource::SubscrMsg& m) { seen.push_back(m.value.intValue); }, 1, handle),
              VEXO::RES_OK);
    EXPECT_EQ(Reload(tree, root, "cfg.gain int32 40\r\ncfg.gain int32 400\r\n"), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(Reload(tree, root, "cfg.gain int32 41\r\n"), VEXO::RES_OK);
    EXPECT_EQ(seen, (std::vector<int>{41}));
    gain->Close();
}

TEST_F(TreeFixture, ReloadBelowANodeTakesPathsFromThatNode) {
    ASSERT_EQ(Reload(tree, cfg, "gain int32 20\r\n.deeper.value double 2.5\r\n. entry\r\n"), VEXO::RES_OK);
    CResource* value = Open(".cfg.deeper.value");
    EXPECT_EQ(VEXO::GetResourceValue(value).second.GetDouble(), 2.5);
    value->Close();
}

TEST_F(TreeFixture, ReplaySetsValuesOnlyAndGoesOnPastLinesThatDoNotApply) {
    CStringInputStream in(
        "cfg.extra entry\r\ncfg.gain int32 21\r\ncfg.missing int32 1\r\ncfg.name text \"x\"\r\n");
    ASSERT_EQ(tree.Replay(root, in, 0, nullptr), VEXO::RES_OK);
    CResource* gain = Open(".cfg.gain");
    EXPECT_EQ(VEXO::GetResourceValue(gain).second.GetInt(), 21);
    gain->Close();
    CResource* extra = nullptr;
    EXPECT_NE(tree.OpenResource(CResourcePath(".cfg.extra"), &extra), VEXO::RES_OK);
}

TEST_F(TreeFixture, ReplayAndReloadRefuseANodeOfAnotherTree) {
    CServerResourceTree other;
    CResource* foreign = other.OpenRoot();
    CStringInputStream again("x int32 1\r\n");
    EXPECT_EQ(tree.Replay(foreign, again, 0, nullptr), VEXO::ERR_RES_NOT_IN_TREE);
    EXPECT_EQ(Reload(tree, foreign, "x int32 1\r\n"), VEXO::ERR_RES_NOT_IN_TREE);
    foreign->Close();
}

// The fixture's tree dumped from .cfg into a file of a temporary folder.
class DumpedFile : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        ASSERT_EQ(tree.Dump(cfg, file.c_str(), nullptr, CResourceTree::ABSOLUTE_PATHS, nullptr, nullptr,
                            CResourceTree::FORCE_PERSISTENT, CResourceTree::INCLUDE_DEFAULT, nullptr, 0, 0),
                  VEXO::RES_OK);
    }

    const tkv_test::TempFolder folder;
    const std::string file = (folder.path() / "default.rsc").string();
};

TEST_F(DumpedFile, ReloadsIntoAnotherTree) {
    CServerResourceTree copy;
    CResource* copyRoot = copy.OpenRoot();
    ASSERT_EQ(copy.Reload(copyRoot, file.c_str(), CResourceTree::HASH_REQUIRED, nullptr, 0, nullptr),
              VEXO::RES_OK);
    CResource* gain = nullptr;
    ASSERT_EQ(copy.OpenResource(CResourcePath(".cfg.gain"), &gain), VEXO::RES_OK);
    EXPECT_EQ(VEXO::GetResourceValue(gain).second.GetInt(), 12);
    gain->Close();
    copyRoot->Close();
}

TEST_F(DumpedFile, AMissingFileCannotBeOpenedForReading) {
    CServerResourceTree copy;
    CResource* copyRoot = copy.OpenRoot();
    EXPECT_EQ(
        copy.Reload(copyRoot, (folder.path() / "missing.rsc").string().c_str(), 0U, 0, nullptr, 0, nullptr),
        VEXO::ERR_CANT_OPEN_FOR_READING);
    copyRoot->Close();
}

TEST_F(DumpedFile, AFailedDumpLeavesTheFileItWouldHaveReplacedAlone) {
    const auto sizeBefore = std::filesystem::file_size(file);
    ASSERT_EQ(VEXO::AddChild(cfg, new CServerResource("bad name", CResourceValue(1), kFolder)), VEXO::RES_OK);
    EXPECT_EQ(tree.Dump(cfg, file.c_str(), nullptr, 0, nullptr, nullptr, 1, 1, nullptr, 0, 0),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(std::filesystem::file_size(file), sizeBefore);
}

TEST(CHashFuncTest, Crc32InOneRangeOrPieces) {
    const auto hash = VEXO::CHashFunc::Create("crc32");
    ASSERT_NE(hash, nullptr);
    EXPECT_STREQ(hash->Name(), "CRC32");
    EXPECT_EQ(hash->Calc("123456789", 9), 0xCBF43926U);
    EXPECT_EQ(hash->Calc("123456789", 9), 0xCBF43926U);  // each Calc stands alone
    hash->Reset();
    hash->Update("1234", 4);
    EXPECT_EQ(hash->Update("56789", 5), 0xCBF43926U);
    EXPECT_EQ(hash->Calc(nullptr, 0), 0U);
}

TEST(CHashFuncTest, NoneNamesNoFunction) {
    EXPECT_EQ(VEXO::CHashFunc::Create("NONE"), nullptr);
    EXPECT_TRUE(VEXO::CHashFunc::IsNone("none"));
}
