#include "tree_fixture.h"

#include <vexo/resource_set.h>
#include <vexo/resource_value_set.h>

#include <memory>

using namespace treetest;
using VEXO::CResourcePath;

TEST_F(TreeFixture, AnAbsolutePathOpensTheNodeAndComesBack) {
    CResource* node = nullptr;
    for (const char* path : {".cfg.gain", "cfg.gain"}) {  // the leading dot is optional
        ASSERT_EQ(tree.OpenResource(CResourcePath(path), &node), VEXO::RES_OK) << path;
        CResourcePath absolute;
        ASSERT_EQ(tree.GetAbsolutePath(node, absolute), VEXO::RES_OK);
        EXPECT_STREQ(absolute.AsChar(), ".cfg.gain");
        EXPECT_EQ(tree.GetLevelsDown(node), 2U);
        node->Close();
    }
}

TEST_F(TreeFixture, TheRootIsTheDotZeroLevelsDown) {
    CResource* node = nullptr;
    ASSERT_EQ(tree.OpenResource(CResourcePath("."), &node), VEXO::RES_OK);
    EXPECT_EQ(node, root);
    CResourcePath rootPath;
    tree.GetAbsolutePath(node, rootPath);
    EXPECT_STREQ(rootPath.AsChar(), ".");
    EXPECT_EQ(tree.GetLevelsDown(node), 0U);
    node->Close();
}

TEST_F(TreeFixture, AFailedOpenLeavesTheOutputAlone) {
    CResource* untouched = reinterpret_cast<CResource*>(0x1);
    EXPECT_EQ(tree.OpenResource(CResourcePath(".cfg.missing"), &untouched), VEXO::ERR_RES_NO_KEY_MATCH);
    EXPECT_EQ(tree.OpenResource(CResourcePath(".cfg..gain"), &untouched), VEXO::ERR_RES_NO_KEY_MATCH);
    EXPECT_EQ(untouched, reinterpret_cast<CResource*>(0x1));
}

TEST_F(TreeFixture, APathBelowANodeOpensAndComesBackRelative) {
    CResource* node = nullptr;
    ASSERT_EQ(tree.OpenResource(cfg, CResourcePath("name"), &node), VEXO::RES_OK);
    EXPECT_STREQ(VEXO::GetResourceValue(node).second.GetAscii(), "cam");
    CResourcePath relative;
    ASSERT_EQ(tree.GetRelativePath(root, node, relative), VEXO::RES_OK);
    EXPECT_STREQ(relative.AsChar(), "cfg.name");
    node->Close();
}

TEST_F(TreeFixture, NodesOfAnotherTreeOrNoNodeAreRefused) {
    CServerResourceTree other;
    CResource* foreign = other.OpenRoot();
    CResourcePath path;
    CResource* node = nullptr;
    EXPECT_EQ(tree.GetAbsolutePath(foreign, path), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(tree.GetAbsolutePath(nullptr, path), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(tree.GetLevelsDown(foreign), VEXO::ERR_RES_NOT_IN_TREE);
    EXPECT_EQ(tree.GetLevelsDown(nullptr), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(tree.OpenResource(foreign, CResourcePath("x"), &node), VEXO::ERR_RES_NOT_IN_TREE);
    foreign->Close();
}

TEST_F(TreeFixture, OpenResourcesFillsASet) {
    VEXO::CResourceValueSet paths;
    paths.AddVal(CResourceValue(".cfg.gain"));
    paths.AddVal(CResourceValue(".nope"));
    paths.AddVal(CResourceValue("cfg.name"));
    VEXO::CResourceSet nodes;
    EXPECT_EQ(tree.OpenResources(paths, nodes), VEXO::ERR_RES_NO_KEY_MATCH);  // the first failure
    EXPECT_EQ(nodes.GetCount(), 2U);
    EXPECT_EQ(tree.CloseResources(nodes), VEXO::RES_OK);
    EXPECT_EQ(nodes.GetCount(), 0U);
}

// A list whose entries get a "label" child when they are created, as image parts do.
class LabelList : public CServerResource {
public:
    LabelList()
        : CServerResource("labels", CResource::RES_ENTRY,
                          CResource::RES_DEFAULT | CResource::RES_CREATE | CResource::RES_DELETE) {}
    VEXO::RESULT CreateImpl(CServerResource* entry) override {
        ++created;
        return VEXO::AddChild(entry,
                              new CServerResource("label", CResourceValue(""), CResource::RES_DEFAULT));
    }
    int created = 0;
};

// The master: two instances with labels, a value and one the target lacks; the target: a label list
// with a count of its own.
class MasterAndTarget : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        master = new CServerResource("master", CResource::RES_ENTRY, CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, master), VEXO::RES_OK);
        for (const char* name : {"0", "1"}) {
            auto* entry = new CServerResource(name, CResource::RES_INDEX, CResource::RES_DEFAULT);
            ASSERT_EQ(VEXO::AddChild(master, entry), VEXO::RES_OK);
            ASSERT_EQ(VEXO::AddChild(
                          entry, new CServerResource("label", CResourceValue(name), CResource::RES_DEFAULT)),
                      VEXO::RES_OK);
        }
        ASSERT_EQ(
            VEXO::AddChild(master, new CServerResource("count", CResourceValue(2), CResource::RES_DEFAULT)),
            VEXO::RES_OK);
        ASSERT_EQ(
            VEXO::AddChild(master, new CServerResource("unknown", CResourceValue(9), CResource::RES_DEFAULT)),
            VEXO::RES_OK);

        target = new LabelList;
        ASSERT_EQ(VEXO::AddChildAndOpen(root, target), VEXO::RES_OK);
        ASSERT_EQ(
            VEXO::AddChild(target, new CServerResource("count", CResourceValue(0), CResource::RES_DEFAULT)),
            VEXO::RES_OK);
    }
    void TearDown() override {
        target->Close();
        master->Close();
        TreeFixture::TearDown();
    }

    CServerResource* master = nullptr;
    LabelList* target = nullptr;
};

TEST_F(MasterAndTarget, CreateFromMasterRecreatesInstancesAndCopiesValues) {
    ASSERT_EQ(tree.CreateFromMaster(target, master), VEXO::RES_OK);
    EXPECT_EQ(target->created, 2);  // the target's own create hook made the entries
    CResource* label = Open(".labels.1.label");
    EXPECT_STREQ(VEXO::GetResourceValue(label).second.GetAscii(), "1");
    label->Close();
    CResource* count = Open(".labels.count");
    EXPECT_EQ(VEXO::GetResourceValue(count).second.GetInt(), 2);
    count->Close();
    CResource* missing = nullptr;
    EXPECT_NE(tree.OpenResource(CResourcePath(".labels.unknown"), &missing), VEXO::RES_OK);  // not matched
}

TEST_F(MasterAndTarget, CreateFromMasterRefusesNoTargetAndAnEmptyMaster) {
    EXPECT_EQ(tree.CreateFromMaster(nullptr, master), VEXO::ERR_BAD_DATA);
    CResource* empty = Open(".cfg.list");
    EXPECT_EQ(tree.CreateFromMaster(target, empty), VEXO::ERR_RES_NO_KEY_MATCH);
    empty->Close();
}

TEST_F(MasterAndTarget, DeleteInstancesKeepsTheOtherChildren) {
    ASSERT_EQ(tree.CreateFromMaster(target, master), VEXO::RES_OK);
    EXPECT_EQ(tree.DeleteInstances(target), VEXO::RES_OK);
    EXPECT_EQ(target->GetChildCount(), 1);  // "count" stays
}

TEST_F(TreeFixture, CreateFromRegistryUsesTheNodeAtTheSamePath) {
    auto* registry = new CServerResource("registry", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, registry), VEXO::RES_OK);
    auto* stored = new CServerResource("labels", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(registry, stored), VEXO::RES_OK);
    auto* entry = new CServerResource("5", CResource::RES_INDEX, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(stored, entry), VEXO::RES_OK);
    ASSERT_EQ(
        VEXO::AddChild(entry, new CServerResource("label", CResourceValue("five"), CResource::RES_DEFAULT)),
        VEXO::RES_OK);

    auto* target = new LabelList;
    ASSERT_EQ(VEXO::AddChildAndOpen(root, target), VEXO::RES_OK);
    ASSERT_EQ(tree.CreateFromRegistry(target, registry), VEXO::RES_OK);
    CResource* label = Open(".labels.5.label");
    EXPECT_STREQ(VEXO::GetResourceValue(label).second.GetAscii(), "five");
    label->Close();
    EXPECT_EQ(tree.CreateFromRegistry(cfg, registry), VEXO::ERR_RES_NO_KEY_MATCH);
    EXPECT_EQ(tree.CreateFromRegistry(target, nullptr), VEXO::ERR_BAD_DATA);
    target->Close();
    registry->Close();
}

TEST(CServerResourceTreeTest, TearDownDeletesNodesStillOpen) {
    auto tree = std::make_unique<CServerResourceTree>();
    CServerResource* root = tree->OpenServerRoot();
    ASSERT_EQ(VEXO::AddChild(root, new CServerResource("a", CResourceValue(1),
                                                       CResource::RES_DEFAULT | CResource::RES_DELETE)),
              VEXO::RES_OK);
    CResource* held = nullptr;
    ASSERT_EQ(tree->OpenResource(CResourcePath(".a"), &held), VEXO::RES_OK);
    held->Open();  // held twice: somebody else still uses it
    EXPECT_EQ(held->Delete(), VEXO::ERR_RES_NOT_CLOSED);
    EXPECT_EQ(tree->SetOperatingMode(CServerResourceTree::MODE_TEARDOWN), VEXO::RES_OK);
    ASSERT_EQ(held->Delete(), VEXO::RES_OK);  // tear-down ignores the open count
    delete held;
    tree.reset();  // the root, still open, goes with its tree
}
