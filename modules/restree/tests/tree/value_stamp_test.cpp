// RefreshCopy: a reader that keeps a copy of a node's value has it replaced only when the stored value
// differs, and has it compared again only after a store into the node.

#include "tree_fixture.h"

#include <cstdint>

using namespace treetest;

namespace {

// A node that makes its value in its own hook: its value may change without any store.
class CountingNode : public CServerResource {
public:
    CountingNode() : CServerResource("counting", CResourceValue::RES_VAL_INT32, CResource::RES_DEFAULT) {}
    VEXO::RESULT GetImpl(CResourceValue& value) const override { return value.Set(++mReads / 2); }

private:
    mutable int mReads = 0;
};

class ValueStamp : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        gain = static_cast<CServerResource*>(Open(".cfg.gain"));
        name = static_cast<CServerResource*>(Open(".cfg.name"));
    }
    void TearDown() override {
        VEXO::CloseServerResource(gain);
        VEXO::CloseServerResource(name);
        TreeFixture::TearDown();
    }

    // Whether RefreshCopy replaced copy by node's value.
    bool Replaces(const CServerResource* node, std::uint64_t& stamp) {
        bool changed = false;
        EXPECT_EQ(node->RefreshCopy(copy, stamp, changed), VEXO::RES_OK);
        return changed;
    }

    CServerResource* gain = nullptr;
    CServerResource* name = nullptr;
    CResourceValue copy;
};

TEST_F(ValueStamp, CopyIsReplacedOnlyByADifferentValue) {
    std::uint64_t stamp = 0;
    ASSERT_TRUE(Replaces(gain, stamp));
    EXPECT_EQ(copy.GetInt(), 12);
    EXPECT_NE(stamp, 0u);
    EXPECT_FALSE(Replaces(gain, stamp));

    // Every store renews the stamp, of the same value and a refused one too; only a new value is copied.
    struct Case {
        int stored;
        bool replaced;
        int seen;
    };
    for (const Case& c : {Case{40, true, 40}, Case{40, false, 40}, Case{500, false, 40}, Case{7, true, 7}}) {
        SCOPED_TRACE(c.stored);
        const std::uint64_t before = stamp;
        gain->Set(CResourceValue(c.stored));
        EXPECT_EQ(Replaces(gain, stamp), c.replaced);
        EXPECT_NE(stamp, before);
        EXPECT_EQ(copy.GetInt(), c.seen);
        EXPECT_FALSE(Replaces(gain, stamp));
    }

    // A copy changed behind the stamp's back is put right once the stamp is dropped.
    copy.Set(99);
    EXPECT_FALSE(Replaces(gain, stamp));
    EXPECT_EQ(copy.GetInt(), 99);
    stamp = 0;
    EXPECT_TRUE(Replaces(gain, stamp));
    EXPECT_EQ(copy.GetInt(), 7);
}

TEST_F(ValueStamp, NoTwoNodesShareAStamp) {
    std::uint64_t gainStamp = 0;
    std::uint64_t nameStamp = 0;
    ASSERT_TRUE(Replaces(gain, gainStamp));
    ASSERT_TRUE(Replaces(name, nameStamp));
    EXPECT_NE(gainStamp, nameStamp);
    std::uint64_t stamp = nameStamp;
    EXPECT_TRUE(Replaces(gain, stamp));
    EXPECT_EQ(copy.GetInt(), 12);

    CResourceValue handed("moved in");
    ASSERT_EQ(name->Set(std::move(handed)), VEXO::RES_OK);
    EXPECT_TRUE(Replaces(name, nameStamp));
    EXPECT_STREQ(copy.GetAscii(), "moved in");
}

TEST_F(ValueStamp, DerivedNodeIsReadEveryTime) {
    auto* node = new CountingNode();
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, node), VEXO::RES_OK);
    std::uint64_t stamp = 0;
    // The hook reads 0, 1, 1, 2: each read is compared, none is skipped.
    for (const bool replaced : {true, true, false, true}) {
        EXPECT_EQ(Replaces(node, stamp), replaced);
        EXPECT_EQ(stamp, 0u);
    }
    EXPECT_EQ(copy.GetInt(), 2);
    node->Close();
}

TEST_F(ValueStamp, FailsAsGetDoesAndKeepsTheCopy) {
    std::uint64_t stamp = 0;
    ASSERT_TRUE(Replaces(gain, stamp));
    auto* closed = new CServerResource("closed", CResourceValue(3), CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(cfg, closed), VEXO::RES_OK);
    bool changed = true;
    EXPECT_EQ(closed->RefreshCopy(copy, stamp, changed), VEXO::ERR_RES_NOT_OPEN);
    EXPECT_FALSE(changed);
    EXPECT_EQ(copy.GetInt(), 12);
    closed->Open();
    EXPECT_TRUE(Replaces(closed, stamp));
    EXPECT_EQ(copy.GetInt(), 3);
    closed->Close();
}

}  // namespace
