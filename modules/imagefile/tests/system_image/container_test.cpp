// The container: selection by image type, notify offsets, recall, the standalone tree and the lockers.

#include <imagefile/system_image/system_image_container.h>

#include <atomic>
#include <thread>

#include <imagefile/image_buffer.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

#include <gtest/gtest.h>

namespace {

TEST(SystemImageContainer, SelectionByTypeAndCurrentType) {
    CSystemImageContainer container(static_cast<VEXO::CServerResourceTree*>(nullptr));
    EXPECT_EQ(container.GetNotifyOffset(SYSIMG_TYPE_FIRST), 0u);
    EXPECT_EQ(container.GetNotifyOffset(SYSIMG_TYPE_SECOND), 0u);
    CSystemImage* first = container.GetSystemImage(SYSIMG_TYPE_FIRST);
    CSystemImage* second = container.GetSystemImage(SYSIMG_TYPE_SECOND);
    EXPECT_NE(first, second);
    EXPECT_EQ(container.GetSystemImage(static_cast<SYSIMG_TYPE_T>(7)), second);
    EXPECT_EQ(first->GetDistrState(), 0u);
    EXPECT_EQ(first->GetDistrStateChangeCount(), 0u);

    container.SetCurrentSysimg(static_cast<SYSIMG_TYPE_T>(5));
    EXPECT_EQ(container.GetCurrentSysimgType(), SYSIMG_TYPE_SECOND);
    EXPECT_EQ(container.GetCurrentReferenceType(), SYSIMG_TYPE_FIRST);
    // Type-addressed operations take the first image for the current type; GetCurrentSysimg the index.
    EXPECT_EQ(container.GetSystemImage(SYSIMG_TYPE_SECOND), first);
    EXPECT_EQ(container.GetCurrentSysimg(), second);
    EXPECT_EQ(container.GetReferenceSysimg(), first);
    container.SetCurrentSysimg(SYSIMG_TYPE_FIRST);
    EXPECT_EQ(container.GetCurrentSysimg(), first);
}

TEST(SystemImageContainer, NotifyOffsetsAndLocalTree) {
    const unsigned offsets[2] = {1000, 2000};
    CSystemImageContainer container(offsets, nullptr);
    EXPECT_EQ(container.GetResourceTree(), VEXO::CSupervisor::GetLocalResourceTree());
    EXPECT_EQ(container.GetNotifyOffset(SYSIMG_TYPE_FIRST), 1000u);
    EXPECT_EQ(container.GetNotifyOffset(SYSIMG_TYPE_SECOND), 2000u);
}

TEST(SystemImageContainer, RecallOfAnUninitialisedImageChangesNothing) {
    CSystemImageContainerTreeless container;
    VEXO::CImageBuffer buffer;
    EXPECT_EQ(container.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, false), VEXO::ERR_UNINITIALIZED);
    EXPECT_EQ(container.GetSystemImage(SYSIMG_TYPE_FIRST)->GetDistrStateChangeCount(), 0u);
}

TEST(SystemImageContainer, RecallSelectsTheImageByTypeAndStartsANewPeriod) {
    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    VEXO::CImageBuffer buffer;
    EXPECT_EQ(container.RecallBuffer(buffer, SYSIMG_TYPE_SECOND, false), VEXO::ERR_UNINITIALIZED);
    CSystemImage* image = container.GetCurrentSysimg();
    unsigned old = 0;
    image->SetVisibility(SYSIMG_PALETTE_DATA, 0, old);
    EXPECT_EQ(container.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    EXPECT_EQ(image->GetDistrState(), 2u);
    EXPECT_EQ(image->GetDistrStateChangeCount(), 1u);             // a container image starts in state 0
    EXPECT_EQ(image->GetVisibility(SYSIMG_PALETTE_DATA), 0x31u);  // the recall invalidates
    EXPECT_EQ(container.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    EXPECT_EQ(image->GetDistrStateChangeCount(), 3u);
}

TEST(SystemImageContainer, StandaloneTreeAndVisibilities) {
    VEXO::CServerResourceTree tree;
    {
        CSystemImageContainer container(tree);
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        CSystemImage* image = container.GetCurrentSysimg();
        EXPECT_EQ(image->GetVisibility(SYSIMG_PIXEL_DATA), EXTRACT_RADIOMETRIC);
        EXPECT_EQ(image->GetVisibility(SYSIMG_VISUAL_PIXEL_DATA), EXTRACT_VISUAL);
        EXPECT_TRUE(image->GetPart(SYSIMG_FUSION_DATA)->IsInitialized());
        EXPECT_TRUE(image->GetPart(SYSIMG_GPS_DATA)->IsInitialized());  // configuration ignored
        for (const char* path :
             {".registry", ".image.framegrab.ir.bufferQVZ", ".image.framegrab.ir.buffer",
              ".image.framegrab.visual.bufferQVZ", ".image.sysimgInstances.main.palette", ".image.sysimg"}) {
            VEXO::OpenedNode node;
            EXPECT_EQ(tree.OpenResource(path, node.out()), VEXO::RES_OK) << path;
        }
        VEXO::OpenedNode buffer;
        ASSERT_EQ(tree.OpenResource(".image.framegrab.ir.bufferQVZ", buffer.out()), VEXO::RES_OK);
        VEXO::CResourceValue value;
        ASSERT_EQ(buffer->Get(value), VEXO::RES_OK);
        char* bytes = nullptr;
        unsigned size = 0;
        unsigned revision = 1;
        ASSERT_EQ(value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE),
                  VEXO::RES_OK);
        EXPECT_EQ(size, 6u);
        EXPECT_STREQ(bytes, "empty");
        EXPECT_EQ(revision, 0u);
        VEXO::OpenedNode main;
        ASSERT_EQ(tree.OpenResource(".image.sysimgInstances.main", main.out()), VEXO::RES_OK);
        EXPECT_NE(dynamic_cast<CSystemImageRoot*>(main.get()), nullptr);
        EXPECT_EQ(image->GetTopNode(), main.get());
        // A second standalone tree in the same tree finds "image" taken.
        CSystemImageContainer again(tree);
        EXPECT_EQ(again.InitStandalone({}), VEXO::ERR_RES_NOT_UNIQUE);
    }
}

TEST(SystemImageContainer, TreelessImageHasNoNodeAndNoRootWithoutTree) {
    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    EXPECT_EQ(container.GetCurrentSysimg()->GetTopNode(), nullptr);
    EXPECT_TRUE(container.GetCurrentSysimg()->IsInitialized());
    CSystemImageContainer bare(static_cast<VEXO::CServerResourceTree*>(nullptr));
    EXPECT_EQ(bare.InitStandalone({}), VEXO::ERR_RES_NOT_IN_TREE);
}

TEST(SystemImageContainer, GetSystemImagePartBySlot) {
    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    EXPECT_EQ(container.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_PALETTE_DATA),
              container.GetCurrentSysimg()->GetPart(SYSIMG_PALETTE_DATA));
    EXPECT_EQ(container.GetBasicImageData(SYSIMG_TYPE_FIRST),
              container.GetCurrentSysimg()->GetBasicImageData());
    EXPECT_EQ(container.GetSystemImagePart(SYSIMG_TYPE_SECOND, SYSIMG_PALETTE_DATA), nullptr);
}

TEST(SysimgLocker, NullImageIsBadParameterAndLocksAreReleasedOnScopeExit) {
    CSysimgWriteLocker writer;
    EXPECT_EQ(writer.Lock(nullptr), VEXO::ERR_BAD_PARAMETER);
    CSysimgReadLocker reader;
    EXPECT_EQ(reader.Lock(nullptr), VEXO::ERR_BAD_PARAMETER);
    writer.Unlock();  // nothing held: no effect

    CSystemImage uninitialised;
    EXPECT_EQ(writer.Lock(&uninitialised), VEXO::ERR_UNINITIALIZED);

    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    CSystemImage* image = container.GetCurrentSysimg();
    {
        CSysimgWriteLocker scoped;
        ASSERT_EQ(scoped.Lock(image), VEXO::RES_OK);
        CSysimgReadLocker nested;  // reading while writing is allowed on the same thread
        EXPECT_EQ(nested.Lock(image), VEXO::RES_OK);
    }
    // Released: another thread gets the write lock.
    std::atomic<VEXO::RESULT> result{1};
    std::thread other([&] {
        CSysimgWriteLocker locker;
        result = locker.Lock(image);
    });
    other.join();
    EXPECT_EQ(result.load(), VEXO::RES_OK);
}

TEST(SystemImageRoot, SubscribedSetHoldsANodeOnceAndEmptiesOnTearDown) {
    VEXO::CServerResourceTree tree;
    VEXO::CServerResource* root = tree.OpenServerRoot();
    auto* imageRoot = new CSystemImageRoot("main", VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, imageRoot), VEXO::RES_OK);
    auto* field = new VEXO::CServerResource("f", VEXO::CResourceValue(1), VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(imageRoot, field), VEXO::RES_OK);
    EXPECT_EQ(imageRoot->AddSubscribed(field), VEXO::RES_OK);
    EXPECT_NE(imageRoot->AddSubscribed(field), VEXO::RES_OK);
    EXPECT_TRUE(imageRoot->IsSubscribed(field));
    unsigned visited = 0;
    imageRoot->ForEachSubscribed([&](VEXO::CResource*) { ++visited; });
    EXPECT_EQ(visited, 1u);
    EXPECT_EQ(imageRoot->PrepareTearDownImpl(), VEXO::RES_OK);
    EXPECT_FALSE(imageRoot->IsSubscribed(field));
    imageRoot->Close();
    root->Close();
}

}  // namespace
