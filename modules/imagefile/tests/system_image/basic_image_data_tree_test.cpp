// The basic image data inside an image with a tree: its subtree, which subscribers a record insert tells,
// the level/span model driven through the tree and the image's queue, the transmission switch nodes, the
// dump and the temperature sensors of the camera's tree.

#include <imagefile/system_image/basic_image_data.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/memory_streams.h>
#include <vexo/opened_node.h>
#include <vexo/queue.h>
#include <vexo/server_resource_tree.h>

#include "sysimg_test_part.h"

using sysimg_test::Capture;
using sysimg_test::gPrinted;
using VEXO::CResource;
using VEXO::CResourceValue;

namespace {

constexpr std::size_t kSubRecordCount = std::size(records::kBasicImageDataSubRecords);
constexpr unsigned kMsgLevel = 1;
constexpr unsigned kMsgLevelT = 3;
constexpr unsigned kMsgRawData = 0;
constexpr unsigned kMsgObject = 21;

// A packed record field by value (gtest binds its arguments by reference).
template <typename T>
T V(T value) {
    return value;
}

// An image of a container over a private tree. Build() makes the standalone image; BuildWithQueue() an image
// under ".img" whose parts subscribe for a queue of the test.
class BasicTree : public ::testing::Test {
protected:
    void TearDown() override {
        if (mNode != nullptr) {
            image->Unload();
            mNode->Close();
            queue.Delete();
        }
    }

    // Fills the tree from its text form; before the image is built.
    void Preload(const std::string& text) {
        VEXO::CInputBuffer in(text.data(), text.size());
        VEXO::CServerResource* root = tree.OpenServerRoot();
        ASSERT_EQ(tree.Reload(root, in, 0, VEXO::CResourceTree::HASH_NONE, nullptr, 0, nullptr),
                  VEXO::RES_OK);
        root->Close();
    }
    void Build() {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        Found();
    }
    void BuildWithQueue() {
        ASSERT_EQ(queue.Init("basic_image_data_tree", 64, sizeof(CResource::SubscrMsg), 0, false),
                  VEXO::RES_OK);
        VEXO::CServerResource* root = tree.OpenServerRoot();
        mNode = new CSystemImageRoot("img", CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, mNode), VEXO::RES_OK);
        root->Close();
        image = container.GetSystemImage(SYSIMG_TYPE_FIRST);
        ASSERT_EQ(image->Init(mNode, &container, SYSIMG_TYPE_FIRST, &queue, SYSIMG_FRAMEBUF_INIT_T{}, true),
                  VEXO::RES_OK);
        Found();
    }

    // A node below the part node, opened.
    VEXO::OpenedNode Open(const char* path) const {
        VEXO::OpenedNode node;
        EXPECT_EQ(part->GetPartNode()->OpenChild(VEXO::CResourcePath(path), node.out()), VEXO::RES_OK)
            << path;
        return node;
    }
    double ReadDouble(const char* path) const {
        CResourceValue value;
        EXPECT_EQ(Open(path)->Get(value), VEXO::RES_OK) << path;
        return value.GetDouble();
    }
    // Adds a callback subscriber to the node at path (field nodes list it with the image root).
    void Subscribe(const char* path, VEXO::SubscrCallback callback) {
        const VEXO::OpenedNode node = Open(path);
        unsigned handle = 0;
        auto* bound = dynamic_cast<CResSysimgBase*>(node.get());
        const VEXO::RESULT added = bound != nullptr ? bound->AddCallbackSubscr(std::move(callback), 1, handle)
                                                    : static_cast<VEXO::CServerResource*>(node.get())
                                                          ->AddCallbackSubscr(std::move(callback), 1, handle);
        ASSERT_EQ(added, VEXO::RES_OK) << path;
    }
    // Takes every message waiting in the queue.
    std::vector<CResource::SubscrMsg> Drain() {
        std::vector<CResource::SubscrMsg> messages;
        CResource::SubscrMsg message{};
        while (queue.Receive(&message, 0, 0, sizeof message) == VEXO::RES_OK) {
            messages.push_back(message);
        }
        return messages;
    }
    // Hands the waiting message of that number to the image, as the image's queue reader does; the other
    // messages are dropped.
    VEXO::RESULT HandOver(unsigned code) {
        for (CResource::SubscrMsg& message : Drain()) {
            if (message.code == code) {
                return image->Update(&message);
            }
        }
        ADD_FAILURE() << "no message " << code;
        return VEXO::ERR_LOOKUP_FAILED;
    }
    // Inserts record as a block of the current revision.
    VEXO::RESULT Insert(const BASIC_IMAGE_DATA_T& record) {
        CResourceValue value(reinterpret_cast<const char*>(&record), sizeof record, CResourceValue::COPY_OWN,
                             CResourceValue::HINT_NONE, records::kBasicImageDataRevision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_LOCK);
    }
    // The temperature of a signal as the latch-type-0 computation gives it.
    double TempOf(long signal) {
        const VEXO::CMeasureConv& conv = *part->GetMeasureConv();
        return conv.ObjSigToDblTemp(conv.PowToObjSig(conv.ClipPow(conv.ImgToPow(signal), nullptr)));
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    VEXO::CQueue queue;
    CSystemImage* image = nullptr;
    CBasicImageData* part = nullptr;

private:
    void Found() {
        part = dynamic_cast<CBasicImageData*>(image->GetPart(SYSIMG_BASIC_IMAGE_DATA));
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->GetPartNode(), nullptr);
    }

    CSystemImageRoot* mNode = nullptr;
};

TEST_F(BasicTree, SubRecordNodesReadAndWriteTheRecord) {
    Build();
    for (const auto& sub : records::kBasicImageDataSubRecords) {
        EXPECT_TRUE(Open(sub.nodeName)) << sub.nodeName;
    }
    EXPECT_TRUE(Open("extraInfo"));
    EXPECT_DOUBLE_EQ(ReadDouble("objectParams.emissivity"), static_cast<double>(0.95f));
    ASSERT_EQ(Open("objectParams.emissivity")->Set(CResourceValue(0.8)), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetObjectParameters()->emissivity), 0.8f);
    part->GetObjectParameters()->emissivity = 0.7f;
    EXPECT_DOUBLE_EQ(ReadDouble("objectParams.emissivity"), static_cast<double>(0.7f));
}

TEST_F(BasicTree, AnInsertTellsExactlyTheChangedSubRecords) {
    Build();
    std::vector<std::atomic<int>> calls(kSubRecordCount);
    for (std::size_t i = 0; i < kSubRecordCount; ++i) {
        std::atomic<int>& count = calls[i];
        Subscribe(records::kBasicImageDataSubRecords[i].nodeName,
                  [&count](const CResource::SubscrMsg&) { ++count; });
    }
    BASIC_IMAGE_DATA_T record = *part->GetBasicImageData();
    record.objectParams.emissivity = 0.5f;
    record.presentParams.level = 1234;
    ASSERT_EQ(Insert(record), VEXO::RES_OK);
    for (std::size_t i = 0; i < kSubRecordCount; ++i) {
        const std::string name = records::kBasicImageDataSubRecords[i].nodeName;
        EXPECT_EQ(calls[i].load(), name == "objectParams" || name == "presentParams" ? 1 : 0) << name;
    }
    // The same record again changes nothing and tells nobody.
    ASSERT_EQ(Insert(record), VEXO::RES_OK);
    for (std::size_t i = 0; i < kSubRecordCount; ++i) {
        EXPECT_LE(calls[i].load(), 1) << records::kBasicImageDataSubRecords[i].nodeName;
    }
}

// A subscriber told of the insert writes another field of the same image from its call.
TEST_F(BasicTree, ASubscriberMayWriteBackDuringALockedInsert) {
    Build();
    std::atomic<int> calls{0};
    Subscribe("objectParams", [&](const CResource::SubscrMsg&) {
        ++calls;
        EXPECT_EQ(Open("presentParams.span")->Set(CResourceValue(321)), VEXO::RES_OK);
    });
    BASIC_IMAGE_DATA_T record = *part->GetBasicImageData();
    record.objectParams.emissivity = 0.5f;
    ASSERT_EQ(Insert(record), VEXO::RES_OK);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(V(part->GetPresentParameters()->span), 321);
}

TEST_F(BasicTree, TransmissionAlternativeSwitchesTheExternalOpticsTransmission) {
    Build();
    const VEXO::OpenedNode value = Open("objectParams.extOptTransmAltVal");
    const VEXO::OpenedNode active = Open("objectParams.extOptTransmAltActive");
    ASSERT_TRUE(value && active);
    EXPECT_DOUBLE_EQ(ReadDouble("objectParams.extOptTransmAltVal"), 1.0);
    EXPECT_DOUBLE_EQ(ReadDouble("objectParams.extOptTransmAltActive"), 1.0);

    // While active, the alternative value goes through to the record.
    ASSERT_EQ(value->Set(CResourceValue(0.75)), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetObjectParameters()->extOptTransm), 0.75f);
    // Switched off, the record goes back to 1.0 and later alternatives stay in the cache.
    ASSERT_EQ(active->Set(CResourceValue(0.0)), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetObjectParameters()->extOptTransm), 1.0f);
    ASSERT_EQ(value->Set(CResourceValue(0.5)), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetObjectParameters()->extOptTransm), 1.0f);
    // Switched on again, the cached value is taken.
    ASSERT_EQ(active->Set(CResourceValue(1.0)), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetObjectParameters()->extOptTransm), 0.5f);
}

TEST_F(BasicTree, TransmissionNodesStartFromTheRegistry) {
    Preload(
        ".registry entry\n"
        ".registry.image entry\n"
        ".registry.image.sysimgInstances entry\n"
        ".registry.image.sysimgInstances.main entry\n"
        ".registry.image.sysimgInstances.main.basicImgData entry\n"
        ".registry.image.sysimgInstances.main.basicImgData.objectParams entry\n"
        ".registry.image.sysimgInstances.main.basicImgData.objectParams.extOptTransmAltVal double 0.25\n"
        ".registry.image.sysimgInstances.main.basicImgData.objectParams.extOptTransmAltActive double 0\n");
    Build();
    EXPECT_DOUBLE_EQ(ReadDouble("objectParams.extOptTransmAltVal"), 0.25);
    EXPECT_DOUBLE_EQ(ReadDouble("objectParams.extOptTransmAltActive"), 0.0);
}

TEST_F(BasicTree, DumpHasTheElevenHeadingsOneLevelDeeper) {
    Build();
    gPrinted.clear();
    EXPECT_EQ(part->PrintData(1, Capture), VEXO::RES_OK);
    std::vector<std::string> headings;
    for (const std::string& line : gPrinted) {
        if (line.size() > 4 && line.compare(line.size() - 4, 4, "_T {") == 0) {
            headings.push_back(line);
        }
    }
    std::vector<std::string> expected = {"\tBASIC_IMAGE_DATA_T {"};
    for (std::size_t i = 0; i + 1 < kSubRecordCount; ++i) {
        expected.push_back(std::string("\t\t") + records::kBasicImageDataSubRecords[i].typeName + " {");
    }
    EXPECT_EQ(headings, expected);
    ASSERT_GE(gPrinted.size(), 2u);
    EXPECT_EQ(gPrinted[gPrinted.size() - 2], "\t\t};");
    EXPECT_EQ(gPrinted.back(), "\t};");
    // The fields are two levels below the part's line.
    bool emissivity = false;
    for (const std::string& line : gPrinted) {
        emissivity |= line.rfind("\t\t\t", 0) == 0 && line.find(" emissivity = ") != std::string::npos;
    }
    EXPECT_TRUE(emissivity);
}

TEST_F(BasicTree, DoubleSensorsOfTheCameraTreeAreNamedUpToNineteen) {
    std::string text = ".system entry\n.system.tempsens entry\n";
    text += ".system.tempsens.counter int32 4\n";
    text += ".system.tempsens.aSensorWithAVeryLongName double 300.5\n";
    for (int i = 1; i <= 20; ++i) {
        text += ".system.tempsens.s" + std::to_string(i) + " double " + std::to_string(290 + i) + "\n";
    }
    Preload(text);
    Build();
    const EXTENDED_IMAGEINFO_T& info = *part->GetExtendedImageInfo();
    EXPECT_STREQ(info.ts[0].Name, "aSensorWithAVer");
    for (int i = 1; i < 19; ++i) {
        EXPECT_EQ(std::string(info.ts[i].Name), "s" + std::to_string(i)) << i;
    }
    EXPECT_STREQ(info.ts[19].Name, "");

    // A reset collects them afresh.
    std::memset(part->GetExtendedImageInfo()->ts, 0, sizeof info.ts);
    ASSERT_EQ(part->SetInvalid(), VEXO::RES_OK);
    EXPECT_STREQ(info.ts[18].Name, "s18");
}

class BasicTreeQueue : public BasicTree {
protected:
    void SetUp() override { BuildWithQueue(); }
};

// The level written in the tree reaches the queue; handed to the image it brings power and temperature along,
// and a temperature level written later brings the signal along.
TEST_F(BasicTreeQueue, LevelWrittenInTheTreeIsFollowedInEveryRepresentation) {
    const auto room = static_cast<std::int32_t>(part->GetMeasureConv()->TempToImg(293.15));
    ASSERT_EQ(Open("presentParams.level")->Set(CResourceValue(room)), VEXO::RES_OK);
    ASSERT_EQ(HandOver(kMsgLevel), VEXO::RES_OK);
    const BASIC_IMAGE_EXTRA_INFO_T& extra = *part->GetExtraInfo();
    EXPECT_EQ(V(extra.low), room - 50);
    EXPECT_EQ(V(extra.high), room + 50);
    EXPECT_DOUBLE_EQ(V(extra.lowT), TempOf(room - 50));
    EXPECT_DOUBLE_EQ(V(extra.highT), TempOf(room + 50));
    EXPECT_DOUBLE_EQ(V(extra.levelT), (TempOf(room - 50) + TempOf(room + 50)) / 2);
    EXPECT_NEAR(V(extra.levelT), 293.15, 1.0);
    EXPECT_DOUBLE_EQ(ReadDouble("extraInfo.levelT"), V(extra.levelT));

    const double warmer = V(extra.levelT) + 5.0;
    ASSERT_EQ(Open("extraInfo.levelT")->Set(CResourceValue(warmer)), VEXO::RES_OK);
    ASSERT_EQ(HandOver(kMsgLevelT), VEXO::RES_OK);
    const std::int32_t level = part->GetPresentParameters()->level;
    EXPECT_GT(level, room);
    EXPECT_EQ(V(part->GetPresentParameters()->span), 100);
    // Signal latching keeps the temperature level within a signal step of the one written.
    EXPECT_LE(TempOf(level - 1), warmer);
    EXPECT_GE(TempOf(level + 1), warmer);
    EXPECT_EQ(V(extra.low), level - 50);
}

TEST_F(BasicTreeQueue, EmissivityChangeKeepsTheSignalAndMovesTheTemperatureUnderSignalLatch) {
    const auto room = static_cast<std::int32_t>(part->GetMeasureConv()->TempToImg(293.15));
    part->GetPresentParameters()->level = room;
    ASSERT_EQ(part->RecalcLatchMode(3, CSystemImagePart::LATCH_LEVEL_SPAN_DERIVE,
                                    CSystemImagePart::LOCK_NOTIFY_LOCK),
              VEXO::RES_OK);
    Drain();
    const BASIC_IMAGE_EXTRA_INFO_T& extra = *part->GetExtraInfo();
    const double levelT = extra.levelT;
    const double spanT = extra.spanT;
    ASSERT_EQ(Open("objectParams.emissivity")->Set(CResourceValue(0.5)), VEXO::RES_OK);
    ASSERT_EQ(HandOver(kMsgObject), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetPresentParameters()->level), room);
    EXPECT_EQ(V(part->GetPresentParameters()->span), 100);
    EXPECT_EQ(V(extra.low), room - 50);
    // Less emissive, the same signal reads over a wider range of temperatures.
    EXPECT_NE(V(extra.levelT), levelT);
    EXPECT_GT(V(extra.spanT), spanT);
    EXPECT_DOUBLE_EQ(V(extra.lowT), TempOf(room - 50));
}

TEST_F(BasicTreeQueue, ARecordWrittenToRawDataRecalculates) {
    BASIC_IMAGE_DATA_T record = *part->GetBasicImageData();
    const auto room = static_cast<std::int32_t>(part->GetMeasureConv()->TempToImg(293.15));
    record.presentParams.level = room;
    Drain();
    ASSERT_EQ(Open("rawData")->Set(CResourceValue(reinterpret_cast<const char*>(&record), sizeof record,
                                                  CResourceValue::COPY_OWN, CResourceValue::HINT_NONE,
                                                  records::kBasicImageDataRevision)),
              VEXO::RES_OK);
    ASSERT_EQ(HandOver(kMsgRawData), VEXO::RES_OK);
    EXPECT_EQ(V(part->GetExtraInfo()->low), room - 50);
    EXPECT_DOUBLE_EQ(V(part->GetExtraInfo()->lowT), TempOf(room - 50));
    EXPECT_NEAR(V(part->GetExtraInfo()->levelT), 293.15, 1.0);
}

// The image's own notifications reach other subscribers but not its own queue: a reader handing every
// message to the image comes to rest instead of feeding the recalculation its own results forever.
TEST_F(BasicTreeQueue, TheImageDoesNotHearItsOwnNotifications) {
    std::atomic<int> told{0};
    Subscribe("extraInfo.levelT", [&told](const CResource::SubscrMsg&) { ++told; });
    const auto room = static_cast<std::int32_t>(part->GetMeasureConv()->TempToImg(293.15));
    ASSERT_EQ(Open("presentParams.level")->Set(CResourceValue(room)), VEXO::RES_OK);
    std::vector<CResource::SubscrMsg> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, kMsgLevel);
    ASSERT_EQ(image->Update(&messages[0]), VEXO::RES_OK);
    EXPECT_TRUE(Drain().empty());
    EXPECT_GE(told.load(), 1);
}

// A type change renews the subscriptions without doubling them: one write, one message.
TEST_F(BasicTreeQueue, TypeChangeSubscribesAgainWithoutDoubling) {
    const VEXO::OpenedNode level = Open("presentParams.level");
    const VEXO::OpenedNode object = Open("objectParams");
    const int levelSubscribers = level->GetNumSubscr();
    const int objectSubscribers = object->GetNumSubscr();
    ASSERT_EQ(part->SysimgTypeChanged(), VEXO::RES_OK);
    ASSERT_EQ(part->SysimgTypeChanged(), VEXO::RES_OK);
    EXPECT_EQ(level->GetNumSubscr(), levelSubscribers);
    EXPECT_EQ(object->GetNumSubscr(), objectSubscribers);
    Drain();
    ASSERT_EQ(level->Set(CResourceValue(1100)), VEXO::RES_OK);
    unsigned levelMessages = 0;
    for (const CResource::SubscrMsg& message : Drain()) {
        levelMessages += message.code == kMsgLevel ? 1 : 0;
    }
    EXPECT_EQ(levelMessages, 1u);
}

}  // namespace
