// A container read into a standalone system image and extracted again: from the second writing on, the
// container bytes no longer change, whatever the byte order of the first.

#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/gps_data.h>
#include <imagefile/system_image/system_image_container.h>

#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;

Bytes BasicRecord(std::uint16_t width, std::uint16_t height) {
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = VEXO::MakeGeometricInfo(width, height, 2);
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// The GPS test record, in host order or swapped to the other order.
Bytes GpsRecord(bool swapped) {
    CGpsData part;
    part.GenerateTestData();
    GPS_DATA_T record = *part.GetGpsData();
    if (swapped) {
        records::SwapGpsData(record);
    }
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Reads the container into a standalone image and writes what the image extracts with mask 1.
Bytes RecallAndWrite(const Bytes& container) {
    auto buffer = qvz_test::NewBuffer();
    EXPECT_EQ(buffer->ReadBuffer(container.data(), static_cast<unsigned>(container.size())), VEXO::RES_OK);
    CSystemImageContainerTreeless images;
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    EXPECT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    auto out = qvz_test::NewBuffer();
    EXPECT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(out->WriteBuffer(&block, size), VEXO::RES_OK);
    Bytes bytes(block, block + size);
    delete[] block;
    return bytes;
}

class SystemImageRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(SystemImageRoundTrip, SecondAndThirdContainerAreIdentical) {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(8, 6));
    qvz_test::AddTagged(*source, 34, 1, qvz_test::Record(64, 3), 104);
    qvz_test::AddTagged(*source, 35, 1, qvz_test::Record(20, 4), 100);
    qvz_test::AddTagged(*source, 61, 2, qvz_test::Record(16, 5), 7);
    qvz_test::AddTagged(*source, 43, 1, GpsRecord(!GetParam()), records::kGpsDataRevision);
    const Bytes first = qvz_test::WriteImage(*source, {.littleEndian = GetParam()});
    ASSERT_FALSE(first.empty());

    const Bytes second = RecallAndWrite(first);
    const Bytes third = RecallAndWrite(second);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second, third);

    // Nothing was lost: every record of the first container is in the second.
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(second.data(), static_cast<unsigned>(second.size())), VEXO::RES_OK);
    for (int tag : {32, 1, 34, 35, 61, 43}) {
        VEXO::CResourceValue* value = nullptr;
        EXPECT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value), VEXO::RES_OK) << tag;
    }
}

TEST_P(SystemImageRoundTrip, GpsRecordOfEitherOrderIsRecalledInHostOrder) {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 43, 1, GpsRecord(GetParam()), records::kGpsDataRevision);
    const Bytes container = qvz_test::WriteImage(*source, {.littleEndian = true});
    auto buffer = qvz_test::NewBuffer();
    ASSERT_EQ(buffer->ReadBuffer(container.data(), static_cast<unsigned>(container.size())), VEXO::RES_OK);
    CSystemImageContainerTreeless images;
    ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    const auto* gps = dynamic_cast<CGpsData*>(images.GetCurrentSysimg()->GetPart(SYSIMG_GPS_DATA));
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->GetGpsData()->latitude, 11.1);
    EXPECT_EQ(gps->GetGpsData()->swapPattern, 0x35);
    EXPECT_STREQ(gps->GetGpsData()->mapDatum, "Kelvasby");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SystemImageRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LittleEndian" : "BigEndian"; });

}  // namespace
