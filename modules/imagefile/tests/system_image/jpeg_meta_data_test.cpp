// The JPEG metadata part: its record, the EXIF exchange, and the image time carried through the EXIF
// date-time as the same instant in any time zone.

#include <imagefile/system_image/jpeg_meta_data.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <imagefile/exif_data.h>
#include <imagefile/system_image/basic_image_data.h>

#include "part_test_support.h"

namespace {

using part_test::Bytes;
using part_test::BytesOf;
using part_test::RecordBytes;
using part_test::RecordValue;

struct MetaImage : part_test::TreelessPart<CJPEGMetaData> {
    MetaImage() : TreelessPart(SYSIMG_JPEG_META_DATA) {}
};

// Sets TZ for the scope and restores it.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        mHad = old != nullptr;
        if (mHad) {
            mOld = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (mHad) {
            setenv("TZ", mOld.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    bool mHad = false;
    std::string mOld;
};

_exif_data_t EmptyExif() {
    _exif_data_t exif = VEXO::MakeEmptyExifData();
    exif.gps.imgDirection = -1.0;
    return exif;
}

TEST(JpegMetaData, InitLeavesTheInvalidRecord) {
    MetaImage s;
    const JPEG_META_DATA_T& record = *s.part->GetJpegMetaData();
    EXPECT_EQ(record.stitchSeqID, -1);
    EXPECT_STREQ(record.imageID, "00000000000000000000000000000000");
    EXPECT_STREQ(record.siteID, "00000000000000000000000000000000");
    EXPECT_EQ(record.zoom, 1.0f);
    EXPECT_EQ(record.compassDeg, -1);
}

TEST(JpegMetaData, InsertTakesOnlyWholeRecordsOfRevision102) {
    JPEG_META_DATA_T record{};
    record.stitchX = 7;
    record.compassDeg = 12;
    const struct {
        unsigned revision;
        std::size_t size;
        VEXO::RESULT expected;
    } cases[] = {
        {102, 140, VEXO::RES_OK},       {102, 150, VEXO::RES_OK},       {101, 140, VEXO::ERR_BAD_DATA},
        {103, 140, VEXO::ERR_BAD_DATA}, {102, 139, VEXO::ERR_BAD_DATA}, {102, 0, VEXO::ERR_BAD_DATA},
    };
    for (const auto& c : cases) {
        MetaImage s;
        Bytes bytes = RecordBytes(record);
        bytes.resize(c.size, 0);
        auto value = RecordValue(bytes, c.revision);
        EXPECT_EQ(s.part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE), c.expected)
            << c.revision << " " << c.size;
        EXPECT_EQ(s.part->GetJpegMetaData()->compassDeg, c.expected == VEXO::RES_OK ? 12 : -1);
    }
    MetaImage s;
    VEXO::CResourceValue out(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(s.part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(out.GetRevision(), 102u);
    EXPECT_EQ(part_test::BytesOf(out), RecordBytes(*s.part->GetJpegMetaData()));
}

TEST(JpegMetaData, GenerateExifMakesAnIdentifierAndZoomOnlyForVisual) {
    MetaImage s;
    s.part->SetZoomFactor(1.5f, 3, -4, 2.25f);
    s.part->GetJpegMetaData()->stitchSeqID = 9;
    s.part->GetJpegMetaData()->stitchLast = 5;

    _exif_data_t exif = EmptyExif();
    ASSERT_EQ(s.part->GenerateEXIF(exif, EXTRACT_EXIF_RADIOMETRIC, 0), VEXO::RES_OK);
    const std::string id = exif.imageID;
    ASSERT_EQ(id.size(), 32u);
    for (const char c : id) {
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) &&
                    !std::islower(static_cast<unsigned char>(c)))
            << id;
    }
    EXPECT_EQ(id, s.part->GetJpegMetaData()->imageID);
    EXPECT_NE(id, "00000000000000000000000000000000");
    EXPECT_EQ(exif.stitchSeqID, 9);
    EXPECT_EQ(exif.stitchLast, 1);
    EXPECT_EQ(exif.zoom, 0u);  // radiometric: zoom left alone

    ASSERT_EQ(s.part->GenerateEXIF(exif, EXTRACT_EXIF_VISUAL, 1), VEXO::RES_OK);
    EXPECT_EQ(std::string(exif.imageID), id);  // state 1 keeps the identifier
    EXPECT_EQ(exif.zoom, 1500u);
    EXPECT_EQ(exif.zoomPanY, -4);
    EXPECT_EQ(exif.zoomRotate, 2250);
}

TEST(JpegMetaData, InsertExifTakesOnlyTheFieldsItCarries) {
    TimeZone utc("UTC");
    MetaImage s;
    _exif_data_t exif = EmptyExif();
    std::memcpy(exif.dateTime, "2008:01:10 12:00:00", 20);
    std::memcpy(exif.groupID, "ABCDEF", 6);
    exif.gps.imgDirection = 359.9;
    auto value = RecordValue(RecordBytes(exif), 102);
    ASSERT_EQ(s.part->InsertEXIF(value), VEXO::RES_OK);
    const JPEG_META_DATA_T& record = *s.part->GetJpegMetaData();
    EXPECT_EQ(record.imageTime, 1199966400u);
    EXPECT_STREQ(record.groupID, "ABCDEF");
    EXPECT_EQ(record.stitchSeqID, -1);  // EXIF -1: kept
    EXPECT_EQ(record.zoom, 1.0f);       // EXIF zoom 0: kept
    EXPECT_EQ(record.compassDeg, 359);

    std::memcpy(exif.dateTime, "2008:13:10 12:00:00", 20);
    exif.gps.imgDirection = -1.0;
    exif.zoom = 2000;
    exif.stitchSeqID = 4;
    auto second = RecordValue(RecordBytes(exif), 102);
    ASSERT_EQ(s.part->InsertEXIF(second), VEXO::RES_OK);
    EXPECT_EQ(record.imageTime, 1199966400u);
    EXPECT_EQ(record.compassDeg, 359);
    EXPECT_EQ(record.zoom, 2.0f);
    EXPECT_EQ(record.stitchSeqID, 4);

    Bytes longer = RecordBytes(exif);
    longer.push_back(0);
    auto bad = RecordValue(longer, 102);
    EXPECT_EQ(s.part->InsertEXIF(bad), VEXO::ERR_BAD_DATA);
}

TEST(JpegMetaData, ImageTimeSurvivesTheExifDateTimeInAnyTimeZone) {
    for (const char* zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
        TimeZone tz(zone);
        MetaImage s;
        const std::uint32_t summer = 1215691200;  // 2008-07-10 12:00:00 UTC
        s.image->GetBasicImageData()->GetImageInfo()->imageTime = summer;
        _exif_data_t exif{};
        ASSERT_EQ(s.image->GenerateEXIF(exif, EXTRACT_EXIF_RADIOMETRIC, 1), VEXO::RES_OK);
        ASSERT_NE(exif.dateTime[0], 0) << zone;
        auto value = RecordValue(RecordBytes(exif), 102);
        ASSERT_EQ(s.part->InsertEXIF(value), VEXO::RES_OK);
        EXPECT_EQ(s.part->GetJpegMetaData()->imageTime, summer) << zone << " " << exif.dateTime;
    }
}

TEST(JpegMetaData, PopRestoresThePushedRecord) {
    MetaImage s;
    EXPECT_EQ(s.part->Pop(), VEXO::ERR_WRONG_STATE);
    s.part->GetJpegMetaData()->stitchX = 17;
    s.image->SetDistrState(1);
    ASSERT_EQ(s.part->Push(), VEXO::RES_OK);
    ASSERT_EQ(s.part->SetInvalid(), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetJpegMetaData()->stitchX, 0);
    ASSERT_EQ(s.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(s.part->GetJpegMetaData()->stitchX, 17);
}

}  // namespace
