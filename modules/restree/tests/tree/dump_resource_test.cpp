#include <tkv_testing/temp_folder.h>
#include <vexo/dump_resource.h>

#include "tree_fixture.h"

#include <fstream>
#include <sstream>
#include <string>

using namespace treetest;
using VEXO::CDumpResource;
using VEXO::CResourcePath;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ".dump" with its seven option nodes and the "commit" trigger bound to them.
class DumpNodeFixture : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        dump = new CServerResource("dump", CResource::RES_ENTRY, 0x113);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, dump), VEXO::RES_OK);
        const char* choices[] = {"include_all", "include", "exclude", nullptr};
        CServerResource* options[] = {
            new CServerResource("file", CResourceValue(file.c_str()), 0x333),
            new CServerResource("node", CResourceValue(".cfg"), 0x333),
            new CServerResource("relativePaths", CResourceValue(true), 0x333),
            new CServerResource("forcePersistent", CResourceValue(true), 0x333),
            new CServerResource("includeDefault", CResourceValue(true), 0x333),
            new CServerResource("groupFilter",
                                CResourceValue("include_all", choices, CResourceValue::HINT_NONE, false),
                                0x333),
            new CServerResource("groupNames", CResourceValue(""), 0x333),
        };
        for (CServerResource* option : options) {
            ASSERT_EQ(VEXO::AddChild(dump, option), VEXO::RES_OK);
        }
        commit = new CDumpResource("commit", 0x113, options[0], options[1], options[2], options[3],
                                   options[4], options[5], options[6]);
        ASSERT_EQ(VEXO::AddChildAndOpen(dump, commit), VEXO::RES_OK);
    }

    void TearDown() override {
        commit->Close();
        dump->Close();
        TreeFixture::TearDown();
    }

    VEXO::RESULT Write(const char* option, const CResourceValue& value) {
        CResource* node = Open((std::string(".dump.") + option).c_str());
        const VEXO::RESULT result = node->Set(value, CResource::RES_NO_WAIT, 0, nullptr);
        node->Close();
        return result;
    }

    VEXO::RESULT Commit() { return commit->Set(CResourceValue(true), CResource::RES_NO_WAIT, 0, nullptr); }

    tkv_test::TempFolder dir;
    std::string file = dir.file("dump.rsc");
    CServerResource* dump = nullptr;
    CDumpResource* commit = nullptr;
};

}  // namespace

TEST_F(DumpNodeFixture, WritingTheTriggerDumpsWithTheBoundOptions) {
    ASSERT_EQ(Commit(), VEXO::RES_OK);
    const std::string relative = ReadFile(file);
    EXPECT_NE(relative.find("\r\ngain int32 12\r\n"), std::string::npos) << relative;
    EXPECT_NE(relative.find("# CRC32 "), std::string::npos);
}

TEST_F(DumpNodeFixture, AbsolutePathsWhenRelativeOnesAreTurnedOff) {
    ASSERT_EQ(Write("relativePaths", CResourceValue(false)), VEXO::RES_OK);
    ASSERT_EQ(Commit(), VEXO::RES_OK);
    const std::string absolute = ReadFile(file);
    EXPECT_NE(absolute.find("\r\n.cfg entry\r\n.cfg.gain int32 12\r\n"), std::string::npos) << absolute;
}

TEST_F(DumpNodeFixture, AnIncludedGroupKeepsOnlyItsValues) {
    ASSERT_EQ(Write("groupFilter", CResourceValue("include")), VEXO::RES_OK);
    ASSERT_EQ(Write("groupNames", CResourceValue("measure")), VEXO::RES_OK);
    ASSERT_EQ(Commit(), VEXO::RES_OK);
    EXPECT_EQ(ReadFile(file).find(".cfg.gain int32"), std::string::npos);
}

TEST_F(DumpNodeFixture, TheTriggerAlwaysReadsFalse) {
    ASSERT_EQ(Commit(), VEXO::RES_OK);
    EXPECT_FALSE(VEXO::GetResourceValue(commit).second.GetBool());
}

TEST_F(DumpNodeFixture, GroupFiltersADumpCannotApplyAreUnsupported) {
    struct Case {
        const char* filter;
        const char* names;
    };
    for (const Case c :
         {Case{"exclude", "measure"}, Case{"include", "measure user"}, Case{"include", "nobody"}}) {
        ASSERT_EQ(Write("groupFilter", CResourceValue(c.filter)), VEXO::RES_OK);
        ASSERT_EQ(Write("groupNames", CResourceValue(c.names)), VEXO::RES_OK);
        EXPECT_EQ(Commit(), VEXO::ERR_UNSUPPORTED_FEATURE) << c.filter << " " << c.names;
    }
}

TEST_F(DumpNodeFixture, AMissingNodeIsNotFound) {
    ASSERT_EQ(Write("node", CResourceValue(".nowhere")), VEXO::RES_OK);
    EXPECT_EQ(Commit(), VEXO::ERR_RES_NO_KEY_MATCH);
}

TEST_F(DumpNodeFixture, AFileInAMissingFolderCannotBeWritten) {
    ASSERT_EQ(Write("file", CResourceValue(dir.file("missing/dump.rsc").c_str())), VEXO::RES_OK);
    EXPECT_EQ(Commit(), VEXO::ERR_CANT_OPEN_FOR_WRITING);
}
