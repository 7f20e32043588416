#pragma once
// A small tree most node and tree tests start from:
//   .            (root)
//   .cfg         plain node, subscribable, persistent
//   .cfg.gain    int32 12, limits 0..100, persistent
//   .cfg.name    text "cam", persistent
//   .cfg.list    plain node with create rights, subscribable, persistent
// The default rights (RES_DEFAULT) hold no create right; cfg stays open for the test.

#include <vexo/platform/users.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

namespace treetest {

using VEXO::CResource;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CServerResourceTree;

class TreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        set_user_id(0);
        set_group_id(0);
        root = tree.OpenServerRoot();
        cfg = new CServerResource("cfg", CResource::RES_ENTRY,
                                  CResource::RES_DEFAULT | CResource::RES_SUBSCR | CResource::RES_PERSISTENT);
        ASSERT_EQ(root->AddChild(cfg), VEXO::RES_OK);
        ASSERT_EQ(VEXO::AddChild(cfg, new CServerResource("gain", CResourceValue(12, 0, 100),
                                                          CResource::RES_DEFAULT | CResource::RES_SUBSCR |
                                                              CResource::RES_PERSISTENT)),
                  VEXO::RES_OK);
        ASSERT_EQ(
            VEXO::AddChild(cfg, new CServerResource("name", CResourceValue("cam"),
                                                    CResource::RES_DEFAULT | CResource::RES_PERSISTENT)),
            VEXO::RES_OK);
        ASSERT_EQ(
            VEXO::AddChild(cfg, new CServerResource("list", CResource::RES_ENTRY,
                                                    CResource::RES_DEFAULT | CResource::RES_SUBSCR |
                                                        CResource::RES_PERSISTENT | CResource::RES_CREATE)),
            VEXO::RES_OK);
        cfg->Open();
    }

    void TearDown() override {
        VEXO::CloseServerResource(cfg);
        VEXO::CloseServerResource(root);
        set_user_id(0);
        set_group_id(0);
    }

    // Opens a node by absolute path; the test closes it.
    CResource* Open(const char* path) {
        CResource* node = nullptr;
        EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(path), &node), VEXO::RES_OK) << path;
        return node;
    }

    CServerResourceTree tree;
    CServerResource* root = nullptr;
    CServerResource* cfg = nullptr;  // owned by the tree, opened once by the fixture
};

}  // namespace treetest
