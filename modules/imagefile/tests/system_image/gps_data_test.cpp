// The GPS part: its record in both byte orders, short blocks, the compass heading and the EXIF exchange.

#include <imagefile/system_image/gps_data.h>

#include <cstring>

#include <imagefile/exif_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>

#include "part_test_support.h"

namespace {

using part_test::Bytes;
using part_test::BytesOf;
using part_test::RecordBytes;
using part_test::RecordValue;

struct GpsImage : part_test::TreelessPart<CGpsData> {
    GpsImage() : TreelessPart(SYSIMG_GPS_DATA) {}
};

GPS_DATA_T TestRecord() {
    CGpsData part;
    part.GenerateTestData();
    return *part.GetGpsData();
}

TEST(GpsData, InitLeavesTheInvalidRecord) {
    GpsImage s;
    const GPS_DATA_T& record = *s.part->GetGpsData();
    EXPECT_EQ(record.dataValid, 0u);
    EXPECT_EQ(record.latitude, -1.0);
    EXPECT_EQ(record.destDistance, -1.0f);
    EXPECT_STREQ(record.mapDatum, "WGS84");
    EXPECT_EQ(record.swapPattern, 0x35);
    EXPECT_EQ(s.part->GetDataBlockSize(), 184u);
}

struct InsertCase {
    unsigned revision;
    std::size_t size;
    VEXO::RESULT expected;
};

TEST(GpsData, InsertChecksRevisionAndSize) {
    const InsertCase cases[] = {
        {100, 184, VEXO::RES_OK},      {199, 184, VEXO::RES_OK},       {100, 190, VEXO::RES_OK},
        {99, 184, VEXO::ERR_BAD_DATA}, {200, 184, VEXO::ERR_BAD_DATA}, {100, 183, VEXO::ERR_BAD_DATA},
        {100, 4, VEXO::ERR_BAD_DATA},  {100, 0, VEXO::ERR_BAD_DATA},
    };
    for (const auto& c : cases) {
        GpsImage s;
        Bytes bytes = RecordBytes(TestRecord());
        bytes.resize(c.size, 0);
        auto value = RecordValue(bytes, c.revision);
        EXPECT_EQ(s.part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), c.expected)
            << c.revision << " " << c.size;
        EXPECT_EQ(s.part->GetGpsData()->dataValid, c.expected == VEXO::RES_OK ? 1u : 0u);
    }
}

TEST(GpsData, RecordOfTheOtherByteOrderIsSwappedOnce) {
    const GPS_DATA_T host = TestRecord();
    GPS_DATA_T other = host;
    records::SwapGpsData(other);
    ASSERT_EQ(other.swapPattern, 0x3500);

    for (const GPS_DATA_T& input : {host, other}) {
        GpsImage s;
        auto value = RecordValue(RecordBytes(input), 100);
        ASSERT_EQ(s.part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
        EXPECT_EQ(RecordBytes(*s.part->GetGpsData()), RecordBytes(host));
    }

    // A zero pattern reads the same in both orders: taken as host order.
    GPS_DATA_T unmarked = host;
    unmarked.swapPattern = 0;
    GpsImage s;
    auto value = RecordValue(RecordBytes(unmarked), 100);
    ASSERT_EQ(s.part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetGpsData()->latitude, 11.1);
}

TEST(GpsData, ExtractTakesTheDirectionFromTheCompass) {
    for (const std::int16_t heading : {std::int16_t{90}, std::int16_t{-1}}) {
        GpsImage s;
        s.part->GenerateTestData();
        s.image->GetBasicImageData()->GetImageInfo()->compassDeg = heading;
        VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        ASSERT_EQ(s.part->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
        EXPECT_EQ(value.GetRevision(), 100u);
        GPS_DATA_T out{};
        const Bytes bytes = part_test::BytesOf(value);
        ASSERT_EQ(bytes.size(), sizeof out);
        std::memcpy(&out, bytes.data(), sizeof out);
        EXPECT_EQ(out.imgDirectionRef[0], heading < 0 ? 0 : 'M');
        EXPECT_EQ(out.imgDirection, heading < 0 ? -1.0f : 90.0f);
        EXPECT_EQ(s.part->GetGpsData()->imgDirection, out.imgDirection);
    }
}

TEST(GpsData, GenerateExifTakesTheHeadingByExtractionType) {
    GpsImage s;
    s.part->GenerateTestData();
    s.image->GetBasicImageData()->GetImageInfo()->compassDeg = 45;
    auto* meta = dynamic_cast<CJPEGMetaData*>(s.image->GetPart(SYSIMG_JPEG_META_DATA));
    ASSERT_NE(meta, nullptr);
    meta->GetJpegMetaData()->compassDeg = 300;

    _exif_data_t exif{};
    ASSERT_EQ(s.part->GenerateEXIF(exif, EXTRACT_EXIF_RADIOMETRIC, 0), VEXO::RES_OK);
    EXPECT_EQ(exif.gps.gpsValid, 1);
    EXPECT_STREQ(exif.gps.latitudeRef, "N");
    EXPECT_EQ(exif.gps.latitude, 11.1);
    EXPECT_EQ(exif.gps.gpsTime, 12345u);
    EXPECT_STREQ(exif.gps.satellites, "Sputnik, SNR 43");
    EXPECT_STREQ(exif.gps.dateStamp, "2008:01:10");
    EXPECT_EQ(exif.gps.imgDirectionRef, 'M');
    EXPECT_EQ(exif.gps.imgDirection, 45.0);

    ASSERT_EQ(s.part->GenerateEXIF(exif, EXTRACT_EXIF_VISUAL, 0), VEXO::RES_OK);
    EXPECT_EQ(exif.gps.imgDirection, 300.0);
    ASSERT_EQ(s.part->GenerateEXIF(exif, EXTRACT_VISUAL, 0), VEXO::RES_OK);
    EXPECT_EQ(exif.gps.imgDirectionRef, 0);
    EXPECT_EQ(exif.gps.imgDirection, -1.0);
}

TEST(GpsData, InsertExifKeepsAPositionAlreadyHeld) {
    _exif_data_t exif{};
    exif.gps.gpsValid = 1;
    exif.gps.latitude = 59.5;
    std::memcpy(exif.gps.mapDatum, "ETRS89", 6);
    std::memcpy(exif.gps.dateStamp, "2020:02:29", 10);

    GpsImage s;
    Bytes bytes = RecordBytes(exif);
    bytes.pop_back();
    auto shortValue = RecordValue(bytes, 102);
    EXPECT_EQ(s.part->InsertEXIF(shortValue), VEXO::ERR_BAD_DATA);

    auto value = RecordValue(RecordBytes(exif), 102);
    ASSERT_EQ(s.part->InsertEXIF(value), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetGpsData()->latitude, 59.5);
    EXPECT_STREQ(s.part->GetGpsData()->mapDatum, "ETRS89");
    EXPECT_EQ(std::string(s.part->GetGpsData()->datumStamp, 10), "2020:02:29");

    exif.gps.latitude = 1.0;
    auto second = RecordValue(RecordBytes(exif), 102);
    ASSERT_EQ(s.part->InsertEXIF(second), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetGpsData()->latitude, 59.5);
}

TEST(GpsData, PopRestoresThePushedRecord) {
    GpsImage s;
    EXPECT_EQ(s.part->Pop(), VEXO::ERR_WRONG_STATE);
    s.part->GenerateTestData();
    s.image->SetDistrState(1);
    ASSERT_EQ(s.part->Push(), VEXO::RES_OK);
    ASSERT_EQ(s.part->SetInvalid(), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetGpsData()->dataValid, 0u);
    ASSERT_EQ(s.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(RecordBytes(*s.part->GetGpsData()), RecordBytes(TestRecord()));
}

}  // namespace
