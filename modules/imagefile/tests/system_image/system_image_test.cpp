// The system image's part table, visibility, distribution-state counting, message routing and the
// movement of records between the parts and an image buffer.

#include <imagefile/system_image/system_image.h>

#include <string>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "../../src/system_image/unknown_data.h"
#include "../../src/system_image/unsupported_part.h"

#include <gtest/gtest.h>

namespace {

using VEXO::RESULT;

constexpr SYSIMG_PART_NAME_T kDescriptorSlots[] = {SYSIMG_PIXEL_DATA,
                                                   SYSIMG_VISUAL_PIXEL_DATA,
                                                   SYSIMG_FUSION_DATA,
                                                   SYSIMG_FUSION_EXTRA_INFO,
                                                   SYSIMG_DIFF_PIXEL_DATA,
                                                   SYSIMG_GWES_IR_PIXEL_DATA,
                                                   SYSIMG_GWES_VISUAL_PIXEL_DATA,
                                                   SYSIMG_BG_PIXEL_DATA};

constexpr unsigned kDefaultVisibility[SYSIMG_PART_COUNT] = {
    0x3d, 0, 0x31, 0x31, 0x34, 0x1,  0,    0x35, 0x31, 0x32, 0x31, 0x3c, 0x31, 0x30, 0,    0x3d,
    0x31, 0, 0x31, 0x31, 0x33, 0x31, 0x32, 0,    0,    0,    0x31, 0x31, 0,    0x30, 0x30, 0x31};

SYSIMG_FRAMEBUF_INIT_T AllDescriptors() {
    SYSIMG_FRAMEBUF_INIT_T frames{};
    for (SYSIMG_FRAMEBUF_T& frame : frames.frame) {
        frame.present = true;
    }
    return frames;
}

bool IsDescriptorSlot(int slot) {
    for (SYSIMG_PART_NAME_T s : kDescriptorSlots) {
        if (s == slot) {
            return true;
        }
    }
    return false;
}

// An image initialised under ".img" of a tree of its own, configuration ignored.
struct TreeImage {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage image;
    VEXO::CServerResource* node = nullptr;

    explicit TreeImage(const SYSIMG_FRAMEBUF_INIT_T& frames = {}, SYSIMG_TYPE_T type = SYSIMG_TYPE_FIRST) {
        VEXO::CServerResource* root = tree.OpenServerRoot();
        node = new VEXO::CServerResource("img", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(root, node), VEXO::RES_OK);
        root->Close();
        EXPECT_EQ(image.Init(node, &container, type, nullptr, frames, true), VEXO::RES_OK);
    }
    ~TreeImage() {
        image.Unload();
        node->Close();
    }

    std::vector<std::string> Children() const {
        std::vector<std::string> names;
        VEXO::OpenedNode child;
        for (RESULT r = node->OpenChild(VEXO::CResource::RES_FIRST_CHILD, child.out()); r == VEXO::RES_OK;) {
            VEXO::CResourcePath name;
            child->GetName(name);
            names.emplace_back(name.AsChar());
            VEXO::OpenedNode next;
            r = child->Iterate(next.out());
            child = std::move(next);
        }
        return names;
    }
};

TEST(SystemImageTable, WithoutDescriptorsTheFramePartsStayOutAndInvisible) {
    CSystemImage image;
    ASSERT_EQ(image.Init(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, SYSIMG_FRAMEBUF_INIT_T{}, true),
              VEXO::RES_OK);
    for (int slot = 0; slot < SYSIMG_PART_COUNT; ++slot) {
        const auto name = static_cast<SYSIMG_PART_NAME_T>(slot);
        SCOPED_TRACE(slot);
        ASSERT_NE(image.GetPart(name), nullptr);
        EXPECT_EQ(image.GetPart(name)->IsInitialized(), !IsDescriptorSlot(slot));
        EXPECT_EQ(image.GetVisibility(name), IsDescriptorSlot(slot) ? 0u : kDefaultVisibility[slot]);
    }
    EXPECT_EQ(image.GetPartTag(SYSIMG_BASIC_IMAGE_DATA), 32u);
    EXPECT_EQ(image.GetPartTag(SYSIMG_PALETTE_DATA), 34u);
    EXPECT_EQ(image.GetPartTag(static_cast<SYSIMG_PART_NAME_T>(32)), 0u);
    EXPECT_EQ(image.GetPartTag(static_cast<SYSIMG_PART_NAME_T>(-1)), 0u);
}

TEST(SystemImageTable, DescriptorOverrideAndSecondImageType) {
    SYSIMG_FRAMEBUF_INIT_T frames = AllDescriptors();
    frames[SYSIMG_VISUAL_PIXEL_DATA].visibilityOverride = EXTRACT_VISUAL;
    frames[SYSIMG_PALETTE_DATA].visibilityOverride = 0x7;
    CSystemImage image;
    ASSERT_EQ(image.Init(nullptr, nullptr, SYSIMG_TYPE_SECOND, nullptr, frames, true), VEXO::RES_OK);
    EXPECT_EQ(image.GetVisibility(SYSIMG_VISUAL_PIXEL_DATA), 2u);
    EXPECT_EQ(image.GetVisibility(SYSIMG_PALETTE_DATA), 7u);
    EXPECT_TRUE(image.GetPart(SYSIMG_FUSION_DATA)->IsInitialized());
    EXPECT_EQ(image.GetPart(SYSIMG_MEASURE_SETS), nullptr);  // only the first image has measurement sets

    unsigned old = 0;
    EXPECT_EQ(image.SetVisibility(SYSIMG_PALETTE_DATA, 0, old), VEXO::RES_OK);
    EXPECT_EQ(old, 7u);
    image.SetVisibility(static_cast<SYSIMG_PART_NAME_T>(40), 1, old);
    EXPECT_EQ(old, 7u);
    image.Invalidate();
    EXPECT_EQ(image.GetVisibility(SYSIMG_PALETTE_DATA), 7u);
}

TEST(SystemImageTable, TreeHoldsCountersAndPartNodesInCreationOrder) {
    const TreeImage fixture(AllDescriptors());
    const std::vector<std::string> expected = {"modCountTotal",  "modCountRecall",
                                               "distrCount",     "basicImgData",
                                               "palette",        "irPixels",
                                               "visualPixels",   "diffPixels",
                                               "bgPixels",       "altColorScheme",
                                               "irGwesPixels",   "visualGwesPixels",
                                               "measureFuncs",   "measureResult",
                                               "textComments",   "voiceComments",
                                               "visualMarkers",  "irMarkers",
                                               "jpegMeta",       "alarms",
                                               "fusion",         "gps",
                                               "gimbal",         "gasQuantification",
                                               "orientation",    "unknownTags",
                                               "extSensors",     "visibleParams",
                                               "irImageOverlay", "visualImageOverlay",
                                               "distanceInfo",   "measureSets"};
    EXPECT_EQ(fixture.Children(), expected);
    // Shared nodes: both parts of a pair publish under one node.
    EXPECT_EQ(fixture.image.GetPart(SYSIMG_BASIC_IMAGE_DATA)->GetPartNode(),
              fixture.image.GetPart(SYSIMG_BASIC_IMAGE_EXTRA_INFO)->GetPartNode());
    EXPECT_EQ(fixture.image.GetPart(SYSIMG_GQ_INPUT_META_DATA)->GetPartNode(),
              fixture.image.GetPart(SYSIMG_GQ_RESULT_META_DATA)->GetPartNode());
}

TEST(SystemImageDistrState, ChangesAreCountedExceptBetweenThreeAndFour) {
    CSystemImage image;
    EXPECT_EQ(image.GetDistrState(), CSystemImage::kFreeStandingDistrState);
    image.SetDistrState(3);
    EXPECT_EQ(image.GetDistrStateChangeCount(), 1u);
    image.SetDistrState(4);
    image.SetDistrState(3);
    image.SetDistrState(3);
    EXPECT_EQ(image.GetDistrStateChangeCount(), 1u);
    image.SetDistrState(0);
    image.SetDistrState(2);
    EXPECT_EQ(image.GetDistrStateChangeCount(), 3u);
    EXPECT_EQ(image.GetDistrState(), 2u);
}

TEST(SystemImageDistrState, StampsHoldOnlyForTheCurrentCount) {
    CSystemImage image;
    ASSERT_EQ(image.Init(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, SYSIMG_FRAMEBUF_INIT_T{}, true),
              VEXO::RES_OK);
    CSystemImagePart* part = image.GetPart(SYSIMG_UNKNOWN_DATA);
    // Count 0: never pushed is not pushed, never inserted is inserted.
    EXPECT_FALSE(part->IsPushed());
    EXPECT_TRUE(part->IsInserted());
    image.Push();
    EXPECT_FALSE(part->IsPushed());  // a push stamp of 0 means never pushed
    image.SetDistrState(1);
    EXPECT_FALSE(part->IsInserted());
    image.Push();
    part->UpdateInsertCount();
    EXPECT_TRUE(part->IsPushed());
    EXPECT_TRUE(part->IsInserted());
    image.SetDistrState(2);
    EXPECT_FALSE(part->IsPushed());
    EXPECT_FALSE(part->IsInserted());
    EXPECT_EQ(part->GetDistrCountPushed(), 1u);
}

TEST(SystemImageUpdate, MessagesRouteToTheBasicDataRange) {
    CSystemImage image;
    ASSERT_EQ(image.Init(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, SYSIMG_FRAMEBUF_INIT_T{}, true),
              VEXO::RES_OK);
    EXPECT_EQ(image.GetPart(SYSIMG_BASIC_IMAGE_DATA)->GetFirstMsgParam(), 0u);
    EXPECT_EQ(image.GetPart(SYSIMG_PALETTE_DATA)->GetFirstMsgParam(), 23u);
    VEXO::CResource::SubscrMsg message{};
    message.code = 23;
    EXPECT_EQ(image.Update(&message), VEXO::ERR_LOOKUP_FAILED);
    EXPECT_EQ(message.code, 23u);
    message.code = 22;
    EXPECT_NE(image.Update(&message), VEXO::ERR_LOOKUP_FAILED);
}

// Extracts its record by reference to its own memory.
class ReferencePart final : public CSystemImagePart {
public:
    char record[8] = {'r', 'e', 'f', 'e', 'r', 'e', 'n', 'c'};
    void* GetDataBlockBasePtr() override { return record; }
    const void* GetDataBlockBasePtr() const override { return record; }
    unsigned GetDataBlockSize() const override { return sizeof record; }
    RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned /*version*/,
                            EXTRACT_STATE_T /*state*/) override {
        return value.Set(record, sizeof record, VEXO::CResourceValue::COPY_REFERENCE, 100);
    }
};

std::vector<char> BytesOf(const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes != nullptr ? std::vector<char>(bytes, bytes + size) : std::vector<char>();
}

// Whether a part hands its own copy over or refers to its memory, the extracted records belong to the buffer.
TEST(SystemImageExtract, TheBufferOwnsEveryExtractedRecord) {
    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    CSystemImage* image = container.GetCurrentSysimg();
    auto fresh = std::make_unique<ReferencePart>();
    ReferencePart* reference = fresh.get();
    ASSERT_EQ(fresh->Init(SYSIMG_GIMBAL_DATA, nullptr, 0xFFFFFFFFu, SYSIMG_FRAMEBUF_T{}, image, &container,
                          SYSIMG_TYPE_FIRST),
              VEXO::RES_OK);
    ASSERT_EQ(image->ReplacePart(SYSIMG_GIMBAL_DATA, std::move(fresh)), VEXO::RES_OK);
    unsigned old = 0;
    ASSERT_EQ(image->SetVisibility(SYSIMG_GIMBAL_DATA, EXTRACT_RADIOMETRIC, old), VEXO::RES_OK);
    CBasicImageData* basic = container.GetBasicImageData(SYSIMG_TYPE_FIRST);
    const BASIC_IMAGE_DATA_T before = *basic->GetBasicImageData();

    VEXO::CImageBuffer out;
    ASSERT_EQ(image->ExtractToBuffer(out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    basic->GetObjectParameters()->emissivity = 0.5f;
    reference->record[0] = 'X';

    VEXO::CResourceValue* header = nullptr;
    ASSERT_EQ(
        out.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(image->GetPartTag(SYSIMG_BASIC_IMAGE_DATA)), header),
        VEXO::RES_OK);
    EXPECT_EQ(header->GetRevision(), records::kBasicImageDataRevision);
    const auto* bytes = reinterpret_cast<const char*>(&before);
    EXPECT_EQ(BytesOf(*header), std::vector<char>(bytes, bytes + sizeof before));
    VEXO::CResourceValue* referred = nullptr;
    ASSERT_EQ(out.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(image->GetPartTag(SYSIMG_GIMBAL_DATA)), referred),
              VEXO::RES_OK);
    EXPECT_EQ(referred->GetRevision(), 100u);
    EXPECT_EQ(BytesOf(*referred), std::vector<char>({'r', 'e', 'f', 'e', 'r', 'e', 'n', 'c'}));

    // A second extraction gives the same records anew.
    VEXO::CImageBuffer again;
    ASSERT_EQ(image->ExtractToBuffer(again, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    EXPECT_EQ(again.GetNumParts(), out.GetNumParts());
}

TEST(SystemImageParts, UnsupportedPartsAnswerUnsupportedAndFanOutsIgnoreThem) {
    CSystemImage image;
    ASSERT_EQ(image.Init(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, AllDescriptors(), true), VEXO::RES_OK);
    // Any slot whose part class is not built yet.
    CSystemImagePart* unsupported = nullptr;
    for (int slot = 0; slot < SYSIMG_PART_COUNT && unsupported == nullptr; ++slot) {
        CSystemImagePart* part = image.GetPart(static_cast<SYSIMG_PART_NAME_T>(slot));
        if (dynamic_cast<CUnsupportedPart*>(part) != nullptr) {
            unsupported = part;
        }
    }
    if (unsupported != nullptr) {
        VEXO::CResourceValue value;
        EXPECT_EQ(unsupported->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE),
                  VEXO::ERR_UNSUPPORTED);
        EXPECT_EQ(unsupported->Push(), VEXO::ERR_UNSUPPORTED);
        EXPECT_EQ(unsupported->GetDataBlockSize(), 0u);
    }
    EXPECT_EQ(image.SetCrop(0.5, 0.5, 0.0, 0.0), VEXO::RES_OK);
    EXPECT_EQ(image.SetRotate(90), VEXO::RES_OK);
}

TEST(SystemImagePart, UpdatedWithoutContainerCountsAndUnloadTwiceClosesOnce) {
    VEXO::CServerResourceTree tree;
    VEXO::CServerResource* root = tree.OpenServerRoot();
    auto* node = new VEXO::CServerResource("p", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, node), VEXO::RES_OK);
    const int opened = node->GetOpenCount();
    CUnknownData part;
    ASSERT_EQ(
        part.Init(SYSIMG_UNKNOWN_DATA, node, 0, SYSIMG_FRAMEBUF_T{}, nullptr, nullptr, SYSIMG_TYPE_FIRST),
        VEXO::RES_OK);
    EXPECT_EQ(node->GetOpenCount(), opened + 1);
    const unsigned before = part.GetChangeCounter();
    part.Updated(nullptr);
    EXPECT_EQ(part.GetChangeCounter(), before + 1);
    part.Unload();
    part.Unload();
    EXPECT_EQ(node->GetOpenCount(), opened);
    EXPECT_FALSE(part.IsInitialized());
    node->Close();
    root->Close();
}

TEST(SystemImagePart, SubscribeAddsTheOffsetNumberAndUnsubscribeRemovesIt) {
    VEXO::CServerResourceTree tree;
    const unsigned offsets[2] = {100, 200};
    CSystemImageContainer container(offsets, &tree);
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    CSystemImage* image = container.GetCurrentSysimg();
    CSystemImagePart* part = image->GetPart(SYSIMG_PALETTE_DATA);
    part->SetFirstMsgParam(5);
    VEXO::OpenedNode target;
    ASSERT_EQ(tree.OpenResource(".image.sysimgInstances.main.modCountTotal", target.out()), VEXO::RES_OK);
    const int before = target->GetNumSubscr();
    ASSERT_EQ(part->Subscribe(".image.sysimgInstances.main.modCountTotal", 2), VEXO::RES_OK);
    EXPECT_EQ(target->GetNumSubscr(), before + 1);
    // 2 + 5 + offset 100: removing any other number leaves it.
    EXPECT_NE(target->RemoveSubscr(VEXO::CResource::RES_SUBSCR_QUEUE, 0xFFFFFFFFu, 0, 7), VEXO::RES_OK);
    EXPECT_EQ(part->Unsubscribe(".image.sysimgInstances.main.modCountTotal", 2), VEXO::RES_OK);
    EXPECT_EQ(target->GetNumSubscr(), before);
    EXPECT_EQ(part->Subscribe(target.get(), 2), VEXO::RES_OK);
    EXPECT_EQ(target->RemoveSubscr(VEXO::CResource::RES_SUBSCR_QUEUE, 0xFFFFFFFFu, 0, 107), VEXO::RES_OK);
    EXPECT_NE(part->Subscribe("no.such.node", 0), VEXO::RES_OK);
}

TEST(SystemImagePart, SubscribeByPathWithoutTreeIsBadData) {
    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    CSystemImagePart* part = container.GetCurrentSysimg()->GetPart(SYSIMG_PALETTE_DATA);
    EXPECT_EQ(part->Subscribe("x", 0), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(part->Unsubscribe("x", 0), VEXO::ERR_BAD_DATA);
}

}  // namespace
