// The orientation and gas-quantification parts: record sizes and revisions, the older pan/tilt record,
// the input record's byte order, and push/pop.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/system_image/gq_meta_data.h>
#include <imagefile/system_image/orientation_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

namespace {

using VEXO::CResourceValue;

CResourceValue Block(const void* bytes, std::size_t size, unsigned revision) {
    return CResourceValue(static_cast<const char*>(bytes), static_cast<unsigned>(size),
                          CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, revision);
}

class OrientationGqParts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        orientation = dynamic_cast<COrientationData*>(image->GetPart(SYSIMG_ORIENTATION_DATA));
        input = dynamic_cast<CGQInputMetaData*>(image->GetPart(SYSIMG_GQ_INPUT_META_DATA));
        result = dynamic_cast<CGQResultMetaData*>(image->GetPart(SYSIMG_GQ_RESULT_META_DATA));
        ASSERT_NE(orientation, nullptr);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(result, nullptr);
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CSystemImage* image = nullptr;
    COrientationData* orientation = nullptr;
    CGQInputMetaData* input = nullptr;
    CGQResultMetaData* result = nullptr;
};

TEST_F(OrientationGqParts, OrientationSizesAndRevisions) {
    ORIENT_DATA_T record{};
    record.dataValid = 1;
    record.relativeYawDegree = 12.5f;
    record.referenceRollDegree = 3.0f;
    record.presetID = 7;
    std::strcpy(record.presetName, "north");
    auto full = Block(&record, sizeof record, 101);
    ASSERT_EQ(orientation->InsertDataBlock(full, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(&orientation->GetOrientationData(), &record, sizeof record), 0);

    std::vector<char> tooLong(sizeof record + 1, 1);
    auto longValue = Block(tooLong.data(), tooLong.size(), 101);
    EXPECT_EQ(orientation->InsertDataBlock(longValue, CSystemImagePart::LOCK_NOTIFY_NONE),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(orientation->GetOrientationData().presetID, 7);  // kept

    // A shorter record fills the fields it holds and leaves the rest zero.
    auto shorter = Block(&record, 36, 100);
    ASSERT_EQ(orientation->InsertDataBlock(shorter, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(orientation->GetOrientationData().referenceRollDegree, 3.0f);
    EXPECT_EQ(orientation->GetOrientationData().presetID, 0);
    EXPECT_EQ(orientation->GetOrientationData().presetName[0], '\0');

    CResourceValue empty(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(orientation->InsertDataBlock(empty, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(orientation->GetOrientationData().dataValid, 0);  // cleared

    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(orientation->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(out.GetRevision(), 101u);
    EXPECT_EQ(out.GetSize(), sizeof record);
}

TEST_F(OrientationGqParts, OlderPanTiltRecord) {
    unsigned char old[COrientationData::kPanTiltRecordSize] = {};
    const std::uint32_t valid = 0x10001;
    const float pan = 90.0f;
    const float tilt = -10.0f;
    std::memcpy(old, &valid, 4);
    std::memcpy(old + 4, &pan, 4);
    std::memcpy(old + 8, &tilt, 4);
    old[12] = 3;
    old[13] = 2;
    std::memset(old + 20, 'p', 32);  // a name filling its field, without terminator
    auto value = Block(old, sizeof old, 1);
    ASSERT_EQ(orientation->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    const ORIENT_DATA_T& record = orientation->GetOrientationData();
    EXPECT_EQ(record.dataValid, 1);
    EXPECT_EQ(record.referenceYawDegree, -90.0f);
    EXPECT_EQ(record.relativePitchDegree, -10.0f);
    EXPECT_EQ(record.presetID, 3);
    EXPECT_EQ(record.state, 2);
    EXPECT_EQ(std::string(record.presetName, 32), std::string(32, 'p'));

    auto shortOld = Block(old, sizeof old - 1, 1);
    EXPECT_EQ(orientation->InsertDataBlock(shortOld, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(orientation->GetOrientationData().presetID, 0);
}

TEST_F(OrientationGqParts, GqInputInEitherByteOrder) {
    GQ_INPUT_META_DATA_T record{};
    record.dataValid = 0x01020304;
    std::strcpy(record.gas, "methane");
    record.ambTemp = 293.15;
    record.swapPattern = 0x0035;
    const GQ_INPUT_META_DATA_T foreign = [&] {
        GQ_INPUT_META_DATA_T swapped = record;
        EndianSwapStruct(reinterpret_cast<unsigned char*>(&swapped), sizeof swapped,
                         records::kMetaGqInputData);
        return swapped;
    }();
    ASSERT_EQ(foreign.swapPattern, 0x3500);
    const GQ_INPUT_META_DATA_T& host = record;
    for (const GQ_INPUT_META_DATA_T* given : {&host, &foreign}) {
        auto value = Block(given, sizeof *given, 101);
        ASSERT_EQ(input->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
        EXPECT_EQ(std::memcmp(&input->GetInputData(), &record, sizeof record), 0);
    }
    auto shortValue = Block(&record, 40, 100);  // the rest stays zero
    ASSERT_EQ(input->InsertDataBlock(shortValue, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(input->GetInputData().ambTemp, 0.0);
    auto badRevision = Block(&record, sizeof record, 200);
    EXPECT_EQ(input->InsertDataBlock(badRevision, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_BAD_DATA);
    std::vector<char> tooLong(300, 0);  // more than the record: the record's bytes only
    auto longValue = Block(tooLong.data(), tooLong.size(), 100);
    EXPECT_EQ(input->InsertDataBlock(longValue, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
}

TEST_F(OrientationGqParts, GqResultTakesRevision100Only) {
    const GQ_RESULT_META_DATA_T record{1.5, 250.0};
    auto later = Block(&record, sizeof record, 101);
    EXPECT_EQ(result->InsertDataBlock(later, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_BAD_DATA);
    auto shortValue = Block(&record, sizeof record - 1, 100);
    EXPECT_EQ(result->InsertDataBlock(shortValue, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::ERR_BAD_DATA);
    auto value = Block(&record, sizeof record, 100);
    ASSERT_EQ(result->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(result->GetResultData().concentration_PPMm, 250.0);
}

TEST_F(OrientationGqParts, PushAndPop) {
    EXPECT_EQ(orientation->Pop(), VEXO::ERR_WRONG_STATE);
    const unsigned before = input->GetChangeCounter();
    EXPECT_EQ(input->Pop(), VEXO::RES_OK);  // never pushed: nothing changes
    EXPECT_EQ(result->Pop(), VEXO::RES_OK);
    EXPECT_EQ(input->GetChangeCounter(), before);
    EXPECT_EQ(input->GetInputData().swapPattern, 0x0035);  // starts invalid

    image->SetDistrState(2);
    ORIENT_DATA_T record{};
    record.presetID = 9;
    auto value = Block(&record, sizeof record, 101);
    ASSERT_EQ(orientation->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    ASSERT_EQ(orientation->Push(), VEXO::RES_OK);
    ASSERT_EQ(orientation->SetInvalid(), VEXO::RES_OK);
    ASSERT_EQ(orientation->Pop(), VEXO::RES_OK);
    EXPECT_EQ(orientation->GetOrientationData().presetID, 9);
}

TEST_F(OrientationGqParts, NodesOfTheSharedGasNode) {
    VEXO::OpenedNode node;
    ASSERT_EQ(result->GetPartNode()->OpenChild(VEXO::CResourcePath("gqResultData.flow_ccMin"), node.out()),
              VEXO::RES_OK);
    ASSERT_EQ(node->Set(CResourceValue(2.5)), VEXO::RES_OK);
    EXPECT_EQ(result->GetResultData().flow_ccMin, 2.5);
    VEXO::OpenedNode name;
    ASSERT_EQ(
        orientation->GetPartNode()->OpenChild(VEXO::CResourcePath("orientationData.presetName"), name.out()),
        VEXO::RES_OK);
    ASSERT_EQ(name->Set(CResourceValue("east")), VEXO::RES_OK);
    EXPECT_STREQ(orientation->GetOrientationData().presetName, "east");
}

}  // namespace
