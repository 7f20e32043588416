// Telling subscribers of an image's fields about changes made inside the parts.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <tkv_testing/log_capture.h>

#include "sysimg_test_part.h"

using VEXO::CResource;
using VEXO::CResourceValue;
using namespace sysimg_test;

namespace {

class Notify : public SysimgFixture {
protected:
    // Counts the calls of a callback subscriber of node.
    void Count(CResource* node, std::atomic<int>& calls) {
        unsigned handle = 0;
        const auto callback = [&calls](const CResource::SubscrMsg&) { ++calls; };
        auto* bound = dynamic_cast<CResSysimgBase*>(node);
        const VEXO::RESULT added =
            bound != nullptr
                ? bound->AddCallbackSubscr(callback, 1, handle)
                : static_cast<VEXO::CServerResource*>(node)->AddCallbackSubscr(callback, 1, handle);
        ASSERT_EQ(added, VEXO::RES_OK);
    }
    int ReadInt(const char* path) {
        CResourceValue value;
        EXPECT_EQ(Open(path)->Get(value), VEXO::RES_OK);
        return value.GetInt();
    }
    VEXO::CServerResource* PartNode() const { return part->GetPartNode(); }
};

// A subscriber that writes another field of the image from its call: no notification form may hold the
// image's lock (or the root's set mutex) while calling it.
TEST_F(Notify, ASubscriberMayWriteToTheImageFromItsCall) {
    const VEXO::OpenedNode s32 = Open("testData.s32");
    std::atomic<int> calls{0};
    unsigned handle = 0;
    ASSERT_EQ(Bound(s32)->AddCallbackSubscr(
                  [&](const CResource::SubscrMsg&) {
                      ++calls;
                      VEXO::OpenedNode u16;
                      ASSERT_EQ(PartNode()->OpenChild(VEXO::CResourcePath("testData.u16"), u16.out()),
                                VEXO::RES_OK);
                      EXPECT_EQ(u16->Set(CResourceValue(calls.load())), VEXO::RES_OK);
                  },
                  1, handle),
              VEXO::RES_OK);

    ASSERT_EQ(image->PrepareDiffRefresh(true), VEXO::RES_OK);
    part->record.s32 = 1;
    ASSERT_EQ(image->RefreshSubscribers(0, 0), VEXO::RES_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(+part->record.u16, 1);

    ASSERT_EQ(image->PrepareDiffRefresh(kTestSlot), VEXO::RES_OK);
    part->record.s32 = 2;
    ASSERT_EQ(image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(+part->record.u16, 2);

    ASSERT_EQ(image->RefreshSubscribers(kTestSlot, 0, 1, 0), VEXO::RES_OK);
    EXPECT_EQ(calls, 3);
    // A write of the whole record tells the part's subscribers after releasing the lock.
    TestRecord record = part->record;
    record.s32 = 3;
    ASSERT_EQ(Open("rawData")->Set(CResourceValue(reinterpret_cast<const char*>(&record), sizeof record,
                                                  CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)),
              VEXO::RES_OK);
    EXPECT_EQ(calls, 4);
}

TEST_F(Notify, DiffZeroTellsOnlyChangedFieldsAndUsesTheSnapshotUp) {
    std::atomic<int> field{0};
    std::atomic<int> subtree{0};
    Count(Open("testData.s32").get(), field);
    Count(Open("testData").get(), subtree);

    ASSERT_EQ(image->PrepareDiffRefresh(kTestSlot), VEXO::RES_OK);
    ASSERT_EQ(image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(field, 0);
    EXPECT_EQ(subtree, 0);
    // Without a new prepare every field counts as changed; the subtree hears once.
    ASSERT_EQ(image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(subtree, 1);

    VEXO::CResourcePath subtreePath;
    ASSERT_EQ(PartNode()->GetName(subtreePath), VEXO::RES_OK);
    subtreePath.Append(VEXO::CResourcePath("testData"));
    ASSERT_EQ(image->PrepareDiffRefresh(subtreePath), VEXO::RES_OK);
    part->record.u8 = 9;  // another field: the subtree hears, s32's subscriber does not
    ASSERT_EQ(image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(subtree, 2);
}

TEST_F(Notify, DiffOneTellsTheWalkedNodeEvenWithoutSubscribedChildren) {
    auto* quiet = new VEXO::CServerResource("quiet", CResource::RES_ENTRY,
                                            CResource::RES_DEFAULT | CResource::RES_SUBSCR);
    ASSERT_EQ(VEXO::AddChild(PartNode(), quiet), VEXO::RES_OK);
    std::atomic<int> calls{0};
    Count(quiet, calls);
    image->NotifySubscribers(quiet, CResource::RES_NO_WAIT, 0, 0, 0);
    EXPECT_EQ(calls, 0);
    image->NotifySubscribers(quiet, CResource::RES_NO_WAIT, 0, 1, 0);
    EXPECT_EQ(calls, 1);
    image->NotifySubscribers(quiet, CResource::RES_NO_WAIT, 0, 2, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(Notify, GroupSixAndSwitchedOffFunctionsAreLeftOut) {
    std::atomic<int> field{0};
    std::atomic<int> after{0};
    Count(Open("testData.s32").get(), field);
    auto* function = new VEXO::CServerResource("func", CResource::RES_ENTRY, CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(PartNode(), function), VEXO::RES_OK);
    auto* active = new VEXO::CServerResource("active", CResourceValue(false), CResource::RES_DEFAULT);
    auto* later =
        new VEXO::CServerResource("later", CResourceValue(1), CResource::RES_DEFAULT | CResource::RES_SUBSCR);
    ASSERT_EQ(VEXO::AddChildAndOpen(function, active), VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(function, later), VEXO::RES_OK);
    Count(later, after);

    image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 1, 0);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(after, 0);
    ASSERT_EQ(active->Set(CResourceValue(true)), VEXO::RES_OK);
    image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 1, 0);
    EXPECT_EQ(after, 1);
    active->Close();

    static_cast<VEXO::CServerResource*>(Open("testData").get())->SetOwnerGID(6);
    image->NotifySubscribers(PartNode(), CResource::RES_NO_WAIT, 0, 1, 0);
    EXPECT_EQ(field, 2);  // the group-6 subtree is left out
    image->NotifySubscribers(Open("testData").get(), CResource::RES_NO_WAIT, 0, 1, 0);
    EXPECT_EQ(field, 2);
}

TEST_F(Notify, FastPreparationWithANonZeroDiffIsLoggedAndWalksTheTree) {
    std::atomic<int> field{0};
    Count(Open("testData.s32").get(), field);
    tkv_test::LogCapture capture(morva::LogLevel::error);
    ASSERT_EQ(image->PrepareDiffRefresh(true), VEXO::RES_OK);
    ASSERT_EQ(image->RefreshSubscribers(1, 0), VEXO::RES_OK);
    EXPECT_EQ(field, 1);
    bool logged = false;
    for (const std::string& line : capture.Texts()) {
        logged =
            logged || line.find("Incorrect usage of fast refresh in RefreshSubscribers") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The fast path with nothing changed tells nobody.
    ASSERT_EQ(image->PrepareDiffRefresh(true), VEXO::RES_OK);
    ASSERT_EQ(image->RefreshSubscribers(0, 0), VEXO::RES_OK);
    EXPECT_EQ(field, 1);
}

TEST_F(Notify, TheRecallCounterStandsStillDuringARecall) {
    VEXO::OpenedNode total;
    VEXO::OpenedNode recall;
    ASSERT_EQ(image->GetTopNode()->OpenChild(VEXO::CResourcePath("modCountTotal"), total.out()),
              VEXO::RES_OK);
    ASSERT_EQ(image->GetTopNode()->OpenChild(VEXO::CResourcePath("modCountRecall"), recall.out()),
              VEXO::RES_OK);
    const auto read = [](const VEXO::OpenedNode& node) {
        return VEXO::GetResourceValue(node.get()).second.GetInt();
    };
    const int totalBefore = read(total);
    const int recallBefore = read(recall);
    image->SetRecallInProgress(true);
    ASSERT_EQ(Open("testData.s32")->Set(CResourceValue(77)), VEXO::RES_OK);
    image->SetRecallInProgress(false);
    EXPECT_EQ(read(total), totalBefore + 1);
    EXPECT_EQ(read(recall), recallBefore);
    ASSERT_EQ(Open("testData.s32")->Set(CResourceValue(78)), VEXO::RES_OK);
    EXPECT_EQ(read(recall), recallBefore + 1);
}

// Writers, fast refreshers and subscribers that write back, on one image at once (short; for TSan).
TEST_F(Notify, RefreshersAndWritersRunTogether) {
    std::atomic<int> calls{0};
    unsigned handle = 0;
    const VEXO::OpenedNode s32 = Open("testData.s32");
    ASSERT_EQ(
        Bound(s32)->AddCallbackSubscr(
            [&](const CResource::SubscrMsg&) {
                ++calls;
                VEXO::OpenedNode u8;
                if (PartNode()->OpenChild(VEXO::CResourcePath("testData.u8"), u8.out()) == VEXO::RES_OK) {
                    u8->Set(CResourceValue(calls.load()));
                }
            },
            1, handle),
        VEXO::RES_OK);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            VEXO::OpenedNode node;
            ASSERT_EQ(PartNode()->OpenChild(VEXO::CResourcePath("testData.s32"), node.out()), VEXO::RES_OK);
            for (int i = 0; i < 200; ++i) {
                node->Set(CResourceValue(t * 1000 + i));
            }
        });
    }
    for (int i = 0; i < 100; ++i) {
        image->PrepareDiffRefresh(true);
        image->RefreshSubscribers(0, 0);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_GT(calls, 0);
}

}  // namespace
