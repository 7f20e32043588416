// The pixel parts: checking, byte order and storing of blocks in the host's frame-buffer nodes, extraction,
// geometry changes, rescaling, push and pop.

#include <cstring>
#include <memory>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

// The block as a big-endian system stores it: header words swapped, 16-bit pixels swapped.
Bytes OtherByteOrder(const Bytes& block) {
    Bytes swapped = block;
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block.data(), sizeof info);
    const bool sixteenBit = info.pixelSize == 2;
    VEXO::SwapGeometricInfo(info);
    std::memcpy(swapped.data(), &info, sizeof info);
    if (sixteenBit) {
        VEXO::SwapSamples16(swapped.data() + sizeof info, (swapped.size() - sizeof info) / 2);
    }
    return swapped;
}

CResourceValue ValueOf(const Bytes& bytes, unsigned revision = 100) {
    return CResourceValue(bytes.data(), static_cast<unsigned>(bytes.size()), CResourceValue::COPY_OWN,
                          CResourceValue::HINT_NONE, revision);
}

GEOMETRIC_INFO_T HeaderOf(const Bytes& block) {
    GEOMETRIC_INFO_T info{};
    if (block.size() >= sizeof info) {
        std::memcpy(&info, block.data(), sizeof info);
    }
    return info;
}

Bytes NodeBytes(VEXO::CResource* node) {
    CResourceValue value;
    EXPECT_EQ(node->Get(value), VEXO::RES_OK);
    return qvz_test::PartBytes(value);
}

// A standalone image: its infrared part writes ".image.framegrab.ir.bufferQVZ", its visual part
// ".image.framegrab.visual.bufferQVZ".
class PixelDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        ir = dynamic_cast<CPixelData*>(image->GetPart(SYSIMG_PIXEL_DATA));
        ASSERT_NE(ir, nullptr);
        ASSERT_TRUE(ir->IsInitialized());
    }

    VEXO::OpenedNode Open(const char* path) {
        VEXO::OpenedNode node;
        EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(path), node.out()), VEXO::RES_OK) << path;
        return node;
    }
    Bytes IrNodeBytes() { return NodeBytes(Open(".image.framegrab.ir.bufferQVZ").get()); }
    Bytes Extracted() {
        CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(ir->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
        return qvz_test::PartBytes(value);
    }
    // Adds a part of the class in the slot over a descriptor of the test's own (no part node).
    template <typename Part>
    Part* AddPart(SYSIMG_PART_NAME_T slot, const SYSIMG_FRAMEBUF_T& frame,
                  SYSIMG_TYPE_T type = SYSIMG_TYPE_FIRST) {
        auto part = std::make_unique<Part>();
        EXPECT_EQ(part->Init(slot, nullptr, 0xFFFFFFFFu, frame, image, &container, type), VEXO::RES_OK);
        Part* raw = part.get();
        EXPECT_EQ(image->ReplacePart(slot, std::move(part)), VEXO::RES_OK);
        return raw;
    }
    // A free transparent node under the root.
    VEXO::CServerResource* AddNode(const char* name, const Bytes& bytes = Bytes(4, 'e')) {
        auto* node = new VEXO::CServerResource(name, ValueOf(bytes, 0), VEXO::CResource::RES_DEFAULT);
        VEXO::CServerResource* root = container.OpenTreeRoot();
        EXPECT_EQ(VEXO::AddChildAndOpen(root, node), VEXO::RES_OK);
        root->Close();
        nodes.push_back(node);
        return node;
    }
    void TearDown() override {
        for (VEXO::CServerResource* node : nodes) {
            node->Close();
        }
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    CPixelData* ir = nullptr;
    std::vector<VEXO::CServerResource*> nodes;
};

TEST_F(PixelDataTest, BlocksOfEitherByteOrderAreStoredInHostOrder) {
    // 16-bit pixels change byte order with the header; 8-bit and 3-byte pixels are bytes and stay.
    for (const std::uint16_t pixelSize : {1, 2, 3}) {
        for (const bool foreign : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pixelSize " << pixelSize << (foreign ? " swapped" : " host"));
            const Bytes host = qvz_test::PixelBlock(5, 3, pixelSize, pixelSize);
            CResourceValue value = ValueOf(foreign ? OtherByteOrder(host) : host);
            ASSERT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
            EXPECT_EQ(IrNodeBytes(), host);
            EXPECT_EQ(Extracted(), host);
            // A second insertion of what was stored changes nothing.
            CResourceValue again = ValueOf(host);
            ASSERT_EQ(ir->InsertDataBlock(again, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
            EXPECT_EQ(IrNodeBytes(), host);
        }
    }
}

TEST_F(PixelDataTest, BadBlocksAreRefusedUntouched) {
    const Bytes good = qvz_test::PixelBlock(4, 3);  // 56 bytes
    Bytes pixelSizeZero = good;
    pixelSizeZero[0] = 0;
    pixelSizeZero[1] = 0;
    struct Case {
        const char* name;
        Bytes block;
        unsigned revision;
    };
    const Case cases[] = {
        {"revision 99", good, 99},
        {"revision 200", good, 200},
        {"31 bytes", Bytes(good.begin(), good.begin() + 31), 100},
        {"one byte short", Bytes(good.begin(), good.end() - 1), 100},
        {"one byte long",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }(),
         100},
        {"swapped, one byte short", OtherByteOrder(Bytes(good.begin(), good.end() - 1)), 100},
        // 8-bit pixels announced in 16-bit words' room: width x height x pixelSize decides.
        {"width x height words for 1-byte pixels",
         [] {
             Bytes b = qvz_test::PixelBlock(4, 3, 1);
             b.resize(32 + 4 * 3 * 2);
             return b;
         }(),
         100},
        {"pixels of 0 bytes", pixelSizeZero, 100},
    };
    CResourceValue stored = ValueOf(good);
    ASSERT_EQ(ir->InsertDataBlock(stored, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResourceValue value = ValueOf(c.block, c.revision);
        EXPECT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_BAD_DATA);
        EXPECT_EQ(qvz_test::PartBytes(value), c.block);
        EXPECT_EQ(IrNodeBytes(), good);
    }
    for (const unsigned revision : {100u, 199u}) {
        CResourceValue value = ValueOf(good, revision);
        EXPECT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK) << revision;
    }
}

TEST_F(PixelDataTest, HeaderOnlyBlockWithPixelSizeZeroIsHostOrder) {
    GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(0, 7, 0);
    info.frameCtr = 0x0102;
    Bytes header(sizeof info);
    std::memcpy(header.data(), &info, sizeof info);
    for (int round = 0; round < 2; ++round) {
        CResourceValue value = ValueOf(header);
        ASSERT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
        EXPECT_EQ(IrNodeBytes(), header);
    }
}

TEST_F(PixelDataTest, RecalledBlockLandsInTheFrameBuffer) {
    const Bytes host = qvz_test::PixelBlock(8, 6);
    for (const bool littleEndian : {false, true}) {
        SCOPED_TRACE(littleEndian ? "little-endian container" : "big-endian container");
        auto source = qvz_test::NewBuffer();
        BASIC_IMAGE_DATA_T basic{};
        basic.geometricInfo = VEXO::MakeGeometricInfo(8, 6, 2);
        qvz_test::AddTagged(*source, 32, 1,
                            Bytes(reinterpret_cast<const char*>(&basic),
                                  reinterpret_cast<const char*>(&basic) + sizeof basic),
                            records::kBasicImageDataRevision);
        qvz_test::AddTagged(*source, 1, 1, littleEndian ? host : OtherByteOrder(host));
        const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = littleEndian});
        auto read = qvz_test::NewBuffer();
        ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
        ASSERT_EQ(container.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);

        EXPECT_EQ(IrNodeBytes(), host);
        EXPECT_EQ(NodeBytes(Open(".image.framegrab.ir.buffer").get()), Bytes(host.begin() + 32, host.end()));
        CResourceValue width;
        ASSERT_EQ(Open(".image.sysimgInstances.main.irPixels.geometricInfo.imageWidth")->Get(width),
                  VEXO::RES_OK);
        EXPECT_EQ(width.GetInt(), 8);

        auto out = qvz_test::NewBuffer();
        ASSERT_EQ(image->ExtractToBuffer(*out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
        CResourceValue* extracted = nullptr;
        ASSERT_EQ(out->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(1), extracted), VEXO::RES_OK);
        EXPECT_EQ(qvz_test::PartBytes(*extracted), host);
    }
}

TEST_F(PixelDataTest, ExtractionTakesStripesAndValidRowsOfTheImage) {
    const Bytes host = qvz_test::PixelBlock(8, 6);
    CResourceValue value = ValueOf(host);
    ASSERT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    GEOMETRIC_INFO_T& geometry = *image->GetBasicImageData()->GetGeometricInfo();
    geometry.firstValidY = 5;
    geometry.lastValidY = 100;
    geometry.stripeFields = 3;
    const GEOMETRIC_INFO_T header = HeaderOf(Extracted());
    EXPECT_EQ(header.firstValidY, 5);
    EXPECT_EQ(header.lastValidY, 100);
    EXPECT_EQ(header.stripeFields, 3);
    EXPECT_EQ(IrNodeBytes(), host);  // the stored block keeps its own
}

TEST_F(PixelDataTest, GeometryChangesActOnTheFrameBuffer) {
    const Bytes original = qvz_test::PixelBlock(5, 3);
    auto insert = [&](const Bytes& block) {
        CResourceValue value = ValueOf(block);
        ASSERT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    };
    insert(original);
    EXPECT_EQ(ir->SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(HeaderOf(IrNodeBytes()).imageWidth, 3);
    EXPECT_EQ(ir->SetRotate(90), VEXO::RES_OK);
    const Bytes halfTurn = IrNodeBytes();
    EXPECT_NE(halfTurn, original);
    ir->SetRotate(90);
    ir->SetRotate(90);
    EXPECT_EQ(IrNodeBytes(), original);

    for (const int flip : {1, 2, 3}) {
        ir->SetFlip(flip);
        ir->SetFlip(flip);
        EXPECT_EQ(IrNodeBytes(), original) << flip;
    }
    ir->SetFlip(3);
    EXPECT_EQ(IrNodeBytes(), halfTurn);
    insert(original);

    // Failing transforms report nothing and leave the block.
    EXPECT_EQ(ir->SetRotate(45), VEXO::RES_OK);
    EXPECT_EQ(ir->SetFlip(7), VEXO::RES_OK);
    EXPECT_EQ(ir->SetCrop(0.5, 0.5, 0.0, 0.0), VEXO::RES_OK);
    EXPECT_EQ(IrNodeBytes(), original);

    const Bytes wide = qvz_test::PixelBlock(8, 6);
    insert(wide);
    EXPECT_EQ(ir->SetCrop(2.0, 2.0, 0.0, 0.0), VEXO::RES_OK);
    const GEOMETRIC_INFO_T cropped = HeaderOf(IrNodeBytes());
    EXPECT_EQ(cropped.imageWidth, 4);
    EXPECT_EQ(cropped.imageHeight, 3);
    EXPECT_EQ(IrNodeBytes().size(), 32u + 4 * 3 * 2);
}

TEST_F(PixelDataTest, PopWritesThePushedBlockBack) {
    const Bytes first = qvz_test::PixelBlock(4, 3, 2, 1);
    const Bytes second = qvz_test::PixelBlock(4, 3, 2, 9);
    CResourceValue value = ValueOf(first);
    ASSERT_EQ(ir->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(ir->Pop(), VEXO::ERR_WRONG_STATE);
    image->SetDistrState(1);
    ASSERT_EQ(ir->Push(), VEXO::RES_OK);
    EXPECT_TRUE(ir->IsPushed());
    CResourceValue other = ValueOf(second);
    ASSERT_EQ(ir->InsertDataBlock(other, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(ir->Pop(), VEXO::RES_OK);
    EXPECT_EQ(IrNodeBytes(), first);

    EXPECT_EQ(ir->ResetPushed(), VEXO::RES_OK);
    EXPECT_TRUE(ir->IsPushed());
    EXPECT_EQ(ir->Pop(), VEXO::ERR_BAD_DATA);
}

TEST_F(PixelDataTest, BlocksAreRescaledToTheFrameBuffer) {
    VEXO::CServerResource* main = AddNode("diffMain");
    SYSIMG_FRAMEBUF_T frame;
    frame.present = true;
    frame.primaryRect.Set(0, 0, 3, 2);  // 4 x 3
    frame.primaryBuffers[0] = main;
    auto* diff = AddPart<CPixelData>(SYSIMG_DIFF_PIXEL_DATA, frame);
    CResourceValue value = ValueOf(qvz_test::PixelBlock(8, 6));
    ASSERT_EQ(diff->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    // Only the rescaled copy is handed over to the node.
    EXPECT_EQ(qvz_test::PartBytes(value), qvz_test::PixelBlock(8, 6));
    const Bytes stored = NodeBytes(main);
    EXPECT_EQ(stored.size(), 32u + 4 * 3 * 2);
    EXPECT_EQ(HeaderOf(stored).imageWidth, 4);
    std::int32_t x = -1;
    std::int32_t y = -1;
    EXPECT_DOUBLE_EQ(diff->GetRescaleFactor(x, y), 0.5);

    // Without a target size nothing is rescaled and the factor stays 1.
    frame.primaryRect.SetEmpty();
    auto* plain = AddPart<CPixelData>(SYSIMG_DIFF_PIXEL_DATA, frame);
    CResourceValue again = ValueOf(qvz_test::PixelBlock(8, 6));
    ASSERT_EQ(plain->InsertDataBlock(again, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(NodeBytes(main), qvz_test::PixelBlock(8, 6));
    EXPECT_DOUBLE_EQ(plain->GetRescaleFactor(x, y), 1.0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(PixelDataTest, ImageThatIsNotCurrentUsesTheAlternateBuffer) {
    VEXO::CServerResource* main = AddNode("bgMain");
    VEXO::CServerResource* alternate = AddNode("bgAlternate");
    SYSIMG_FRAMEBUF_T frame;
    frame.present = true;
    frame.primaryBuffers[0] = main;
    frame.alternateBuffer = alternate;
    auto* bg = AddPart<CPixelData>(SYSIMG_BG_PIXEL_DATA, frame, SYSIMG_TYPE_SECOND);
    const Bytes block = qvz_test::PixelBlock(4, 3);
    CResourceValue value = ValueOf(block);
    ASSERT_EQ(bg->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(NodeBytes(alternate), block);
    EXPECT_EQ(NodeBytes(main), Bytes(4, 'e'));

    SYSIMG_FRAMEBUF_T none;
    auto* lost = AddPart<CPixelData>(SYSIMG_BG_PIXEL_DATA, none);
    EXPECT_EQ(lost->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_UNSUPPORTED);
}

TEST_F(PixelDataTest, VisualPartStoresItsBlockInTheVisualFrameBuffer) {
    auto* visual = dynamic_cast<CVisualPixelData*>(image->GetPart(SYSIMG_VISUAL_PIXEL_DATA));
    ASSERT_NE(visual, nullptr);
    ASSERT_TRUE(visual->IsInitialized());
    const Bytes block = qvz_test::PixelBlock(6, 4, 3);
    CResourceValue value = ValueOf(block, 0);  // no revision check for visual blocks
    ASSERT_EQ(visual->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(NodeBytes(Open(".image.framegrab.visual.bufferQVZ").get()), block);

    auto out = qvz_test::NewBuffer();
    ASSERT_EQ(image->ExtractToBuffer(*out, EXTRACT_VISUAL, 0), VEXO::RES_OK);
    CResourceValue* extracted = nullptr;
    ASSERT_EQ(out->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(14), extracted), VEXO::RES_OK);
    EXPECT_EQ(qvz_test::PartBytes(*extracted), block);

    image->SetDistrState(1);
    ASSERT_EQ(visual->Push(), VEXO::RES_OK);
    EXPECT_TRUE(visual->IsPushed());
    EXPECT_EQ(visual->ResetPushed(), VEXO::RES_OK);
    EXPECT_FALSE(visual->IsPushed());
    EXPECT_EQ(visual->Pop(), VEXO::ERR_WRONG_STATE);
}

TEST_F(PixelDataTest, VisualExtractionPrefersASourceOfAThousandBytes) {
    VEXO::CServerResource* source = AddNode("visualSource");
    VEXO::CServerResource* main = AddNode("visualMain", Bytes(40, 'm'));
    SYSIMG_FRAMEBUF_T frame;
    frame.present = true;
    frame.primaryBuffers[0] = source;
    frame.secondaryBuffers[0] = main;
    auto* visual = AddPart<CVisualPixelData>(SYSIMG_VISUAL_PIXEL_DATA, frame);
    for (const unsigned size : {999u, 1000u}) {
        ASSERT_EQ(source->Set(ValueOf(Bytes(size, 's'), 0)), VEXO::RES_OK);
        CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
        ASSERT_EQ(visual->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
        EXPECT_EQ(value.GetSize(), size == 1000 ? 1000u : 40u) << size;
    }
}

TEST_F(PixelDataTest, GwesPartHoldsOnlyItsPushedSnapshot) {
    VEXO::CServerResource* source = AddNode("gwesSource", qvz_test::PixelBlock(4, 3));
    SYSIMG_FRAMEBUF_T frame;
    frame.present = true;
    frame.primaryBuffers[0] = source;
    auto* gwes = AddPart<CGWESPixelData>(SYSIMG_GWES_IR_PIXEL_DATA, frame);
    CResourceValue value(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(gwes->Pop(), VEXO::ERR_WRONG_STATE);
    EXPECT_EQ(gwes->ExtractDataBlock(value, 0, 0), VEXO::ERR_WRONG_STATE);
    EXPECT_EQ(gwes->GetDataBlockBasePtr(), nullptr);
    CResourceValue block = ValueOf(qvz_test::PixelBlock(4, 3), 0);
    EXPECT_EQ(gwes->InsertDataBlock(block, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_UNSUPPORTED);

    image->SetDistrState(1);
    ASSERT_EQ(gwes->Push(), VEXO::RES_OK);
    ASSERT_EQ(source->Set(ValueOf(Bytes(40, 'x'), 0)), VEXO::RES_OK);
    EXPECT_EQ(gwes->Pop(), VEXO::RES_OK);
    ASSERT_EQ(gwes->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(qvz_test::PartBytes(value), qvz_test::PixelBlock(4, 3));
    ASSERT_NE(gwes->GetGeometricInfo(), nullptr);
    EXPECT_EQ(gwes->GetGeometricInfo()->imageWidth, 4);

    image->SetDistrState(2);  // the push expires
    EXPECT_EQ(gwes->ExtractDataBlock(value, 0, 0), VEXO::ERR_WRONG_STATE);
}

}  // namespace
