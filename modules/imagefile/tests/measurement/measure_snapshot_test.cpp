// A part brought back to its snapshot reads and writes a record as a part made afresh: nothing of the
// records read before it carries over (functions, grid, reference, radius).

#include <imagefile/measurement/measure_data.h>

#include <vector>

#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource_tree.h>

#include <measure_geometry_fuzz.h>
#include <measure_record_fuzz.h>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<char>;

// input: the fuzz target's encoding (version, then the record).
VEXO::RESULT Read(CMeasureData& part, const Bytes& input) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    const unsigned version = static_cast<unsigned char>(input[0]) |
                             static_cast<unsigned>(static_cast<unsigned char>(input[1])) << 8;
    value.Set(input.data() + 2, static_cast<unsigned>(input.size() - 2), VEXO::CResourceValue::COPY_OWN,
              version);
    return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
}

struct SmallImage {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CMeasureData* part = nullptr;

    SmallImage() {
        std::vector<std::uint16_t> signals(32 * 24, 9000);
        EXPECT_EQ(measure_fuzz::RecallImage(images, 32, 24, signals), VEXO::RES_OK);
        part = images.GetCurrentSysimg()->GetMeasureData();
    }
};

TEST(MeasureSnapshot, RestoredPartReadsAndWritesAsAFreshOne) {
    CMeasureData::ResetProcessSettings();
    const Bytes all = measure_fuzz::SampleRecordInput(measure_fuzz::kSampleAllShapes,
                                                      records::kMeasureRecordVersion, false);
    const Bytes spot =
        measure_fuzz::SampleRecordInput(measure_fuzz::kSampleSpot, records::kMeasureRecordVersion, false);

    SmallImage fresh;
    ASSERT_NE(fresh.part, nullptr);
    const Bytes initial = measure_fuzz::WriteRecord(*fresh.part);
    ASSERT_EQ(Read(*fresh.part, spot), VEXO::RES_OK);
    const Bytes expected = measure_fuzz::WriteRecord(*fresh.part);

    SmallImage reused;
    ASSERT_NE(reused.part, nullptr);
    CMeasureData::Snapshot snapshot;
    ASSERT_EQ(reused.part->TakeSnapshot(snapshot), VEXO::RES_OK);
    // Every shape, a grid and a reference read first, then the part brought back.
    ASSERT_EQ(Read(*reused.part, all), VEXO::RES_OK);
    ASSERT_NE(measure_fuzz::WriteRecord(*reused.part), initial);
    ASSERT_TRUE(reused.part->GridValid());
    ASSERT_EQ(reused.part->RestoreSnapshot(snapshot), VEXO::RES_OK);
    EXPECT_EQ(measure_fuzz::WriteRecord(*reused.part), initial);
    EXPECT_FALSE(reused.part->GridValid());
    ASSERT_EQ(Read(*reused.part, spot), VEXO::RES_OK);
    EXPECT_EQ(measure_fuzz::WriteRecord(*reused.part), expected);
    // And again: a snapshot serves any number of restores.
    ASSERT_EQ(reused.part->RestoreSnapshot(snapshot), VEXO::RES_OK);
    EXPECT_EQ(measure_fuzz::WriteRecord(*reused.part), initial);

    CMeasureData unmade;
    EXPECT_EQ(unmade.TakeSnapshot(snapshot), VEXO::ERR_UNINITIALIZED);
    EXPECT_EQ(unmade.RestoreSnapshot(snapshot), VEXO::ERR_UNINITIALIZED);
    CMeasureData::ResetProcessSettings();
}

}  // namespace
