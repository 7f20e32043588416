// A record its part refused is kept by the unknown-tags part only until a part holds that tag's record:
// then the saved image carries the part's record alone, and it reads back.

#include <imagefile/image_buffer.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource_tree.h>

#include "../../src/system_image/unknown_data.h"
#include "../qvz_test_support.h"

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;

constexpr int kMeasureTag = 33;
constexpr std::uint16_t kWidth = 32;
constexpr std::uint16_t kHeight = 24;

// An image file of a small image with this measurement record.
Bytes FileWith(const Bytes& measure) {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, measure_fuzz::BasicRecord(kWidth, kHeight),
                        records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(kWidth, kHeight));
    qvz_test::AddTagged(*source, kMeasureTag, 1, measure, records::kMeasureRecordVersion);
    return qvz_test::WriteImage(*source, {.littleEndian = true});
}

// A function header cut by the record's end: the measurement part refuses it whole.
Bytes DamagedRecord() {
    Bytes bad(20, 0);
    bad[0] = 1;
    bad[2] = 12;
    bad[4] = 36;
    bad[12] = 0x7F;
    return bad;
}

std::size_t CountTag(const VEXO::CImageBuffer& buffer, std::uint32_t tag) {
    std::size_t count = 0;
    for (const auto& part : qvz_test::TaggedPartsOf(buffer)) {
        count += part.tag == tag ? 1 : 0;
    }
    return count;
}

class UnknownClaimedTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMeasureData::ResetProcessSettings();
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    }
    void TearDown() override { CMeasureData::ResetProcessSettings(); }

    void Load(CSystemImageContainer& into, const Bytes& file) {
        auto read = qvz_test::NewBuffer();
        ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
        ASSERT_EQ(into.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    }
    CSystemImage* Image() { return images.GetCurrentSysimg(); }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
};

TEST_F(UnknownClaimedTest, SavedImageHoldsOnlyThePartsRecordOnceAFunctionIsAdded) {
    Load(images, FileWith(DamagedRecord()));
    ASSERT_EQ(Image()->GetInsertResult(SYSIMG_MEASURE_DATA), VEXO::ERR_BAD_DATA);
    ASSERT_EQ(CountTag(Image()->GetUnknownData()->GetBuffer(), kMeasureTag), 1u);  // kept as it came

    bool active = false;
    CMBox* box = Image()->GetMeasureData()->GetMBox(1, active);
    ASSERT_NE(box, nullptr);
    box->SetActive(true);
    ASSERT_EQ(box->SetPos(3, 4, 5, 6), VEXO::RES_OK);
    auto saved = qvz_test::NewBuffer();
    ASSERT_EQ(Image()->ExtractToBuffer(*saved, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    EXPECT_EQ(CountTag(*saved, kMeasureTag), 1u);
    EXPECT_EQ(CountTag(Image()->GetUnknownData()->GetBuffer(), kMeasureTag), 0u);

    // The file written from it reads back: the part takes the record and finds its box.
    const Bytes file = qvz_test::WriteImage(*saved, {.littleEndian = true});
    VEXO::CServerResourceTree otherTree;
    CSystemImageContainer other{&otherTree};
    ASSERT_EQ(other.InitStandalone({}), VEXO::RES_OK);
    Load(other, file);
    CSystemImage* read = other.GetCurrentSysimg();
    EXPECT_EQ(read->GetInsertResult(SYSIMG_MEASURE_DATA), VEXO::RES_OK);
    EXPECT_EQ(CountTag(read->GetUnknownData()->GetBuffer(), kMeasureTag), 0u);
    CMBox* readBox = read->GetMeasureData()->GetMBox(1, active);
    ASSERT_NE(readBox, nullptr);
    EXPECT_TRUE(active);
    int x = 0, y = 0, w = 0, h = 0;
    readBox->GetPos(x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{3, 4, 5, 6}));
}

TEST_F(UnknownClaimedTest, ARecordThePartTakesLaterReplacesTheKeptCopy) {
    Load(images, FileWith(DamagedRecord()));
    ASSERT_EQ(CountTag(Image()->GetUnknownData()->GetBuffer(), kMeasureTag), 1u);
    // A good record of the tag, as the part writes it with a box.
    bool active = false;
    Image()->GetMeasureData()->GetMBox(1, active)->SetActive(true);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(Image()->GetMeasureData()->ExtractDataBlock(value, 0u, EXTRACT_STATE_T{0}), VEXO::RES_OK);
    auto later = qvz_test::NewBuffer();
    qvz_test::AddTagged(*later, kMeasureTag, 1, qvz_test::PartBytes(value), records::kMeasureRecordVersion);
    ASSERT_EQ(Image()->InsertBuffer(*later, false), VEXO::RES_OK);
    EXPECT_EQ(Image()->GetInsertResult(SYSIMG_MEASURE_DATA), VEXO::RES_OK);
    EXPECT_EQ(CountTag(Image()->GetUnknownData()->GetBuffer(), kMeasureTag), 0u);
}

// Without a record of its own the part leaves the kept copy to be written back unchanged.
TEST_F(UnknownClaimedTest, KeptCopyIsWrittenBackWhileThePartWritesNothing) {
    Load(images, FileWith(DamagedRecord()));
    Image()->GetMeasureData()->SetInvalid();  // no active function: no record of its own
    auto saved = qvz_test::NewBuffer();
    ASSERT_EQ(Image()->ExtractToBuffer(*saved, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    ASSERT_EQ(CountTag(*saved, kMeasureTag), 1u);
    for (const auto& part : qvz_test::TaggedPartsOf(*saved)) {
        if (part.tag == kMeasureTag) {
            EXPECT_EQ(part.bytes, DamagedRecord());
        }
    }
}

}  // namespace
