// The overlay, colour-scheme and orientation records through a container and a standalone image: whatever
// the byte order of the container and of the records, the image writes them back in host order with the
// same content. The big-endian container is the fuzz seed of these parts.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/image_overlay_data.h>
#include <imagefile/records/orientation_data.h>
#include <imagefile/system_image/system_image_container.h>

#include <tkv_testing/seed_corpus.h>

#include "../../src/system_image/png_pixel_block.h"
#include "../qvz_test_support.h"

namespace {

using qvz_test::Bytes;

template <typename T>
Bytes BytesOf(const T& record, const sysimg::PixelBlock& tail = {}) {
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

template <typename T>
T Swapped(T record, const SI_STRUCT_METADATA_T* table) {
    EndianSwapStruct(reinterpret_cast<unsigned char*>(&record), sizeof record, table);
    return record;
}

sysimg::PixelBlock PngBlock(std::uint16_t width, std::uint16_t height, std::uint16_t pixelSize) {
    const GEOMETRIC_INFO_T info = VEXO::MakeGeometricInfo(width, height, pixelSize);
    sysimg::PixelBlock raw(static_cast<std::size_t>(VEXO::PixelBlockBytes(info)), 0x5a);
    std::memcpy(raw.data(), &info, sizeof info);
    sysimg::PixelBlock compressed;
    EXPECT_EQ(sysimg::CompressPngBlock(raw, compressed), VEXO::RES_OK);
    return compressed;
}

struct Records {
    Bytes overlay;
    Bytes scheme;
    Bytes orientation;
};

Records Make(bool otherOrder) {
    IMAGE_OVERLAY_DATA_T overlay{0x0035, 1, 1, 0};
    ALT_COLOR_SCHEME_DATA_T scheme{};
    scheme.endianTest = 0x0035;
    scheme.visible = 1;
    scheme.maskFormat = 2;
    scheme.level = 4000;
    scheme.colCb = 90;
    ORIENT_DATA_T orientation{};
    orientation.dataValid = 1;
    orientation.relativeYawDegree = 45.0f;
    if (otherOrder) {
        overlay = Swapped(overlay, records::kMetaImageOverlayData);
        scheme = Swapped(scheme, records::kMetaAltColorData);
    }
    return {BytesOf(overlay, PngBlock(4, 2, 4)), BytesOf(scheme, PngBlock(6, 3, 1)), BytesOf(orientation)};
}

Bytes Container(const Records& records, bool littleEndian) {
    BASIC_IMAGE_DATA_T basic{};
    basic.geometricInfo = VEXO::MakeGeometricInfo(4, 2, 2);
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BytesOf(basic), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 40, 1, records.overlay, 100);
    qvz_test::AddTagged(*source, 49, 1, records.scheme, 100);
    qvz_test::AddTagged(*source, 55, 1, records.orientation, 101);
    return qvz_test::WriteImage(*source, {.littleEndian = littleEndian});
}

class OverlayPartsRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(OverlayPartsRoundTrip, RecordsComeBackInHostOrder) {
    const bool littleEndian = GetParam();
    const Bytes file = Container(Make(!littleEndian), littleEndian);
    if (!littleEndian) {
        tkv_test::ExpectStoredSeed("system_image_roundtrip", "overlay_parts_be.qvz", file, 4096);
    }
    auto buffer = qvz_test::NewBuffer();
    ASSERT_EQ(buffer->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    CSystemImageContainerTreeless images;
    ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    auto out = qvz_test::NewBuffer();
    ASSERT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);

    const Records expected = Make(false);
    const std::pair<int, const Bytes*> wanted[] = {
        {40, &expected.overlay}, {49, &expected.scheme}, {55, &expected.orientation}};
    for (const auto& [tag, bytes] : wanted) {
        VEXO::CResourceValue* value = nullptr;
        ASSERT_EQ(out->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value), VEXO::RES_OK) << tag;
        EXPECT_EQ(qvz_test::PartBytes(*value), *bytes) << tag;
    }
    // The visual overlay's slot is written with the visual image only.
    auto visual = qvz_test::NewBuffer();
    ASSERT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*visual, EXTRACT_VISUAL, 0), VEXO::RES_OK);
    VEXO::CResourceValue* none = nullptr;
    EXPECT_NE(visual->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(40), none), VEXO::RES_OK);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, OverlayPartsRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LittleEndian" : "BigEndian"; });

}  // namespace
