#include "tree_fixture.h"

#include <vexo/resource_set.h>
#include <vexo/shadow_resource.h>
#include <vexo/streams.h>
#include <vexo/trig_resource.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace treetest;
using VEXO::CResourcePath;

TEST(CServerResourceTest, DefaultAttributesExpandByKind) {
    const CServerResource folder("f", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    const CServerResource instance("i", CResource::RES_INDEX, CResource::RES_DEFAULT | CResource::RES_SUBSCR);
    const CServerResource value("v", CResourceValue::RES_VAL_INT32, CResource::RES_DEFAULT);
    const CServerResource plain("p", CResourceValue(1), 0x13);
    EXPECT_EQ(folder.GetAttr(), 0x11113U);
    EXPECT_EQ(instance.GetAttr(), 0x15113U);
    EXPECT_EQ(value.GetAttr(), 0x10033U);
    EXPECT_EQ(plain.GetAttr(), 0x13U);
}

TEST_F(TreeFixture, DestroyingAnAttachedNodeUnlinksIt) {
    auto* stray = new CServerResource("stray", CResourceValue(1), CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(cfg, stray), VEXO::RES_OK);
    delete stray;  // without Delete: a caller's mistake, but the tree keeps no dangling child
    EXPECT_EQ(cfg->GetChildCount(), 3);
    CResource* gone = nullptr;
    EXPECT_EQ(cfg->OpenChild(CResourcePath("stray"), &gone), VEXO::ERR_RES_NO_KEY_MATCH);
}

TEST_F(TreeFixture, OpenAndCloseCountsHoldAtZero) {
    CResource* gain = Open(".cfg.gain");
    EXPECT_EQ(gain->GetOpenCount(), 1);
    gain->Open();
    EXPECT_EQ(gain->GetOpenCount(), 2);
    EXPECT_EQ(gain->Close(), VEXO::RES_OK);
    EXPECT_EQ(gain->Close(), VEXO::RES_OK);
    EXPECT_EQ(gain->Close(), VEXO::ERR_ALREADY_CLOSED);
    EXPECT_EQ(gain->GetOpenCount(), 0);
    CResourceValue value;
    EXPECT_EQ(gain->Get(value), VEXO::ERR_RES_NOT_OPEN);  // still in the tree, just not open
    CResource* again = Open(".cfg.gain");
    EXPECT_EQ(again, gain);
    again->Close();
}

TEST_F(TreeFixture, AddChildRefusals) {
    auto duplicate = std::make_unique<CServerResource>("gain", CResourceValue(1), CResource::RES_DEFAULT);
    EXPECT_EQ(cfg->AddChild(duplicate.get()), VEXO::ERR_RES_NOT_UNIQUE);
    auto dotted = std::make_unique<CServerResource>("a.b", CResourceValue(1), CResource::RES_DEFAULT);
    EXPECT_EQ(cfg->AddChild(dotted.get()), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(cfg->AddChild(cfg), VEXO::ERR_BAD_PARAMETER);
    CServerResource* ownAncestor = root;
    EXPECT_EQ(cfg->AddChild(ownAncestor), VEXO::ERR_BAD_PARAMETER);
    // The free function destroys a refused node (the sanitizer checks the leak).
    EXPECT_EQ(VEXO::AddChild(cfg, new CServerResource("gain", CResourceValue(1), 0)),
              VEXO::ERR_RES_NOT_UNIQUE);
}

TEST(CServerResourceTest, ADetachedNodeIsCheckedForOpenThenForTree) {
    CServerResource detached("loose", CResourceValue(1), CResource::RES_DEFAULT);
    CResourceValue value;
    EXPECT_EQ(detached.Get(value), VEXO::ERR_RES_NOT_OPEN);
    detached.Open();
    EXPECT_EQ(detached.Get(value), VEXO::ERR_RES_NOT_IN_TREE);
    EXPECT_EQ(detached.Set(CResourceValue(2)), VEXO::ERR_RES_NOT_IN_TREE);
    detached.Close();
}

TEST_F(TreeFixture, SetChecksTheTypeThenTheLimits) {
    CResource* gain = Open(".cfg.gain");
    EXPECT_EQ(gain->Set(CResourceValue("twelve")), VEXO::ERR_RES_WRONG_TYPE);
    EXPECT_EQ(gain->Set(CResourceValue(101)), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(gain->Set(CResourceValue(42)), VEXO::RES_OK);
    CResourceValue value;
    ASSERT_EQ(gain->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 42);
    int minimum = 0;
    int maximum = 0;
    EXPECT_EQ(value.GetLimits(minimum, maximum), VEXO::RES_OK);  // the out value takes the node's limits
    EXPECT_EQ(maximum, 100);
    gain->Close();
}

TEST_F(TreeFixture, AFolderHoldsNoValue) {
    EXPECT_EQ(cfg->Set(CResourceValue(1)), VEXO::ERR_RES_WRONG_TYPE);
}

TEST_F(TreeFixture, RightsFollowPerThreadUserAndGroup) {
    // Owner 7, group 3: owner read/write, group read, others nothing.
    auto* secret = new CServerResource("secret", CResourceValue(1), 0x13);
    secret->SetOwnerUID(7);
    secret->SetOwnerGID(3);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, secret), VEXO::RES_OK);
    CResourceValue value;
    struct Case {
        std::uint16_t user;
        std::uint16_t group;
        VEXO::RESULT get;
        VEXO::RESULT set;
        VEXO::RESULT setAttr;
    };
    const Case cases[] = {
        {0, 0, VEXO::RES_OK, VEXO::RES_OK, VEXO::RES_OK},  // user 0 has the owner's rights
        {7, 9, VEXO::RES_OK, VEXO::RES_OK, VEXO::RES_OK},
        {8, 3, VEXO::RES_OK, VEXO::ERR_UNSUPPORTED, VEXO::ERR_PERMISSION_DENIED},
        {8, 4, VEXO::ERR_UNSUPPORTED, VEXO::ERR_UNSUPPORTED, VEXO::ERR_PERMISSION_DENIED},
    };
    for (const Case& c : cases) {
        set_user_id(c.user);
        set_group_id(c.group);
        EXPECT_EQ(secret->Get(value), c.get) << c.user;
        EXPECT_EQ(secret->Set(CResourceValue(2)), c.set) << c.user;
        EXPECT_EQ(secret->SetAttr(0x13, CResource::RES_NOT_RECURSIVE, CResource::RES_OP_ASSIGN), c.setAttr)
            << c.user;
        // An explicit identity overrides the thread's.
        const CResource::USER_IDENT_T owner{7, 0, 0};
        EXPECT_EQ(secret->Get(value, &owner), VEXO::RES_OK);
    }
    set_user_id(0);
    secret->Close();
}

TEST_F(TreeFixture, OpenChildNeedsTheReadRightOfNonRootUsers) {
    auto* closed = new CServerResource("closed", CResource::RES_ENTRY, CResource::RES_DELETE);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, closed), VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(closed, new CServerResource("inner", CResourceValue(1), CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    CResource* inner = nullptr;
    ASSERT_EQ(closed->OpenChild(CResourcePath("inner"), &inner), VEXO::RES_OK);  // user 0 may always look
    inner->Close();
    set_user_id(5);
    inner = nullptr;
    EXPECT_EQ(closed->OpenChild(CResourcePath("inner"), &inner), VEXO::ERR_PERMISSION_DENIED);
    EXPECT_EQ(closed->OpenChild(CResource::RES_FIRST_CHILD, &inner), VEXO::ERR_PERMISSION_DENIED);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(tree.OpenResource(CResourcePath(".cfg.closed.inner"), &inner), VEXO::ERR_PERMISSION_DENIED);
    set_user_id(0);
    closed->Close();
}

TEST_F(TreeFixture, SetAttrOperatorsAndRecursion) {
    ASSERT_EQ(cfg->SetAttr(CResource::RES_SYNC, CResource::RES_RECURSIVE, CResource::RES_OP_ADD),
              VEXO::RES_OK);
    CResource* gain = Open(".cfg.gain");
    EXPECT_NE(gain->GetAttr() & CResource::RES_SYNC, 0U);
    ASSERT_EQ(cfg->SetAttr(CResource::RES_SYNC, CResource::RES_RECURSIVE, CResource::RES_OP_REMOVE),
              VEXO::RES_OK);
    EXPECT_EQ(gain->GetAttr() & CResource::RES_SYNC, 0U);
    ASSERT_EQ(cfg->SetAttr(CResource::RES_DEFAULT, CResource::RES_RECURSIVE, CResource::RES_OP_ASSIGN),
              VEXO::RES_OK);
    EXPECT_EQ(cfg->GetAttr(), 0x11113U);
    EXPECT_EQ(gain->GetAttr(), 0x10033U);
    gain->Close();
}

TEST_F(TreeFixture, IterationRunsPastTheEndOnce) {
    std::vector<std::string> names;
    CResource* child = nullptr;
    ASSERT_EQ(cfg->OpenChild(CResource::RES_FIRST_CHILD, &child), VEXO::RES_OK);
    while (child != nullptr) {
        CResourcePath name;
        child->GetName(name);
        names.emplace_back(name.AsChar());
        CResource* next = reinterpret_cast<CResource*>(0x1);
        const VEXO::RESULT result = child->Iterate(&next);
        if (result != VEXO::RES_OK) {
            EXPECT_EQ(result, VEXO::ERR_RES_NO_KEY_MATCH);
            EXPECT_EQ(next, nullptr);
        }
        child->Close();
        child = next;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"gain", "name", "list"}));
    EXPECT_EQ(cfg->GetChildCount(), 3);
}

TEST_F(TreeFixture, LastChildAndParentLookups) {
    CResource* last = nullptr;
    ASSERT_EQ(cfg->OpenChild(CResource::RES_LAST_CHILD, &last), VEXO::RES_OK);
    EXPECT_EQ(last->Type(), CResource::RES_ENTRY);
    CResource* none = nullptr;
    EXPECT_EQ(last->OpenChild(CResource::RES_FIRST_CHILD, &none), VEXO::ERR_RES_NO_KEY_MATCH);
    EXPECT_EQ(none, nullptr);
    CResource* parent = nullptr;
    ASSERT_EQ(last->OpenParent(&parent), VEXO::RES_OK);
    EXPECT_EQ(parent, cfg);
    parent->Close();
    last->Close();
}

// The fixture's list open, with the instances a case creates closed or deleted at its end.
class ListInstances : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        list = Open(".cfg.list");
    }
    void TearDown() override {
        list->Close();
        TreeFixture::TearDown();
    }

    static std::string NameOf(CResource* node) {
        CResourcePath name;
        node->GetName(name);
        return name.AsChar();
    }

    // Creates the instances "0" and "1"; the case closes them.
    void CreateTwo() {
        ASSERT_EQ(list->Create(&first), VEXO::RES_OK);
        ASSERT_EQ(list->Create(&second), VEXO::RES_OK);
    }

    CResource* list = nullptr;
    CResource* first = nullptr;
    CResource* second = nullptr;
};

TEST_F(ListInstances, CreateNumbersInstancesFromZero) {
    ASSERT_NO_FATAL_FAILURE(CreateTwo());
    EXPECT_EQ(NameOf(first), "0");
    EXPECT_EQ(NameOf(second), "1");
    EXPECT_EQ(first->Type(), CResource::RES_INDEX);
    EXPECT_EQ(first->GetAttr(), 0x1511BU);  // the list's subscription bit, delete right, default rights
    first->Close();
    second->Close();
}

TEST_F(ListInstances, CreateRefusesATakenNameAndANodeWithoutTheCreateRight) {
    ASSERT_NO_FATAL_FAILURE(CreateTwo());
    CResource* named = nullptr;
    EXPECT_EQ(list->Create(CResourcePath("1"), &named), VEXO::ERR_RES_NOT_UNIQUE);
    CResource* gain = Open(".cfg.gain");
    EXPECT_EQ(gain->Create(&named), VEXO::ERR_UNSUPPORTED);  // a value node has no create right
    gain->Close();
    first->Close();
    second->Close();
}

TEST_F(ListInstances, DeleteSparesANodeHeldOpenElsewhereAndFreesItsIndex) {
    ASSERT_NO_FATAL_FAILURE(CreateTwo());
    first->Open();
    EXPECT_EQ(first->Delete(), VEXO::ERR_RES_NOT_CLOSED);
    first->Close();
    ASSERT_EQ(first->Delete(), VEXO::RES_OK);
    delete first;
    EXPECT_EQ(list->GetChildCount(), 1);
    CResource* third = nullptr;
    ASSERT_EQ(list->Create(&third), VEXO::RES_OK);  // the first free index again
    EXPECT_EQ(NameOf(third), "0");
    second->Close();
    third->Close();
}

TEST_F(ListInstances, DeleteAllEmptiesTheList) {
    for (int i = 0; i < 2; ++i) {
        CResource* instance = nullptr;
        ASSERT_EQ(list->Create(&instance), VEXO::RES_OK);
        instance->Close();
    }
    EXPECT_EQ(list->DeleteAll(), VEXO::RES_OK);
    EXPECT_EQ(list->GetChildCount(), 0);
}

// Reaches for itself through the tree while Delete takes it out, as another thread could at that moment.
class SelfSeekingNode : public CServerResource {
public:
    SelfSeekingNode(CServerResourceTree& owner, CServerResource& folder)
        : CServerResource("seeker", CResourceValue(1), CResource::RES_DEFAULT | CResource::RES_DELETE),
          tree(owner),
          parent(folder) {}
    VEXO::RESULT DeleteImpl() override {
        CResource* found = nullptr;
        if (tree.OpenResource(CResourcePath(".cfg.seeker"), &found) == VEXO::RES_OK) {
            handedOut.push_back(found);
        }
        for (const auto which : {CResource::RES_FIRST_CHILD, CResource::RES_LAST_CHILD}) {
            if (parent.OpenChild(which, &found) == VEXO::RES_OK) {
                handedOut.push_back(found);
            }
        }
        CResource* before = nullptr;
        if (parent.OpenChild(CResourcePath("list"), &before) == VEXO::RES_OK) {
            if (before->Iterate(&found) == VEXO::RES_OK) {
                handedOut.push_back(found);
            }
            before->Close();
        }
        VEXO::CStringInputStream text(".cfg.seeker int32 5\r\n");
        CResource* root = tree.OpenRoot();
        reloadResult = tree.Reload(root, text, 0, 0, nullptr, 0, nullptr);
        root->Close();
        return VEXO::RES_OK;
    }
    CServerResourceTree& tree;
    CServerResource& parent;
    std::vector<CResource*> handedOut;
    VEXO::RESULT reloadResult = VEXO::RES_OK;
};

TEST_F(TreeFixture, NodeBeingDeletedIsNotHandedOut) {
    auto* seeker = new SelfSeekingNode(tree, *cfg);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, seeker), VEXO::RES_OK);
    ASSERT_EQ(seeker->Delete(), VEXO::RES_OK);
    // Nothing holds the node now destroyed: each lookup ran past it.
    for (CResource* found : seeker->handedOut) {
        EXPECT_NE(found, seeker);
        found->Close();
    }
    EXPECT_EQ(seeker->handedOut.size(), 2U);  // "gain" as first and "list" as last child
    EXPECT_NE(seeker->reloadResult, VEXO::RES_OK);
    delete seeker;
    EXPECT_EQ(cfg->GetChildCount(), 3);
}

class RefusingList : public CServerResource {
public:
    RefusingList()
        : CServerResource("refusing", CResource::RES_ENTRY, CResource::RES_DEFAULT | CResource::RES_CREATE) {}
    VEXO::RESULT CreateImpl(CServerResource* entry) override {
        created = entry;
        return VEXO::ERR_EXECUTION_FAILED;
    }
    CServerResource* created = nullptr;
};

TEST_F(TreeFixture, FailedCreateHookRemovesTheEntry) {
    auto* list = new RefusingList;
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, list), VEXO::RES_OK);
    CResource* entry = nullptr;
    EXPECT_EQ(list->Create(&entry), VEXO::ERR_EXECUTION_FAILED);
    EXPECT_NE(list->created, nullptr);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(list->GetChildCount(), 0);
    list->Close();
}

// Puts value at .registry.cfg, where synchronous nodes below .cfg take their values from.
void AddRegistryValue(CServerResource& root, CServerResource* value) {
    auto* registry = new CServerResource("registry", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(&root, registry), VEXO::RES_OK);
    auto* stored = new CServerResource("cfg", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(registry, stored), VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(stored, value), VEXO::RES_OK);
}

// A list whose create hook lets another thread look for the new entry, then refuses it.
class PeekingRefusingList : public CServerResource {
public:
    explicit PeekingRefusingList(CServerResourceTree& owner)
        : CServerResource("peeking", CResource::RES_ENTRY, CResource::RES_DEFAULT | CResource::RES_CREATE),
          tree(owner) {}
    VEXO::RESULT CreateImpl(CServerResource* /*entry*/) override {
        std::thread other([this] {
            CResource* found = nullptr;
            if (tree.OpenResource(CResourcePath(".cfg.peeking.0"), &found) == VEXO::RES_OK) {
                handedOut.push_back(found);
            }
            CResource* folder = nullptr;
            if (tree.OpenResource(CResourcePath(".cfg.peeking"), &folder) == VEXO::RES_OK) {
                if (folder->OpenChild(CResource::RES_FIRST_CHILD, &found) == VEXO::RES_OK) {
                    handedOut.push_back(found);
                }
                folder->Close();
            }
        });
        other.join();
        return VEXO::ERR_EXECUTION_FAILED;
    }
    CServerResourceTree& tree;
    std::vector<CResource*> handedOut;
};

TEST_F(TreeFixture, EntryIsHiddenUntilItsCreateHookAcceptsIt) {
    auto* list = new PeekingRefusingList(tree);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, list), VEXO::RES_OK);
    CResource* entry = nullptr;
    EXPECT_EQ(list->Create(&entry), VEXO::ERR_EXECUTION_FAILED);
    // Had the other thread got the refused entry, closing it here would touch freed memory.
    EXPECT_TRUE(list->handedOut.empty());
    for (CResource* found : list->handedOut) {
        found->Close();
    }
    EXPECT_EQ(list->GetChildCount(), 0);
    list->Close();
}

// A registry value whose read deletes the node being synchronised from it, as another thread could
// between linking a new node and opening it.
class DeletingRegistryValue : public CServerResource {
public:
    explicit DeletingRegistryValue(CServerResourceTree& owner)
        : CServerResource("mode", CResourceValue(9), CResource::RES_DEFAULT), tree(owner) {}
    VEXO::RESULT GetImpl(CResourceValue& value) const override {
        CResource* added = nullptr;
        if (tree.OpenResource(CResourcePath(".cfg.mode"), &added) == VEXO::RES_OK) {
            deleteResult = added->Delete();
            if (deleteResult == VEXO::RES_OK) {
                delete added;
            } else {
                added->Close();
            }
        }
        return CServerResource::GetImpl(value);
    }
    CServerResourceTree& tree;
    mutable VEXO::RESULT deleteResult = VEXO::RES_OK;
};

TEST_F(TreeFixture, AddChildAndOpenHoldsTheNodeFromTheMomentItIsLinked) {
    auto* reader = new DeletingRegistryValue(tree);
    AddRegistryValue(*root, reader);
    auto* synced = new CServerResource("mode", CResourceValue(1),
                                       CResource::RES_DEFAULT | CResource::RES_SYNC | CResource::RES_DELETE);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, synced), VEXO::RES_OK);
    EXPECT_EQ(reader->deleteResult, VEXO::ERR_RES_NOT_CLOSED);
    EXPECT_EQ(synced->GetOpenCount(), 1);
    synced->Close();
}

TEST_F(TreeFixture, RenameKeepsTheIndexRight) {
    auto* renamable =
        new CServerResource("old", CResourceValue(1), CResource::RES_DEFAULT | CResource::RES_RENAME);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, renamable), VEXO::RES_OK);
    EXPECT_EQ(renamable->SetName(CResourcePath("gain")), VEXO::ERR_RES_NOT_UNIQUE);
    ASSERT_EQ(renamable->SetName(CResourcePath("new")), VEXO::RES_OK);
    CResource* found = Open(".cfg.new");
    EXPECT_EQ(found, renamable);
    found->Close();
    CResource* gone = nullptr;
    EXPECT_NE(tree.OpenResource(CResourcePath(".cfg.old"), &gone), VEXO::RES_OK);
    auto* fixed = new CServerResource("fixed", CResourceValue(1), 0x13);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, fixed), VEXO::RES_OK);
    EXPECT_EQ(fixed->SetName(CResourcePath("x")), VEXO::ERR_UNSUPPORTED);  // not renamable
    fixed->Close();
    renamable->Close();
}

TEST_F(TreeFixture, AShadowNodeReadsAndWritesItsTarget) {
    auto* shadow = new VEXO::CShadowResource("mirror", CResourceValue::RES_VAL_INT32, CResource::RES_DEFAULT,
                                             CResourcePath(".cfg.gain"), &tree);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, shadow), VEXO::RES_OK);
    ASSERT_EQ(shadow->Set(CResourceValue(77)), VEXO::RES_OK);
    const auto [result, value] = VEXO::GetResourceValue(*shadow);
    EXPECT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 77);
    CResource* gain = Open(".cfg.gain");
    EXPECT_EQ(VEXO::GetResourceValue(gain).second.GetInt(), 77);
    gain->Close();
    shadow->Close();
}

TEST_F(TreeFixture, ATriggerNodeRunsItsActionAndReadsFalse) {
    int fired = 0;
    auto* trigger = new VEXO::CTrigResource("commit", true, CResource::RES_DEFAULT);
    trigger->SetAction([&fired](bool on) {
        fired += on ? 1 : 0;
        return VEXO::RES_OK;
    });
    ASSERT_EQ(VEXO::AddChildAndOpen(root, trigger), VEXO::RES_OK);
    EXPECT_FALSE(VEXO::GetResourceValue(*trigger).second.GetBool());
    ASSERT_EQ(trigger->Set(CResourceValue(true)), VEXO::RES_OK);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(VEXO::GetResourceValue(*trigger).second.GetBool());
    trigger->Close();
}

TEST_F(TreeFixture, SynchronousChildTakesTheRegistryValue) {
    AddRegistryValue(*root, new CServerResource("mode", CResourceValue(9), CResource::RES_DEFAULT));
    auto* synced =
        new CServerResource("mode", CResourceValue(1), CResource::RES_DEFAULT | CResource::RES_SYNC);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, synced), VEXO::RES_OK);
    EXPECT_EQ(VEXO::GetResourceValue(*synced).second.GetInt(), 9);
    synced->Close();
}

TEST_F(TreeFixture, ResourceSetOpensAndCloses) {
    CResource* gain = Open(".cfg.gain");
    {
        VEXO::CResourceSet set;
        set.SetUniqueCheck(true);
        ASSERT_EQ(set.Add(gain), VEXO::RES_OK);
        EXPECT_EQ(gain->GetOpenCount(), 2);
        EXPECT_EQ(set.Add(gain), VEXO::ERR_SET_DUPLICATE);
        ASSERT_EQ(set.Add(cfg), VEXO::RES_OK);
        EXPECT_EQ(set.Remove(root), VEXO::ERR_SET_NOT_LISTED);
        CResource* member = nullptr;
        set.ResetIteration();
        EXPECT_EQ(set.Iterate(&member), VEXO::RES_OK);
        EXPECT_EQ(member, gain);
        EXPECT_EQ(set.Iterate(&member), VEXO::RES_OK);
        EXPECT_EQ(set.Iterate(&member), VEXO::ERR_RES_NO_KEY_MATCH);
        EXPECT_EQ(set.Remove(cfg), VEXO::RES_OK);
    }
    EXPECT_EQ(gain->GetOpenCount(), 1);  // the set closed what it held
    gain->Close();
}
