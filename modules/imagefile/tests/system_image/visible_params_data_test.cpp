// The visible-parameters part and its list nodes: the list lives in the tree, is mirrored below the
// registry, and travels as tree text.

#include <imagefile/system_image/visible_params_data.h>

#include <cstring>
#include <string>

#include <imagefile/system_image/visible_params_instr.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "part_test_support.h"

namespace {

using part_test::Bytes;
using VEXO::CResourceValue;

constexpr const char* kList = ".image.sysimgInstances.main.visibleParams.list";
constexpr const char* kRegistryList = ".registry.image.sysimg.visibleParams.list";
// Value nodes that every standalone image has.
constexpr const char* kParamA = "gimbal.gimbalData.rtkFlag";
constexpr const char* kParamB = "voiceComments.voiceCommentData.format";

class VisibleParams : public ::testing::Test {
protected:
    void SetUp() override {
        VEXO::CServerResource* root = tree.OpenServerRoot();
        ASSERT_EQ(VEXO::AddChild(root, new VEXO::CServerResource("registry", VEXO::CResource::RES_ENTRY,
                                                                 VEXO::CResource::RES_DEFAULT)),
                  VEXO::RES_OK);
        root->Close();
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        image->SetDistrState(1);
        part = dynamic_cast<CVisibleParamsData*>(image->GetPart(SYSIMG_VISIBLE_PARAMS_DATA));
        ASSERT_NE(part, nullptr);
    }

    VEXO::OpenedNode Open(const std::string& path) {
        VEXO::OpenedNode node;
        tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
        return node;
    }
    // Adds an entry to the list and sets its "param".
    VEXO::RESULT AddEntry(const char* param) {
        VEXO::OpenedNode list = Open(kList);
        VEXO::OpenedNode entry;
        if (const VEXO::RESULT created = list->Create(entry.out()); created != VEXO::RES_OK) {
            return created;
        }
        VEXO::OpenedNode leaf;
        entry->OpenChild(VEXO::CResourcePath("param"), leaf.out());
        return leaf->Set(CResourceValue(param));
    }
    // The "param" texts of the node's entries, in order.
    std::vector<std::string> Params(const char* listPath) {
        std::vector<std::string> params;
        VEXO::OpenedNode list = Open(listPath);
        if (!list) {
            return params;
        }
        for (int i = 0; i < list->GetChildCount(); ++i) {
            VEXO::OpenedNode entry;
            VEXO::OpenedNode leaf;
            CResourceValue value;
            if (tree.OpenResource(list.get(), static_cast<unsigned>(i), entry.out()) == VEXO::RES_OK &&
                entry->OpenChild(VEXO::CResourcePath("param"), leaf.out()) == VEXO::RES_OK &&
                leaf->Get(value) == VEXO::RES_OK) {
                params.emplace_back(value.GetAscii());
            }
        }
        return params;
    }
    Bytes Extract(VEXO::RESULT expected = VEXO::RES_OK) {
        CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(part->ExtractDataBlock(out, 0, 0), expected);
        if (expected == VEXO::RES_OK) {
            EXPECT_EQ(out.GetRevision(), 100u);
        }
        return part_test::BytesOf(out);
    }
    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision = 100) {
        CResourceValue value = part_test::RecordValue(bytes, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    CVisibleParamsData* part = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(VisibleParams, ParamAcceptsOnlyAnExistingValueNodeBelowTheImage) {
    ASSERT_EQ(AddEntry(kParamA), VEXO::RES_OK);
    for (const char* refused :
         {"", ".registry", "..registry", "gimbal..gimbalData.rtkFlag", "gimbal.", "gimbal",
          "gimbal.gimbalData.nothing", "gimbal.gimbalData.rtkFlag ", "gimbal\t.gimbalData.rtkFlag"}) {
        VEXO::OpenedNode leaf = Open(std::string(kList) + ".0.param");
        EXPECT_EQ(leaf->Set(CResourceValue(refused)), VEXO::ERR_BAD_DATA) << refused;
    }
    VEXO::OpenedNode leaf = Open(std::string(kList) + ".0.param");
    EXPECT_NE(leaf->Set(CResourceValue(7)), VEXO::RES_OK);  // no text: the tree refuses the type
    EXPECT_EQ(Params(kList), Strings{kParamA});
}

TEST_F(VisibleParams, ListIsWrittenAsHeaderAndTreeTextAndReadBackWithItsRegistryMirror) {
    Extract(VEXO::ERR_NOT_FOUND);  // an empty list writes nothing
    ASSERT_EQ(AddEntry(kParamA), VEXO::RES_OK);
    ASSERT_EQ(AddEntry(kParamB), VEXO::RES_OK);
    const Bytes record = Extract();
    ASSERT_GT(record.size(), sizeof(VISIBLE_PARAMS_HDR_T));
    VISIBLE_PARAMS_HDR_T header{};
    std::memcpy(&header, record.data(), sizeof header);
    EXPECT_EQ(header.endianTest, 0x35);
    EXPECT_EQ(header.listPresent, 1);
    EXPECT_EQ(header.entryCount, 2);
    EXPECT_EQ(header.entryRevision, 100);
    EXPECT_EQ(header.reserved, 0u);
    const std::string text(record.begin() + sizeof header, record.end());
    EXPECT_NE(text.find(std::string("0.param text \"") + kParamA + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("1.param text \"") + kParamB + "\""), std::string::npos) << text;
    // No time of writing: saving an unchanged image gives the same record.
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    EXPECT_EQ(text.find("CRC32"), std::string::npos);

    // Reading replaces every entry of the list and of its registry mirror.
    ASSERT_EQ(part->SetInvalid(), VEXO::RES_OK);
    ASSERT_EQ(AddEntry(kParamB), VEXO::RES_OK);
    ASSERT_EQ(Insert(record), VEXO::RES_OK);
    EXPECT_EQ(Params(kList), (Strings{kParamA, kParamB}));
    EXPECT_EQ(Params(kRegistryList), (Strings{kParamA, kParamB}));
    EXPECT_EQ(Extract(), record);

    // A record without entries empties both; the tree answers that there was nothing to copy.
    Bytes empty(record.begin(), record.begin() + sizeof header);
    EXPECT_NE(Insert(empty), VEXO::RES_OK);
    EXPECT_TRUE(Params(kList).empty());
    EXPECT_TRUE(Params(kRegistryList).empty());
}

TEST_F(VisibleParams, RefusedRecordsLeaveTheListAndOutsidePathsAreNotTaken) {
    ASSERT_EQ(AddEntry(kParamA), VEXO::RES_OK);
    const Bytes record = Extract();
    EXPECT_EQ(Insert(Bytes(record.begin(), record.begin() + 11)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Insert(record, 200), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Insert(record, 99), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Params(kList), Strings{kParamA});

    // A record whose entries name nodes outside the image: the list's leaves do not take them.
    const std::string text =
        "0 index\r\n0.param text \"..registry\"\r\n1 index\r\n1.param text \".registry\"\r\n";
    Bytes hostile(record.begin(), record.begin() + sizeof(VISIBLE_PARAMS_HDR_T));
    hostile.insert(hostile.end(), text.begin(), text.end());
    Insert(hostile);
    for (const std::string& param : Params(kList)) {
        EXPECT_TRUE(param.empty()) << param;
    }
    // Text that is no tree text is the reload's failure.
    const std::string garbage = "0.param bogus 1\r\n";
    Bytes broken(record.begin(), record.begin() + sizeof(VISIBLE_PARAMS_HDR_T));
    broken.insert(broken.end(), garbage.begin(), garbage.end());
    EXPECT_NE(Insert(broken), VEXO::RES_OK);
}

TEST_F(VisibleParams, PushKeepsTheListUntilPop) {
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(AddEntry(kParamA), VEXO::RES_OK);
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    EXPECT_EQ(Params(".image.sysimgInstances.main.visibleParams.listPushed"), Strings{kParamA});
    ASSERT_EQ(AddEntry(kParamB), VEXO::RES_OK);
    // Still pushed: a second push leaves the saved list alone.
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    EXPECT_EQ(Params(".image.sysimgInstances.main.visibleParams.listPushed"), Strings{kParamA});
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(Params(kList), Strings{kParamA});

    ASSERT_EQ(part->DeleteTree(VEXO::CResourcePath("list")), VEXO::RES_OK);
    EXPECT_TRUE(Params(kList).empty());
    EXPECT_EQ(part->DeleteTree(VEXO::CResourcePath("nothing")), VEXO::RES_OK);
}

TEST_F(VisibleParams, CreatedEntriesMarkThePartUpdated) {
    const unsigned before = part->GetChangeCounter();
    ASSERT_EQ(AddEntry(kParamA), VEXO::RES_OK);
    EXPECT_GT(part->GetChangeCounter(), before);
}

TEST(VisibleParamsTreeless, RecordIsKeptAndWrittenBackUnchanged) {
    part_test::TreelessPart<CVisibleParamsData> s(SYSIMG_VISIBLE_PARAMS_DATA);
    Bytes record(12, 0);
    record[0] = 0x35;
    const std::string text = "0 index\r\n0.param text \"anything\"\r\n";
    record.insert(record.end(), text.begin(), text.end());
    ASSERT_EQ(s.Insert(record, 150), VEXO::RES_OK);
    EXPECT_EQ(s.Extract(), record);
    EXPECT_EQ(s.Insert(Bytes(11, 0)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(s.Extract(), record);
    ASSERT_EQ(s.part->SetInvalid(), VEXO::RES_OK);
    EXPECT_TRUE(s.Extract().empty());
}

TEST(VisibleParamPath, PlainRelativePaths) {
    EXPECT_TRUE(CResVisibleParam::IsPlainRelativePath("a"));
    EXPECT_TRUE(CResVisibleParam::IsPlainRelativePath("a.b.c"));
    for (const char* text : {"", ".", ".a", "a.", "a..b", "..", "a b", "a.\x7f"}) {
        EXPECT_FALSE(CResVisibleParam::IsPlainRelativePath(text)) << text;
    }
    EXPECT_FALSE(CResVisibleParam::IsPlainRelativePath(nullptr));
}

}  // namespace
