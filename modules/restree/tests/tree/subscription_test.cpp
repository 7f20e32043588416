#include "tree_fixture.h"

#include <vexo/queue.h>
#include <vexo/subscription.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace treetest;
using VEXO::CQueue;
using VEXO::CResourcePath;

// A queue of two 64-byte messages, opened read-only by its owner, with a sender attached by id.
class OwnedQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(owner.Init(L"tree_test_queue", 2, 64, 0, true), VEXO::RES_OK);
        ASSERT_NE(owner.GetQueueID(), VEXO::INVALID_QUEUE_ID);
        ASSERT_EQ(sender.Attach(owner.GetQueueID()), VEXO::RES_OK);
    }
    void TearDown() override { owner.Delete(); }

    CQueue owner;
    CQueue sender;
    char buffer[64] = {};
};

TEST_F(OwnedQueue, AReadOnlyHolderCannotSend) {
    EXPECT_EQ(owner.Send("x", 1), VEXO::ERR_BAD_DATA);
}

TEST_F(OwnedQueue, SendsStopAtTheMessageCountAndSize) {
    EXPECT_EQ(sender.Send("one", 4), VEXO::RES_OK);
    EXPECT_EQ(sender.Send("two", 4), VEXO::RES_OK);
    EXPECT_EQ(sender.Send("three", 6), VEXO::ERR_QUEUE_FULL);
    char big[65] = {};
    EXPECT_EQ(sender.Send(big, sizeof big), VEXO::ERR_BAD_DATA);
}

TEST_F(OwnedQueue, ReceivesInOrderThenTimesOutWithOrWithoutWaiting) {
    ASSERT_EQ(sender.Send("one", 4), VEXO::RES_OK);
    ASSERT_EQ(sender.Send("two", 4), VEXO::RES_OK);
    ASSERT_EQ(owner.Receive(buffer, 0, 0, sizeof buffer), VEXO::RES_OK);
    EXPECT_STREQ(buffer, "one");
    ASSERT_EQ(owner.Receive(buffer, CQueue::RECEIVE_WAIT, 10, sizeof buffer), VEXO::RES_OK);
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(owner.Receive(buffer, 0, 0, sizeof buffer), VEXO::ERR_TIMEOUT);
    EXPECT_EQ(owner.Receive(buffer, CQueue::RECEIVE_WAIT, 2, sizeof buffer), VEXO::ERR_TIMEOUT);
}

TEST_F(OwnedQueue, AttachingByNameFindsTheSameQueue) {
    CQueue byName;
    ASSERT_EQ(byName.Attach(L"tree_test_queue"), VEXO::RES_OK);
    EXPECT_EQ(byName.GetQueueID(), owner.GetQueueID());
}

TEST_F(OwnedQueue, ADeletedQueueCannotBeAttached) {
    ASSERT_EQ(owner.Delete(), VEXO::RES_OK);
    CQueue late;
    EXPECT_EQ(late.Attach(owner.GetQueueID()), VEXO::ERR_CANNOT_GET_HANDLE);
}

TEST(CQueueTest, MessageBuffersOnlyForKnownSizes) {
    for (const unsigned size : {32U, 64U, 512U, 100U}) {
        CQueue queue;
        ASSERT_EQ(queue.Init(("sizes_" + std::to_string(size)).c_str(), 1, size, 0, false), VEXO::RES_OK);
        const VEXO::SubscrMsgPtr message = VEXO::CreateSubscrMsg(queue);
        EXPECT_EQ(message != nullptr, size != 100U) << size;
        queue.Delete();
    }
}

// A queue subscribed to .cfg.gain with code 31; gain stays open for the case.
class QueueSubscriber : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        ASSERT_EQ(queue.Init("gain_watch", 8, 512, 0, false), VEXO::RES_OK);
        gain = Open(".cfg.gain");
        ASSERT_EQ(gain->AddSubscr(CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 31, 0, 8, 0, 0),
                  VEXO::RES_OK);
    }
    void TearDown() override {
        gain->Close();
        queue.Delete();
        TreeFixture::TearDown();
    }

    // Sets gain with the notification and the subscriber to skip given.
    VEXO::RESULT SetGain(int value, CResource::NOTIFY_T notify, unsigned writerQueue) {
        return static_cast<CServerResource*>(gain)->Set(CResourceValue(value), notify, CResource::RES_NOTIFY,
                                                        CResource::RES_NO_WAIT, 0, writerQueue, 0);
    }

    CQueue queue;
    CResource* gain = nullptr;
};

TEST_F(QueueSubscriber, ReceivesTheNewValue) {
    ASSERT_EQ(gain->Set(CResourceValue(64)), VEXO::RES_OK);
    CResource::SubscrMsg message{};
    ASSERT_EQ(queue.Receive(&message, 0, 0, sizeof message), VEXO::RES_OK);
    EXPECT_EQ(message.msgType, CResource::MSG_NOTIFY);
    EXPECT_EQ(message.code, 31U);
    EXPECT_EQ(message.cause, CResource::RES_CAUSE_SET);
    const auto [result, value] = VEXO::SubscrMsgToResourceValue(message);
    EXPECT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 64);
}

TEST_F(QueueSubscriber, SubscribingTheSameQueueAgainIsADuplicate) {
    EXPECT_EQ(gain->AddSubscr(CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 31, 0, 8, 0, 0),
              VEXO::ERR_RES_DUPLICATE_SUBSCRIBER);
    EXPECT_EQ(gain->GetNumSubscr(), 1);
}

TEST_F(QueueSubscriber, AWriterNamingItsOwnQueueIsNotToldOfItsChange) {
    ASSERT_EQ(SetGain(65, CResource::RES_NOTIFY, queue.GetQueueID()), VEXO::RES_OK);
    EXPECT_EQ(queue.GetPendingCount(), 0U);
}

TEST_F(QueueSubscriber, ASetAskingForNoNotificationTellsNobody) {
    ASSERT_EQ(SetGain(66, CResource::RES_NO_NOTIFY, 0), VEXO::RES_OK);
    EXPECT_EQ(queue.GetPendingCount(), 0U);
}

TEST_F(QueueSubscriber, RemovingTheSubscriptionTwiceFindsNoneTheSecondTime) {
    ASSERT_EQ(gain->RemoveSubscr(CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 31), VEXO::RES_OK);
    EXPECT_EQ(gain->RemoveSubscr(CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 31),
              VEXO::ERR_RES_NO_SUBSCRIPTION);
}

TEST_F(QueueSubscriber, ANodeWithoutTheSubscribeRightRefuses) {
    CResource* name = Open(".cfg.name");
    EXPECT_EQ(name->AddSubscr(CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 1, 0, 8, 0, 0),
              VEXO::ERR_UNSUPPORTED);
    name->Close();
}

TEST_F(TreeFixture, LongTextIsCutToTheQueueMessage) {
    auto* label =
        new CServerResource("label", CResourceValue(""), CResource::RES_DEFAULT | CResource::RES_SUBSCR);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, label), VEXO::RES_OK);
    CQueue queue;
    ASSERT_EQ(queue.Init("label_watch", 4, 32, 0, false), VEXO::RES_OK);
    ASSERT_EQ(label->AddSubscr(CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 2, 0, 8, 0, 0),
              VEXO::RES_OK);
    ASSERT_EQ(label->Set(CResourceValue(std::string(600, 'q').c_str())), VEXO::RES_OK);
    CResource::SubscrMsg message{};
    std::memset(&message, 'z', sizeof message);
    ASSERT_EQ(queue.Receive(&message, 0, 0, 32), VEXO::RES_OK);
    EXPECT_EQ(std::string(message.value.ascii, 16), std::string(15, 'q') + '\0');
    label->Close();
    queue.Delete();
}

TEST_F(TreeFixture, CallbackSubscriberMayWriteBackWithoutDeadlock) {
    CResource* gain = Open(".cfg.gain");
    auto* server = static_cast<CServerResource*>(gain);
    std::mutex seenMutex;
    std::vector<int> seen;
    unsigned handle = 0;
    // The subscriber clamps every value above 50 back to 50 by writing the node from its delivery.
    ASSERT_EQ(server->AddCallbackSubscr(
                  [&seen, &seenMutex, server](const CResource::SubscrMsg& message) {
                      {
                          const std::lock_guard lock(seenMutex);
                          seen.push_back(message.value.intValue);
                      }
                      if (message.value.intValue > 50) {
                          EXPECT_EQ(server->Set(CResourceValue(50)), VEXO::RES_OK);
                      }
                  },
                  7, handle),
              VEXO::RES_OK);
    ASSERT_EQ(gain->Set(CResourceValue(80)), VEXO::RES_OK);
    EXPECT_EQ(seen, (std::vector<int>{80, 50}));
    EXPECT_EQ(VEXO::GetResourceValue(*gain).second.GetInt(), 50);

    // Writers on other threads meanwhile neither block for good nor lose the node's consistency.
    std::atomic<bool> stop{false};
    std::thread other([gain, &stop] {
        for (int i = 0; i < 200 && !stop; ++i) {
            gain->Set(CResourceValue(i % 50));
        }
    });
    for (int i = 0; i < 200; ++i) {
        gain->Set(CResourceValue(60 + i % 10));
    }
    stop = true;
    other.join();
    EXPECT_LE(VEXO::GetResourceValue(*gain).second.GetInt(), 50);
    ASSERT_EQ(server->RemoveCallbackSubscr(handle), VEXO::RES_OK);
    gain->Close();
}

TEST_F(TreeFixture, NotifyParentTellsTheParentsSubscribers) {
    auto* child = new CServerResource("level", CResourceValue(1),
                                      CResource::RES_DEFAULT | CResource::RES_NOTIFY_PARENT);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, child), VEXO::RES_OK);
    int parentCalls = 0;
    unsigned handle = 0;
    ASSERT_EQ(
        cfg->AddCallbackSubscr([&parentCalls](const CResource::SubscrMsg&) { ++parentCalls; }, 1, handle),
        VEXO::RES_OK);
    ASSERT_EQ(child->Set(CResourceValue(2)), VEXO::RES_OK);
    EXPECT_EQ(parentCalls, 1);
    child->Close();
}

// A callback on the tree's journal events, each kept as "cause path".
class JournalEvents : public TreeFixture {
protected:
    void SetUp() override {
        TreeFixture::SetUp();
        ASSERT_EQ(tree.AddCallbackSubscr(
                      CServerResourceTree::EVENT_JOURNAL,
                      [this](const CResource::SubscrTreeMsg& message) {
                          events.push_back(std::to_string(message.cause) + " " + message.path);
                      },
                      handle),
                  VEXO::RES_OK);
    }
    void TearDown() override {
        EXPECT_EQ(tree.RemoveCallbackSubscr(handle), VEXO::RES_OK);
        TreeFixture::TearDown();
    }

    std::vector<std::string> events;
    unsigned handle = 0;
};

TEST_F(JournalEvents, PersistentSetsCreationsAndDeletionsAreJournaled) {
    CResource* gain = Open(".cfg.gain");
    ASSERT_EQ(gain->Set(CResourceValue(3)), VEXO::RES_OK);
    gain->Close();
    CResource* list = Open(".cfg.list");
    CResource* entry = nullptr;
    ASSERT_EQ(list->Create(&entry), VEXO::RES_OK);
    ASSERT_EQ(entry->Delete(), VEXO::RES_OK);
    delete entry;
    list->Close();
    EXPECT_EQ(events, (std::vector<std::string>{"0 .cfg.gain", "1 .cfg.list.0", "2 .cfg.list.0"}));
}

TEST_F(JournalEvents, ANodeNotPersistentUpToTheRootIsNotJournaled) {
    auto* scratch = new CServerResource("scratch", CResourceValue(1), 0x13);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, scratch), VEXO::RES_OK);
    ASSERT_EQ(scratch->Set(CResourceValue(2)), VEXO::RES_OK);
    scratch->Close();
    EXPECT_TRUE(events.empty());
}

TEST_F(TreeFixture, AJournalQueueSubscriberGetsTheTreeMessage) {
    CQueue queue;
    ASSERT_EQ(queue.Init("journal_watch", 4, 512, 0, false), VEXO::RES_OK);
    ASSERT_EQ(tree.AddSubscr(CServerResourceTree::EVENT_JOURNAL | CServerResourceTree::EVENT_RELIABLE,
                             CResource::RES_SUBSCR_QUEUE, queue.GetQueueID(), 0, 0, 0),
              VEXO::RES_OK);
    CResource* gain = Open(".cfg.gain");
    ASSERT_EQ(gain->Set(CResourceValue(4)), VEXO::RES_OK);
    CResource::SubscrTreeMsg message{};
    ASSERT_EQ(queue.Receive(&message, 0, 0, sizeof message), VEXO::RES_OK);
    EXPECT_EQ(message.msgType, CResource::MSG_TREE_NOTIFY);
    EXPECT_STREQ(message.path, ".cfg.gain");
    EXPECT_EQ(message.value.intValue, 4);
    EXPECT_EQ(message.eventMask, CServerResourceTree::EVENT_JOURNAL);
    ASSERT_EQ(tree.RemoveSubscr(CServerResourceTree::EVENT_JOURNAL, CResource::RES_SUBSCR_QUEUE,
                                queue.GetQueueID(), 0),
              VEXO::RES_OK);
    gain->Close();
    queue.Delete();
}

TEST_F(TreeFixture, RestoreSubscriberSeesTheValueBeforeAClientsChange) {
    std::vector<int> before;
    unsigned handle = 0;
    ASSERT_EQ(tree.AddSubscr(CServerResourceTree::EVENT_RESTORE, CResource::RES_SUBSCR_QUEUE, 0xABCD, 0, 0,
                             0x0100007F),
              VEXO::RES_OK);
    ASSERT_EQ(
        tree.AddCallbackSubscr(
            CServerResourceTree::EVENT_RESTORE,
            [&before](const CResource::SubscrTreeMsg& m) { before.push_back(m.value.intValue); }, handle),
        VEXO::RES_OK);
    CResource* gain = Open(".cfg.gain");
    const CResource::USER_IDENT_T client{0, 0, 0x0100007F};
    const CResource::USER_IDENT_T other{0, 0, 0x0200007F};
    EXPECT_TRUE(tree.IsRestorePointIdent(&client));
    ASSERT_EQ(gain->Set(CResourceValue(20), CResource::RES_NO_WAIT, 0, &client), VEXO::RES_OK);
    ASSERT_EQ(gain->Set(CResourceValue(30), CResource::RES_NO_WAIT, 0, &other), VEXO::RES_OK);
    EXPECT_EQ(before, (std::vector<int>{12}));
    gain->Close();
}

// A node whose hooks take an outside lock, as nodes bound to an image's data take the image's lock.
class OutsideLockedValue : public CServerResource {
public:
    explicit OutsideLockedValue(std::recursive_mutex& outside)
        : CServerResource("bound", CResourceValue(1),
                          CResource::RES_DEFAULT | CResource::RES_SUBSCR | CResource::RES_NO_IMPL_LOCK),
          lock(outside) {}
    VEXO::RESULT GetImpl(CResourceValue& value) const override {
        const std::lock_guard guard(lock);
        return CServerResource::GetImpl(value);
    }
    VEXO::RESULT SetImpl(CResourceValue& value, bool& changed) override {
        const std::lock_guard guard(lock);
        return CServerResource::SetImpl(value, changed);
    }
    std::recursive_mutex& lock;
};

// Hooks of such a node run outside its node lock: the outside lock never nests inside it, so a holder of the
// outside lock may read the node (ThreadSanitizer reports any inversion of the two).
TEST_F(TreeFixture, HooksWithTheirOwnLockNeverRunUnderTheNodeLock) {
    std::recursive_mutex outside;
    auto* bound = new OutsideLockedValue(outside);
    ASSERT_EQ(VEXO::AddChildAndOpen(cfg, bound), VEXO::RES_OK);
    int calls = 0;
    unsigned handle = 0;
    ASSERT_EQ(bound->AddCallbackSubscr([&calls](const CResource::SubscrMsg&) { ++calls; }, 1, handle),
              VEXO::RES_OK);
    ASSERT_EQ(bound->Set(CResourceValue(2)), VEXO::RES_OK);
    EXPECT_EQ(bound->CallSubscr(CResource::RES_CAUSE_SET), VEXO::RES_OK);
    EXPECT_EQ(calls, 2);
    {
        const std::lock_guard guard(outside);
        CResourceValue value;
        EXPECT_EQ(bound->Get(value), VEXO::RES_OK);
        EXPECT_EQ(value.GetInt(), 2);
    }
    bound->Close();
}
