// Byte blocks through a node's Set and Get: the node fills its stored value once, takes a value handed over
// with Set(CResourceValue&&), and copies for a change notice only when somebody listens.

#include "tree_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace treetest;

namespace {

constexpr unsigned kBlockSize = 4096;

std::vector<char> Pattern(int seed) {
    std::vector<char> bytes(kBlockSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + static_cast<std::size_t>(seed));
    }
    return bytes;
}

CResourceValue Block(const std::vector<char>& bytes, unsigned revision = 5) {
    return CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()), CResourceValue::COPY_OWN,
                          CResourceValue::HINT_NONE, revision);
}

std::vector<char> BytesOf(const CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK ||
        bytes == nullptr) {
        return {};
    }
    return {bytes, bytes + size};
}

const char* PointerOf(const CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    return bytes;
}

class HandedValue : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        node =
            new CServerResource("frame", CResourceValue::RES_VAL_TRANSPARENT,
                                CResource::RES_DEFAULT | CResource::RES_SUBSCR | CResource::RES_PERSISTENT);
        ASSERT_EQ(VEXO::AddChildAndOpen(cfg, node), VEXO::RES_OK);
    }
    void TearDown() override {
        VEXO::CloseServerResource(node);
        TreeFixture::TearDown();
    }

    CResourceValue Stored() const { return VEXO::GetResourceValue(*node).second; }

    CServerResource* node = nullptr;
};

enum class Handing { Copied, Moved, MovedBorrowed, MovedFragmented };

class HandedValueSet : public HandedValue, public ::testing::WithParamInterface<Handing> {};

TEST_P(HandedValueSet, ReadsBackEqualAsOneOwnFragment) {
    const std::vector<char> bytes = Pattern(1);
    std::vector<char> borrowed = bytes;
    CResourceValue value = Block(bytes, 7);
    if (GetParam() == Handing::MovedBorrowed) {
        value = CResourceValue(borrowed.data(), kBlockSize, CResourceValue::COPY_REFERENCE,
                               CResourceValue::HINT_NONE, 7);
    } else if (GetParam() == Handing::MovedFragmented) {
        value = CResourceValue(bytes.data(), 1000, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 7);
        ASSERT_EQ(value.AddFragment(bytes.data() + 1000, kBlockSize - 1000, CResourceValue::COPY_OWN),
                  VEXO::RES_OK);
    }
    if (GetParam() == Handing::Copied) {
        ASSERT_EQ(node->Set(value), VEXO::RES_OK);
        EXPECT_EQ(BytesOf(value), bytes);  // the caller's value is left alone
    } else {
        ASSERT_EQ(node->Set(std::move(value)), VEXO::RES_OK);
        // Left valid and empty, and usable again.
        EXPECT_EQ(value.Type(), CResourceValue::RES_VAL_NONE);  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(value.GetSize(), 0U);
        value = Block(Pattern(2));
        EXPECT_EQ(BytesOf(value), Pattern(2));
    }
    std::fill(borrowed.begin(), borrowed.end(), 0);  // a borrowed block was copied, not kept
    const CResourceValue stored = Stored();
    EXPECT_EQ(stored.Compare(Block(bytes, 7)), 0);
    EXPECT_EQ(stored.GetFragmentCount(), 1U);
    EXPECT_EQ(stored.GetRevision(), 7U);
    // Each Get hands out a copy of its own.
    EXPECT_NE(PointerOf(stored), PointerOf(Stored()));
}

std::string HandingName(const ::testing::TestParamInfo<Handing>& info) {
    static const char* const kNames[] = {"Copied", "Moved", "MovedBorrowed", "MovedFragmented"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Table, HandedValueSet,
                         ::testing::Values(Handing::Copied, Handing::Moved, Handing::MovedBorrowed,
                                           Handing::MovedFragmented),
                         HandingName);

TEST_F(HandedValue, SubscribersStillGetTheMessageOfTheNewValue) {
    std::vector<CResource::SubscrMsg> nodeMessages;
    std::vector<CResource::SubscrTreeMsg> journal;
    unsigned nodeHandle = 0;
    unsigned treeHandle = 0;
    ASSERT_EQ(node->AddCallbackSubscr(
                  [&nodeMessages](const CResource::SubscrMsg& message) { nodeMessages.push_back(message); },
                  3, nodeHandle),
              VEXO::RES_OK);
    ASSERT_EQ(
        tree.AddCallbackSubscr(
            CServerResourceTree::EVENT_JOURNAL,
            [&journal](const CResource::SubscrTreeMsg& message) { journal.push_back(message); }, treeHandle),
        VEXO::RES_OK);
    const CResourceValue expected = Block(Pattern(3));
    ASSERT_EQ(node->Set(Block(Pattern(3))), VEXO::RES_OK);
    ASSERT_EQ(node->Set(expected), VEXO::RES_OK);

    CResource::SubscrMsg want{};
    VEXO::FillSubscrMsg(want, CResource::MSG_NOTIFY, CResource::RES_CAUSE_SET, 3, &expected);
    ASSERT_EQ(nodeMessages.size(), 2U);
    for (const CResource::SubscrMsg& message : nodeMessages) {
        EXPECT_EQ(std::memcmp(&message, &want, sizeof want), 0);
    }
    CResource::SubscrTreeMsg wantTree{};
    VEXO::FillTreeMsg(wantTree, CResource::RES_CAUSE_SET, CServerResourceTree::EVENT_JOURNAL, ".cfg.frame",
                      &expected);
    ASSERT_EQ(journal.size(), 2U);
    for (const CResource::SubscrTreeMsg& message : journal) {
        EXPECT_EQ(std::memcmp(&message, &wantTree, sizeof wantTree), 0);
    }
    ASSERT_EQ(node->RemoveCallbackSubscr(nodeHandle), VEXO::RES_OK);
    ASSERT_EQ(tree.RemoveCallbackSubscr(treeHandle), VEXO::RES_OK);
    // Nobody left to tell: the set still stores.
    ASSERT_EQ(node->Set(Block(Pattern(4))), VEXO::RES_OK);
    EXPECT_EQ(nodeMessages.size(), 2U);
    EXPECT_EQ(BytesOf(Stored()), Pattern(4));
}

TEST_F(HandedValue, AParentSubscriberHearsOfAHandedOverValue) {
    auto* child = new CServerResource("tile", CResourceValue::RES_VAL_TRANSPARENT,
                                      CResource::RES_DEFAULT | CResource::RES_NOTIFY_PARENT);
    ASSERT_EQ(VEXO::AddChildAndOpen(node, child), VEXO::RES_OK);
    int parentCalls = 0;
    unsigned handle = 0;
    ASSERT_EQ(
        node->AddCallbackSubscr([&parentCalls](const CResource::SubscrMsg&) { ++parentCalls; }, 1, handle),
        VEXO::RES_OK);
    ASSERT_EQ(child->Set(Block(Pattern(5))), VEXO::RES_OK);
    EXPECT_EQ(parentCalls, 1);
    EXPECT_EQ(BytesOf(VEXO::GetResourceValue(*child).second), Pattern(5));
    child->Close();
}

// A node whose hook refuses every block.
class RefusingBlock : public CServerResource {
public:
    using CServerResource::CServerResource;
    VEXO::RESULT SetImpl(CResourceValue& /*value*/, bool& /*changed*/) override { return VEXO::ERR_BAD_DATA; }
};

TEST_F(HandedValue, ARefusedSetLeavesStoredAndHandedValueAsTheyWere) {
    ASSERT_EQ(node->Set(Block(Pattern(6))), VEXO::RES_OK);
    // Refused before the hook (type), and by the base hook's limits on an integer node.
    CResourceValue text("not a block");
    EXPECT_EQ(node->Set(std::move(text)), VEXO::ERR_RES_WRONG_TYPE);
    EXPECT_STREQ(text.GetAscii(), "not a block");  // NOLINT(bugprone-use-after-move)
    CResource* gain = Open(".cfg.gain");
    CResourceValue tooBig(101);
    EXPECT_EQ(gain->Set(std::move(tooBig)), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(tooBig.GetInt(), 101);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(VEXO::GetResourceValue(*gain).second.GetInt(), 12);
    gain->Close();
    EXPECT_EQ(BytesOf(Stored()), Pattern(6));

    // Refused by the hook: the caller keeps its block, copy type included.
    auto* refusing = new RefusingBlock("refusing", Block(Pattern(7)), CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, refusing), VEXO::RES_OK);
    std::vector<char> mine = Pattern(8);
    char* owned = VEXO::CByteBlock::Allocate(kBlockSize);
    std::memcpy(owned, mine.data(), kBlockSize);
    CResourceValue handed(owned, kBlockSize, CResourceValue::COPY_TAKE_OVER, CResourceValue::HINT_NONE, 9);
    EXPECT_EQ(refusing->Set(std::move(handed)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(BytesOf(handed), mine);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(handed.CopyType(), CResourceValue::COPY_TAKE_OVER);
    EXPECT_EQ(handed.GetRevision(), 9U);
    EXPECT_EQ(BytesOf(VEXO::GetResourceValue(*refusing).second), Pattern(7));
    refusing->Close();
}

TEST(CResourceValueTest, SetTakingKeepsTheShapeAndTakesOnlyOwnBytes) {
    CResourceValue stored(CResourceValue::RES_VAL_TRANSPARENT);
    stored.SetHint(CResourceValue::HINT_HEX);
    CResourceValue own = Block(Pattern(9), 4);
    own.SetOriginator(1, 2, 3);
    ASSERT_EQ(stored.SetTaking(own), VEXO::RES_OK);
    EXPECT_EQ(BytesOf(stored), Pattern(9));
    EXPECT_EQ(stored.GetRevision(), 4U);
    EXPECT_EQ(stored.Hint(), CResourceValue::HINT_HEX);
    EXPECT_EQ(stored.GetOriginator().value, 3U);
    EXPECT_EQ(own.GetSize(), 0U);  // taken

    std::vector<char> theirs = Pattern(10);
    CResourceValue borrowed(theirs.data(), kBlockSize, CResourceValue::COPY_REFERENCE,
                            CResourceValue::HINT_NONE);
    ASSERT_EQ(stored.SetTaking(borrowed), VEXO::RES_OK);
    EXPECT_EQ(PointerOf(borrowed), theirs.data());  // copied from, left alone
    EXPECT_EQ(BytesOf(stored), theirs);
    EXPECT_NE(PointerOf(stored), theirs.data());
    EXPECT_EQ(stored.CopyType(), CResourceValue::COPY_OWN);

    CResourceValue number(5);
    EXPECT_EQ(stored.SetTaking(number), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(BytesOf(stored), theirs);
}

TEST_F(HandedValue, SubscribersComingAndGoingDuringSetsSeeWholeMessages) {
    // Under ThreadSanitizer: the writer decides on the notice copy while others subscribe and unsubscribe.
    const CResourceValue block = Block(Pattern(11));
    CResource::SubscrMsg want{};
    VEXO::FillSubscrMsg(want, CResource::MSG_NOTIFY, CResource::RES_CAUSE_SET, 1, &block);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread subscriber([this, &stop, &bad, &want] {
        while (!stop) {
            unsigned handle = 0;
            if (node->AddCallbackSubscr(
                    [&bad, &want](const CResource::SubscrMsg& message) {
                        if (std::memcmp(&message, &want, sizeof want) != 0) {
                            ++bad;
                        }
                    },
                    1, handle) == VEXO::RES_OK) {
                node->RemoveCallbackSubscr(handle);
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        CResourceValue copy(block);
        EXPECT_EQ(i % 2 == 0 ? node->Set(block) : node->Set(std::move(copy)), VEXO::RES_OK);
    }
    stop = true;
    subscriber.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(BytesOf(Stored()), Pattern(11));
}

}  // namespace
