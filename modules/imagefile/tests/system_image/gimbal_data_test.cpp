// The gimbal part: a fixed record taken as stored, never turned.

#include <imagefile/system_image/gimbal_data.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "part_test_support.h"

namespace {

using part_test::Bytes;

Bytes GimbalBytes(std::size_t size) {
    GIMBAL_DATA_T record{};
    record.absoluteAltitude = 120.5F;
    record.relativeAltitude = 30.25F;
    record.gimbalRollDegree = 1.0F;
    record.gimbalYawDegree = -90.0F;
    record.gimbalPitchDegree = -45.0F;
    record.flightRollDegree = 2.5F;
    record.flightYawDegree = 180.0F;
    record.flightPitchDegree = 3.0F;
    record.camReverse = 1;
    record.gimbalReverse = 0x0100;  // would read 1 if anything turned it
    record.rtkFlag = 50;
    record.dataValid = 1;
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    bytes.resize(size);
    return bytes;
}

struct Gimbal : part_test::TreelessPart<CGimbalData> {
    Gimbal() : TreelessPart(SYSIMG_GIMBAL_DATA) {}
};

TEST(GimbalData, FullRecordIsKeptAsStoredAndShortOneLeavesTheRestZero) {
    Gimbal g;
    ASSERT_EQ(g.Insert(GimbalBytes(40)), VEXO::RES_OK);
    EXPECT_EQ(g.Extract(), GimbalBytes(40));
    EXPECT_EQ(g.part->GetGimbalData().gimbalReverse, 0x0100);

    ASSERT_EQ(g.Insert(GimbalBytes(24)), VEXO::RES_OK);
    Bytes expected = GimbalBytes(24);
    expected.resize(40, 0);
    EXPECT_EQ(g.Extract(), expected);
    EXPECT_EQ(g.part->GetGimbalData().flightRollDegree, 2.5F);
    EXPECT_EQ(g.part->GetGimbalData().dataValid, 0);
}

TEST(GimbalData, RefusedRecords) {
    Gimbal g;
    ASSERT_EQ(g.Insert(GimbalBytes(40)), VEXO::RES_OK);
    // Too long: refused before anything changes.
    Bytes longer = GimbalBytes(40);
    longer.push_back(7);
    EXPECT_EQ(g.Insert(longer), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(g.Extract(), GimbalBytes(40));
    // A revision outside 100-199, or no bytes: refused and the record is left zeroed.
    for (const auto& [bytes, revision] :
         {std::pair{GimbalBytes(40), 200u}, std::pair{GimbalBytes(40), 99u}, std::pair{Bytes{}, 100u}}) {
        ASSERT_EQ(g.Insert(GimbalBytes(40)), VEXO::RES_OK);
        EXPECT_EQ(g.Insert(bytes, revision), VEXO::ERR_BAD_DATA) << revision;
        EXPECT_EQ(g.Extract(), Bytes(40, 0)) << revision;
    }
}

TEST(GimbalData, PushPopAndSetInvalid) {
    Gimbal g;
    EXPECT_EQ(g.part->Pop(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(g.Insert(GimbalBytes(40)), VEXO::RES_OK);
    ASSERT_EQ(g.part->Push(), VEXO::RES_OK);
    ASSERT_EQ(g.Insert(GimbalBytes(8)), VEXO::RES_OK);
    ASSERT_EQ(g.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(g.Extract(), GimbalBytes(40));

    ASSERT_EQ(g.part->SetInvalid(), VEXO::RES_OK);
    VEXO::CResourceValue out(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(g.part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(part_test::BytesOf(out), Bytes(40, 0));
    EXPECT_EQ(out.GetRevision(), 100u);
}

TEST(GimbalData, LeavesReadAndWriteTheRecord) {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    auto* part = dynamic_cast<CGimbalData*>(container.GetCurrentSysimg()->GetPart(SYSIMG_GIMBAL_DATA));
    ASSERT_NE(part, nullptr);
    VEXO::CResourceValue record = part_test::RecordValue(GimbalBytes(40));
    ASSERT_EQ(part->InsertDataBlock(record, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);

    VEXO::OpenedNode yaw;
    ASSERT_EQ(tree.OpenResource(".image.sysimgInstances.main.gimbal.gimbalData.gimbalYawDegree", yaw.out()),
              VEXO::RES_OK);
    VEXO::CResourceValue value;
    ASSERT_EQ(yaw->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetDouble(), -90.0);
    ASSERT_EQ(yaw->Set(VEXO::CResourceValue(12.5)), VEXO::RES_OK);
    EXPECT_EQ(part->GetGimbalData().gimbalYawDegree, 12.5F);
}

std::vector<std::string> gPrinted;
void Capture(unsigned indent, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gPrinted.push_back(std::string(indent, '\t') + line);
}

TEST(GimbalData, PrintDataFramesTheFields) {
    Gimbal g;
    gPrinted.clear();
    EXPECT_EQ(g.part->PrintData(1, Capture), VEXO::RES_OK);
    ASSERT_GE(gPrinted.size(), 3u);
    EXPECT_EQ(gPrinted.front(), "\tGIMBAL_DATA_T {");
    EXPECT_EQ(gPrinted.back(), "\t};");
    EXPECT_EQ(gPrinted[1].rfind("\t\t", 0), 0u);
}

}  // namespace
