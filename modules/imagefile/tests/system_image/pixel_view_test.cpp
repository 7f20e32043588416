// The view of a pixel part's block: it follows every change made to the frame-buffer node through the tree,
// keeps its bytes (and the pointer handed out) while the block stays the same, and drops what was written
// through a writable pointer once it is read again.

#include <cstring>
#include <string>

#include <imagefile/geometric_info.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

CResourceValue ValueOf(const Bytes& bytes) {
    return CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()), CResourceValue::COPY_OWN,
                          CResourceValue::HINT_NONE, 100);
}

class PixelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        ir = dynamic_cast<CPixelData*>(container.GetCurrentSysimg()->GetPart(SYSIMG_PIXEL_DATA));
        ASSERT_NE(ir, nullptr);
        ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath(".image.framegrab.ir.bufferQVZ"), node.out()),
                  VEXO::RES_OK);
    }

    // The bytes the part shows through its read-only access.
    Bytes View() const {
        const CPixelData& part = *ir;
        const auto* bytes = static_cast<const char*>(part.GetDataBlockBasePtr());
        return bytes != nullptr ? Bytes(bytes, bytes + part.GetDataBlockSize()) : Bytes();
    }
    const void* ViewPointer() const { return static_cast<const CPixelData*>(ir)->GetDataBlockBasePtr(); }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CPixelData* ir = nullptr;
    VEXO::OpenedNode node;
};

TEST_F(PixelViewTest, FollowsEveryChangeThroughTheTree) {
    const Bytes first = qvz_test::PixelBlock(4, 3, 2, 1);
    const Bytes second = qvz_test::PixelBlock(4, 3, 2, 9);
    CResourceValue inserted = ValueOf(first);
    ASSERT_EQ(ir->InsertDataBlock(inserted, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(View(), first);
    const void* pointer = ViewPointer();

    // The same bytes stored again keep the view where it is.
    ASSERT_EQ(node->Set(ValueOf(first)), VEXO::RES_OK);
    EXPECT_EQ(ViewPointer(), pointer);
    EXPECT_EQ(View(), first);

    ASSERT_EQ(node->Set(ValueOf(second)), VEXO::RES_OK);
    EXPECT_EQ(View(), second);
    EXPECT_EQ(ir->GetGeometricInfo()->imageWidth, 4);
    ir->SetRotate(90);
    EXPECT_EQ(ir->GetGeometricInfo()->imageWidth, 3);
    EXPECT_EQ(View().size(), second.size());

    // A block the part cannot show empties the view.
    ASSERT_EQ(node->Set(CResourceValue(CResourceValue::RES_VAL_TRANSPARENT)), VEXO::RES_OK);
    EXPECT_EQ(ViewPointer(), nullptr);
    EXPECT_EQ(ir->GetDataBlockSize(), 0u);
    ASSERT_EQ(node->Set(ValueOf(first)), VEXO::RES_OK);
    EXPECT_EQ(View(), first);
}

TEST_F(PixelViewTest, WritesThroughTheViewLastOnlyUntilTheNextRead) {
    const Bytes block = qvz_test::PixelBlock(4, 3, 2, 1);
    CResourceValue inserted = ValueOf(block);
    ASSERT_EQ(ir->InsertDataBlock(inserted, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    for (int round = 0; round < 2; ++round) {
        auto* bytes = static_cast<char*>(ir->GetDataBlockBasePtr());
        ASSERT_NE(bytes, nullptr);
        bytes[sizeof(GEOMETRIC_INFO_T)] ^= 0x5A;
        EXPECT_EQ(View(), block) << round;  // the node's block again
        EXPECT_EQ(View(), block) << round;
    }
}

}  // namespace
