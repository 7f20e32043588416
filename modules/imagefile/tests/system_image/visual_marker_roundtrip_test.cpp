// Marker records through a container of either byte order: read into a stand-alone image and extracted
// again (the infrared markers with the radiometric records, the visual ones with the visual records), they
// come back as the part wrote them, in host order; a broken marker record does not keep the other records
// from loading.

#include <cstring>
#include <string>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/measurement/v_arrow.h>
#include <imagefile/measurement/v_box.h>
#include <imagefile/measurement/v_spot.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <tkv_testing/seed_corpus.h>

#include "../qvz_test_support.h"
#include "visual_marker_test_support.h"

#include <gtest/gtest.h>

namespace {

using vmarker_test::Bytes;

constexpr int kIrMarkerTag = 39;
constexpr int kVisualMarkerTag = 38;

Bytes BasicRecord() {
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = VEXO::MakeGeometricInfo(8, 6, 2);
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

Bytes Record(CVisualMarkerData& part) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part.ExtractDataBlock(value, 0, EXTRACT_STATE_T{}), VEXO::RES_OK);
    return qvz_test::PartBytes(value);
}

CVisualMarkerData* MarkerPart(CSystemImageContainer& images, SYSIMG_PART_NAME_T slot) {
    return dynamic_cast<CVisualMarkerData*>(images.GetCurrentSysimg()->GetPart(slot));
}

// The records of both marker parts of a stand-alone image with markers of every kind active.
std::pair<Bytes, Bytes> MarkerRecords() {
    CSystemImageContainerTreeless images;
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    bool active = false;
    CVisualMarkerData* ir = MarkerPart(images, SYSIMG_IR_MARKER_DATA);
    CVSpot* spot = ir->GetVSpot(1, active);
    spot->SetActive(true);
    spot->SetPos(3, 4);
    spot->SetLabel(L"\u00e9t\u00e9");
    spot->SetColor(10, 20, 30);
    CVArrow* arrow = ir->GetVArrow(1, active);
    arrow->SetActive(true);
    arrow->SetPos(1, 2, 7, 5, 0, 1);
    CVisualMarkerData* visual = MarkerPart(images, SYSIMG_VISUAL_MARKER_DATA);
    CVBox* box = visual->GetVBox(1, active);
    box->SetActive(true);
    box->SetPos(100, 50, 200, 120);
    return {Record(*ir), Record(*visual)};
}

Bytes Extracted(CSystemImage& image, unsigned mask, int tag) {
    auto out = qvz_test::NewBuffer();
    EXPECT_EQ(image.ExtractToBuffer(*out, mask, 0), VEXO::RES_OK);
    VEXO::CResourceValue* value = nullptr;
    if (out->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value) != VEXO::RES_OK) {
        return {};
    }
    return qvz_test::PartBytes(*value);
}

// The container file read into a stand-alone image of images.
CSystemImage& Recall(const Bytes& file, CSystemImageContainerTreeless& images) {
    auto read = qvz_test::NewBuffer();
    EXPECT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    EXPECT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    return *images.GetCurrentSysimg();
}

class VisualMarkerRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(VisualMarkerRoundTrip, RecordsComeBackInHostOrder) {
    const bool little = GetParam();
    const auto [ir, visual] = MarkerRecords();
    ASSERT_FALSE(ir.empty());
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
    // The container's records in its byte order: the big-endian ones turned.
    qvz_test::AddTagged(*source, kIrMarkerTag, 1, little ? ir : vmarker_test::Swapped(ir), 0x100);
    qvz_test::AddTagged(*source, kVisualMarkerTag, 1, little ? visual : vmarker_test::Swapped(visual), 0x100);
    const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = little});
    ASSERT_FALSE(file.empty());

    CSystemImageContainerTreeless images;
    CSystemImage& image = Recall(file, images);
    EXPECT_EQ(Extracted(image, EXTRACT_RADIOMETRIC, kIrMarkerTag), ir);
    EXPECT_EQ(Extracted(image, EXTRACT_VISUAL, kVisualMarkerTag), visual);
    EXPECT_TRUE(Extracted(image, EXTRACT_RADIOMETRIC, kVisualMarkerTag).empty());
    tkv_test::ExpectStoredSeed("system_image_roundtrip",
                               std::string("visual_markers_") + (little ? "le" : "be") + ".qvz", file, 4096);
}

TEST(VisualMarkerRoundTrip, ABrokenMarkerRecordLeavesTheOtherPartsLoading) {
    Bytes broken = MarkerRecords().first;
    broken[8] = 3;  // the first entry's size below its header
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, kIrMarkerTag, 1, broken, 0x100);
    const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
    CSystemImageContainerTreeless images;
    CSystemImage& image = Recall(file, images);
    EXPECT_EQ(image.GetInsertResult(SYSIMG_IR_MARKER_DATA), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(image.GetInsertResult(SYSIMG_BASIC_IMAGE_DATA), VEXO::RES_OK);
    EXPECT_EQ(image.GetBasicImageData()->GetGeometricInfo()->imageWidth, 8);
    bool active = true;
    EXPECT_FALSE(MarkerPart(images, SYSIMG_IR_MARKER_DATA)->GetVSpot(1, active)->IsActive());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, VisualMarkerRoundTrip, ::testing::Bool());

}  // namespace
