// The overlay and alternative colour-scheme parts: record sizes and byte order, PNG payloads whose record
// lies about the picture's size, geometry changes, the pixel nodes and push/pop.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <imagefile/geometric_info.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/system_image/alt_color_scheme_data.h>
#include <imagefile/system_image/image_overlay_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "../../src/system_image/png_pixel_block.h"

namespace {

using Bytes = std::vector<unsigned char>;
using VEXO::CResourceValue;
constexpr auto kNone = CSystemImagePart::LOCK_NOTIFY_NONE;

Bytes RawBlock(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, pixelSize);
    Bytes block(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)));
    std::memcpy(block.data(), &info, sizeof info);
    for (std::size_t i = sizeof info; i < block.size(); ++i) {
        block[i] = static_cast<unsigned char>(i * 7);
    }
    return block;
}

Bytes Png(const Bytes& raw) {
    Bytes compressed;
    EXPECT_EQ(sysimg::CompressPngBlock(raw, compressed), VEXO::RES_OK);
    return compressed;
}

GEOMETRIC_INFO_T InfoOf(const unsigned char* block) {
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block, sizeof info);
    return info;
}

// A record claiming 200 x 200 pixels for a smaller PNG stream.
Bytes Lying(Bytes compressed) {
    GEOMETRIC_INFO_T info = InfoOf(compressed.data());
    info.imageWidth = 200;
    info.imageHeight = 200;
    std::memcpy(compressed.data(), &info, sizeof info);
    return compressed;
}

Bytes Concat(const void* header, std::size_t size, const Bytes& tail) {
    Bytes all(static_cast<const unsigned char*>(header), static_cast<const unsigned char*>(header) + size);
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

CResourceValue Value(const Bytes& bytes, unsigned revision = 100) {
    return CResourceValue(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                          CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, revision);
}

Bytes BytesOf(const CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE);
    return bytes == nullptr ? Bytes() : Bytes(bytes, bytes + size);
}

class OverlayParts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        overlay = dynamic_cast<CImageOverlayData*>(image->GetPart(SYSIMG_IR_OVERLAY_DATA));
        scheme = dynamic_cast<CAltColorSchemeData*>(image->GetPart(SYSIMG_ALT_COLOR_SCHEME_DATA));
        ASSERT_NE(overlay, nullptr);
        ASSERT_NE(dynamic_cast<CImageOverlayData*>(image->GetPart(SYSIMG_VISUAL_OVERLAY_DATA)), nullptr);
        ASSERT_NE(scheme, nullptr);
    }

    VEXO::OpenedNode Open(CSystemImagePart* part, const char* path) {
        VEXO::OpenedNode node;
        EXPECT_EQ(part->GetPartNode()->OpenChild(VEXO::CResourcePath(path), node.out()), VEXO::RES_OK)
            << path;
        return node;
    }

    Bytes OverlayPixels() const {
        const unsigned char* block = nullptr;
        unsigned size = 0;
        EXPECT_EQ(overlay->GetOverlayPixels(block, size), VEXO::RES_OK);
        return block == nullptr ? Bytes() : Bytes(block, block + size);
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    CImageOverlayData* overlay = nullptr;
    CAltColorSchemeData* scheme = nullptr;
};

const IMAGE_OVERLAY_DATA_T kOverlayHeader{0x0035, 1, 1, 0};

TEST_F(OverlayParts, OverlayRecordSizesAndByteOrder) {
    const Bytes payload = Png(RawBlock(4, 3, 4));
    auto record = Value(Concat(&kOverlayHeader, sizeof kOverlayHeader, payload));
    ASSERT_EQ(overlay->InsertDataBlock(record, kNone), VEXO::RES_OK);
    EXPECT_EQ(OverlayPixels(), payload);

    IMAGE_OVERLAY_DATA_T foreign = kOverlayHeader;
    EndianSwapStruct(reinterpret_cast<unsigned char*>(&foreign), sizeof foreign,
                     records::kMetaImageOverlayData);
    auto swapped = Value(Concat(&foreign, sizeof foreign, payload));
    ASSERT_EQ(overlay->InsertDataBlock(swapped, kNone), VEXO::RES_OK);
    EXPECT_EQ(overlay->GetOverlayHeader()->format, 1);
    EXPECT_EQ(OverlayPixels(), payload);  // the payload is not swapped

    auto seven = Value(Bytes(7, 0));
    EXPECT_EQ(overlay->InsertDataBlock(seven, kNone), VEXO::ERR_BAD_DATA);
    EXPECT_NE(overlay->GetOverlayHeader(), nullptr);
    auto badRevision = Value(Concat(&kOverlayHeader, sizeof kOverlayHeader, payload), 99);
    EXPECT_EQ(overlay->InsertDataBlock(badRevision, kNone), VEXO::ERR_BAD_DATA);
    auto eight = Value(Concat(&kOverlayHeader, sizeof kOverlayHeader, {}));
    ASSERT_EQ(overlay->InsertDataBlock(eight, kNone), VEXO::RES_OK);
    EXPECT_EQ(overlay->GetOverlayHeader(), nullptr);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(overlay->ExtractDataBlock(out, 0, 0), VEXO::ERR_BAD_DATA);
}

TEST_F(OverlayParts, OverlayTransformsTakeTheGeometryFromThePngStream) {
    auto record = Value(Concat(&kOverlayHeader, sizeof kOverlayHeader, Lying(Png(RawBlock(4, 3, 4)))));
    ASSERT_EQ(overlay->InsertDataBlock(record, kNone), VEXO::RES_OK);
    ASSERT_EQ(overlay->SetRotate(90), VEXO::RES_OK);
    Bytes rotated;
    const Bytes pixels = OverlayPixels();
    ASSERT_EQ(sysimg::ExpandPngBlock(pixels.data(), static_cast<unsigned>(pixels.size()), rotated),
              VEXO::RES_OK);
    EXPECT_EQ(InfoOf(rotated.data()).imageWidth, 3);
    EXPECT_EQ(InfoOf(rotated.data()).imageHeight, 4);
    EXPECT_EQ(rotated.size(), 32u + 3 * 4 * 4);

    ASSERT_EQ(overlay->SetFlip(1), VEXO::RES_OK);
    ASSERT_EQ(overlay->SetCrop(1.0, 1.0, 0.0, 0.0), VEXO::RES_OK);  // nothing to do
    const Bytes before = OverlayPixels();
    EXPECT_NE(overlay->SetRotate(45), VEXO::RES_OK);
    EXPECT_EQ(OverlayPixels(), before);

    // format 0: not a PNG payload, nothing changes.
    IMAGE_OVERLAY_DATA_T raw = kOverlayHeader;
    raw.format = 0;
    auto unsupported = Value(Concat(&raw, sizeof raw, RawBlock(4, 3, 4)));
    ASSERT_EQ(overlay->InsertDataBlock(unsupported, kNone), VEXO::RES_OK);
    EXPECT_EQ(overlay->SetRotate(90), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(OverlayPixels(), RawBlock(4, 3, 4));

    // A stream that is not PNG at all is refused, not decoded.
    auto garbage = Value(Concat(&kOverlayHeader, sizeof kOverlayHeader, RawBlock(4, 3, 4)));
    ASSERT_EQ(overlay->InsertDataBlock(garbage, kNone), VEXO::RES_OK);
    EXPECT_EQ(overlay->SetFlip(2), VEXO::ERR_BAD_DATA);
}

TEST_F(OverlayParts, OverlayPixelNodeBuildsTheDefaultHeader) {
    const Bytes payload = Png(RawBlock(2, 2, 4));
    VEXO::OpenedNode node = Open(overlay, "imageOverlayData.overlayPixels");
    CResourceValue empty(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(node->Get(empty), VEXO::ERR_BAD_DATA);
    ASSERT_EQ(node->Set(Value(payload)), VEXO::RES_OK);
    ASSERT_NE(overlay->GetOverlayHeader(), nullptr);
    EXPECT_EQ(std::memcmp(overlay->GetOverlayHeader(), &kOverlayHeader, sizeof kOverlayHeader), 0);
    CResourceValue read(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(node->Get(read), VEXO::RES_OK);
    EXPECT_EQ(BytesOf(read), payload);
    EXPECT_EQ(read.GetRevision(), 100u);

    // The header's fields are nodes; a later write keeps them.
    VEXO::OpenedNode visible = Open(overlay, "imageOverlayData.visible");
    ASSERT_EQ(visible->Set(CResourceValue(0)), VEXO::RES_OK);
    ASSERT_EQ(node->Set(Value(payload)), VEXO::RES_OK);
    EXPECT_EQ(overlay->GetOverlayHeader()->visible, 0);
}

TEST_F(OverlayParts, OverlayPushAndPop) {
    image->SetDistrState(2);
    EXPECT_EQ(overlay->Pop(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(overlay->Push(), VEXO::RES_OK);  // without a record
    auto record = Value(Concat(&kOverlayHeader, sizeof kOverlayHeader, Png(RawBlock(2, 2, 4))));
    ASSERT_EQ(overlay->InsertDataBlock(record, kNone), VEXO::RES_OK);
    ASSERT_EQ(overlay->Pop(), VEXO::RES_OK);
    EXPECT_EQ(overlay->GetOverlayHeader(), nullptr);
}

ALT_COLOR_SCHEME_DATA_T SchemeHeader() {
    ALT_COLOR_SCHEME_DATA_T header{};
    header.endianTest = 0x0035;
    header.visible = 1;
    header.type = 1;
    header.maskFormat = 2;
    header.level = 1000;
    header.span = -20;
    header.colorDistr[3] = 9;
    header.color = 10;
    header.colCr = 200;
    return header;
}

TEST_F(OverlayParts, SchemeHeaderInEitherByteOrder) {
    const ALT_COLOR_SCHEME_DATA_T header = SchemeHeader();
    const ALT_COLOR_SCHEME_DATA_T foreign = [&] {
        ALT_COLOR_SCHEME_DATA_T swapped = header;
        EndianSwapStruct(reinterpret_cast<unsigned char*>(&swapped), sizeof swapped,
                         records::kMetaAltColorData);
        return swapped;
    }();
    const Bytes mask = Png(RawBlock(5, 4, 1));
    for (const auto* given : {&header, &foreign}) {
        auto record = Value(Concat(given, sizeof *given, mask));
        ASSERT_EQ(scheme->InsertDataBlock(record, kNone), VEXO::RES_OK);
        EXPECT_EQ(std::memcmp(&scheme->GetAltColorScheme(), &header, sizeof header), 0);
    }
    // 64 bytes: the header stays, the mask goes.
    ALT_COLOR_SCHEME_DATA_T other{};
    auto bare = Value(Concat(&other, sizeof other, {}));
    ASSERT_EQ(scheme->InsertDataBlock(bare, kNone), VEXO::RES_OK);
    EXPECT_EQ(scheme->GetAltColorScheme().level, 1000);
    const unsigned char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(scheme->GetColorMaskPixels(block, size), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(scheme->Push(), VEXO::ERR_BAD_DATA);
    auto shortRecord = Value(Bytes(63, 0));
    EXPECT_EQ(scheme->InsertDataBlock(shortRecord, kNone), VEXO::ERR_BAD_DATA);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(scheme->ExtractDataBlock(out, 0, 0), VEXO::ERR_BAD_DATA);
}

TEST_F(OverlayParts, MaskReadExpandsAndExtractionCompresses) {
    const ALT_COLOR_SCHEME_DATA_T header = SchemeHeader();
    const Bytes raw = RawBlock(5, 4, 1);
    auto record = Value(Concat(&header, sizeof header, Lying(Png(raw))));
    ASSERT_EQ(scheme->InsertDataBlock(record, kNone), VEXO::RES_OK);
    const unsigned char* block = nullptr;
    unsigned size = 0;
    ASSERT_EQ(scheme->GetColorMaskPixels(block, size), VEXO::RES_OK);
    EXPECT_EQ(Bytes(block, block + size), raw);  // the stream's 5 x 4, not the record's 200 x 200
    EXPECT_EQ(scheme->GetAltColorScheme().maskFormat, 1);

    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(scheme->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    const Bytes extracted = BytesOf(out);
    ALT_COLOR_SCHEME_DATA_T written{};
    std::memcpy(&written, extracted.data(), sizeof written);
    EXPECT_EQ(written.maskFormat, 2);
    EXPECT_EQ(scheme->GetAltColorScheme().maskFormat, 1);
    Bytes again;
    ASSERT_EQ(
        sysimg::ExpandPngBlock(extracted.data() + 64, static_cast<unsigned>(extracted.size() - 64), again),
        VEXO::RES_OK);
    EXPECT_EQ(again, raw);
}

TEST_F(OverlayParts, MaskNodeAndTransforms) {
    VEXO::OpenedNode node = Open(scheme, "altColorSchemeData.pixelMask");
    EXPECT_EQ(node->Set(Value(RawBlock(3, 3, 2))), VEXO::ERR_BAD_DATA);  // 16-bit pixels
    const Bytes raw = RawBlock(3, 2, 1);
    ASSERT_EQ(node->Set(Value(raw)), VEXO::RES_OK);
    EXPECT_EQ(node->Set(Value(Bytes(32, 0))), VEXO::RES_OK);  // too short: ignored
    CResourceValue read(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(node->Get(read), VEXO::RES_OK);
    EXPECT_EQ(BytesOf(read), raw);
    EXPECT_EQ(scheme->SetColorMaskPixels(RawBlock(3, 3, 2).data(), 32 + 18), VEXO::ERR_BAD_DATA);

    ASSERT_EQ(scheme->SetRotate(90), VEXO::RES_OK);
    const unsigned char* block = nullptr;
    unsigned size = 0;
    ASSERT_EQ(scheme->GetColorMaskPixels(block, size), VEXO::RES_OK);
    EXPECT_EQ(InfoOf(block).imageWidth, 2);
    EXPECT_EQ(InfoOf(block).imageHeight, 3);

    image->SetDistrState(2);
    ASSERT_EQ(scheme->Push(), VEXO::RES_OK);
    ASSERT_EQ(scheme->SetFlip(3), VEXO::RES_OK);
    ASSERT_EQ(scheme->Pop(), VEXO::RES_OK);
    ASSERT_EQ(scheme->GetColorMaskPixels(block, size), VEXO::RES_OK);
    EXPECT_EQ(InfoOf(block).imageWidth, 2);

    VEXO::OpenedNode hue = Open(scheme, "altColorSchemeData.colCr");
    ASSERT_EQ(hue->Set(CResourceValue(77)), VEXO::RES_OK);
    EXPECT_EQ(scheme->GetAltColorScheme().colCr, 77);
}

}  // namespace
