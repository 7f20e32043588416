#include <imagefile/exif_writer.h>

#include <imagefile/exif_reader.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "exif_test_tiff.h"

namespace {

using exif_test::ParsedEntry;
using exif_test::TiffView;

struct Built {
    std::vector<std::uint8_t> tiff;
    VEXO::RESULT result = 0;
};

Built Build(const _exif_data_t& record, std::size_t thumbnailLength = 13, const char* software = "sw 1.0") {
    static const std::vector<std::uint8_t> kThumbnail(70000, 0xA5);
    VEXO::EXIF_WRITE_INPUT_T input;
    input.software = software;
    input.imageWidth = 320;
    input.imageHeight = 240;
    input.thumbnail = thumbnailLength == 0 ? nullptr : kThumbnail.data();
    input.thumbnailLength = thumbnailLength;
    Built built;
    built.result = VEXO::BuildExifTiff(record, input, built.tiff);
    return built;
}

struct Ifds {
    std::vector<ParsedEntry> ifd0, exif, maker, gps, ifd1;
};

Ifds Parse(const TiffView& view) {
    Ifds ifds;
    const std::uint32_t first = view.FirstIfd();
    ifds.ifd0 = view.Entries(first);
    ifds.exif = view.Entries(view.Find(ifds.ifd0, 0x8769)->valueField);
    ifds.maker = view.Entries(view.Find(ifds.exif, 0x927C)->valueField);
    if (const ParsedEntry* gps = view.Find(ifds.ifd0, 0x8825)) {
        ifds.gps = view.Entries(gps->valueField);
    }
    if (const std::uint32_t next = view.Next(first); next != 0) {
        ifds.ifd1 = view.Entries(next);
    }
    return ifds;
}

std::vector<std::uint16_t> Tags(const std::vector<ParsedEntry>& entries) {
    std::vector<std::uint16_t> tags;
    for (const auto& entry : entries) {
        tags.push_back(entry.tag);
    }
    return tags;
}

TEST(ExifWriter, AllZeroRecordHasTheFixedEntries) {
    const _exif_data_t record{};
    const Built built = Build(record);
    ASSERT_EQ(built.result, VEXO::RES_OK);
    const TiffView view(built.tiff);
    EXPECT_EQ(view.Bytes(0, 8), (std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}));
    const Ifds ifds = Parse(view);

    EXPECT_EQ(Tags(ifds.ifd0), (std::vector<std::uint16_t>{0x010F, 0x0110, 0x0112, 0x011A, 0x011B, 0x0128,
                                                           0x0131, 0x0213, 0x8769}));
    const ParsedEntry* model = view.Find(ifds.ifd0, 0x0110);
    EXPECT_EQ(model->count, 1u);
    EXPECT_EQ(view.At(model->valueFieldPos), 0);
    EXPECT_EQ(view.Find(ifds.ifd0, 0x0112)->valueField & 0xFFFF, 0u);
    const ParsedEntry* make = view.Find(ifds.ifd0, 0x010F);
    EXPECT_EQ(make->count, 14u);
    EXPECT_EQ(std::memcmp(built.tiff.data() + make->valueField, "Karovant VEXO", 14), 0);

    EXPECT_EQ(Tags(ifds.exif), (std::vector<std::uint16_t>{0x9000, 0x9101, 0x927C, 0xA000, 0xA001, 0xA002,
                                                           0xA003, 0xA404, 0xA420}));
    EXPECT_EQ(view.Find(ifds.exif, 0xA002)->valueField & 0xFFFF, 320u);
    EXPECT_EQ(view.Find(ifds.exif, 0xA003)->valueField & 0xFFFF, 240u);
    EXPECT_EQ(view.Rational(*view.Find(ifds.exif, 0xA404)), std::make_pair(0u, 10u));
    EXPECT_EQ(view.Find(ifds.exif, 0xA420)->count, 1u);
    EXPECT_EQ(view.Find(ifds.exif, 0x9000)->type, 2);
    EXPECT_EQ(view.Bytes(view.Find(ifds.exif, 0x9000)->valueFieldPos, 4),
              (std::vector<std::uint8_t>{'0', '2', '2', '0'}));

    // stitchSeqID 0 is not negative: the four stitching entries, all 0.
    EXPECT_EQ(Tags(ifds.maker), (std::vector<std::uint16_t>{0x000B, 0x000C, 0x000D, 0x000E}));
    EXPECT_EQ(view.Find(ifds.exif, 0x927C)->count, 2u + 4 * 12 + 4);

    EXPECT_EQ(Tags(ifds.ifd1),
              (std::vector<std::uint16_t>{0x0103, 0x0112, 0x011A, 0x011B, 0x0128, 0x0201, 0x0202}));
    EXPECT_EQ(view.Find(ifds.ifd1, 0x0202)->valueField, 13u);
    const std::uint32_t thumbnailAt = view.Find(ifds.ifd1, 0x0201)->valueField;
    EXPECT_EQ(view.At(thumbnailAt), 0xA5);
    // The odd thumbnail is padded to an even length.
    EXPECT_EQ(built.tiff.size(), thumbnailAt + 14u);
    EXPECT_TRUE(ifds.gps.empty());
}

TEST(ExifWriter, OptionalEntriesFollowTheirConditions) {
    _exif_data_t record{};
    std::memcpy(record.groupID, "0123456789ABCDEF0123456789ABCDE", 31);
    std::memcpy(record.siteID, "0123456789ABCDEF0123456789ABCDEF", 32);
    record.exposure = 300;
    record.stitchSeqID = -1;
    const Built built = Build(record);
    const TiffView view(built.tiff);
    Ifds ifds = Parse(view);
    EXPECT_EQ(Tags(ifds.maker), (std::vector<std::uint16_t>{0x0008}));
    EXPECT_EQ(view.Find(ifds.maker, 0x0008)->count, 33u);
    EXPECT_EQ(view.Rational(*view.Find(ifds.exif, 0x829A)), std::make_pair(10u, 300u));

    record.stitchSeqID = -2;
    record.siteID[0] = 0;
    ifds = Parse(TiffView(Build(record).tiff));
    EXPECT_TRUE(ifds.maker.empty());
}

TEST(ExifWriter, TextsAreTerminatedAndPaddedToEvenOffsets) {
    _exif_data_t record{};
    std::memcpy(record.description, "sixteen chars!!!", 16);
    std::memcpy(record.model, "Model-With-Forty-Characters-Unterminated", 40);
    std::memcpy(record.dateTime, "2024:02:29 23:59:58", 19);
    const Built built = Build(record);
    const TiffView view(built.tiff);
    const Ifds ifds = Parse(view);
    const ParsedEntry* description = view.Find(ifds.ifd0, 0x010E);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->count, 17u);
    EXPECT_EQ(view.At(description->valueField + 16), 0);
    EXPECT_EQ(view.At(description->valueField + 17), 0xFF);
    EXPECT_EQ(view.Find(ifds.ifd0, 0x0132)->valueField, description->valueField + 18);
    // An unterminated model keeps 39 characters and gets its zero.
    const ParsedEntry* model = view.Find(ifds.ifd0, 0x0110);
    EXPECT_EQ(model->count, 40u);
    EXPECT_EQ(view.At(model->valueField + 39), 0);
    for (const auto* list : {&ifds.ifd0, &ifds.exif, &ifds.maker, &ifds.ifd1}) {
        for (const ParsedEntry& entry : *list) {
            if (VEXO::size_in_bytes(entry.type, entry.count) > 4) {
                EXPECT_EQ(entry.valueField % 2, 0u) << std::hex << entry.tag;
                EXPECT_LE(entry.valueField + VEXO::size_in_bytes(entry.type, entry.count), built.tiff.size());
            }
        }
    }
}

TEST(ExifWriter, CommentIsUtf16WithAtLeastThreeUnits) {
    _exif_data_t record{};
    const std::uint16_t units[] = {0x20AC};
    std::memcpy(reinterpret_cast<char*>(&record) + offsetof(_exif_data_t, comment), units, sizeof(units));
    const Built built = Build(record);
    const TiffView view(built.tiff);
    const Ifds ifds = Parse(view);
    const ParsedEntry* comment = view.Find(ifds.exif, 0x9C9C);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->type, 1);
    EXPECT_EQ(comment->count, 6u);
    EXPECT_EQ(view.Bytes(comment->valueField, 6), (std::vector<std::uint8_t>{0xAC, 0x20, 0, 0, 0, 0}));
}

TEST(ExifWriter, GpsIfdValues) {
    _exif_data_t record{};
    record.gps.gpsValid = 1;
    record.gps.latitude = -1;
    record.gps.latitudeRef[0] = 'S';
    record.gps.longitude = 89.999999;
    record.gps.gpsTime = 123456;
    record.gps.altitude = 12.345f;
    record.gps.dop = 1.5f;
    record.gps.imgDirection = -1;
    std::memcpy(record.gps.dateStamp, "2024:01:02", 10);
    const Built built = Build(record);
    const TiffView view(built.tiff);
    const Ifds ifds = Parse(view);
    EXPECT_EQ(Tags(ifds.gps),
              (std::vector<std::uint16_t>{0x0000, 0x0001, 0x0004, 0x0005, 0x0006, 0x0007, 0x000B, 0x001D}));
    const ParsedEntry* longitude = view.Find(ifds.gps, 0x0004);
    EXPECT_EQ(view.Rational(*longitude, 0), std::make_pair(89u, 1u));
    EXPECT_EQ(view.Rational(*longitude, 1), std::make_pair(59999u, 1000u));
    EXPECT_EQ(view.Rational(*longitude, 2), std::make_pair(0u, 1u));
    const ParsedEntry* time = view.Find(ifds.gps, 0x0007);
    EXPECT_EQ(view.Rational(*time, 0), std::make_pair(12u, 1u));
    EXPECT_EQ(view.Rational(*time, 1), std::make_pair(34u, 1u));
    EXPECT_EQ(view.Rational(*time, 2), std::make_pair(56u, 1u));
    EXPECT_EQ(view.Rational(*view.Find(ifds.gps, 0x0006)), std::make_pair(1234u, 100u));
    EXPECT_EQ(view.Rational(*view.Find(ifds.gps, 0x000B)), std::make_pair(150u, 100u));
    EXPECT_EQ(view.At(view.Find(ifds.gps, 0x0001)->valueFieldPos), 'S');
    // Data order: longitude, altitude, time stamp, DOP, date stamp.
    EXPECT_LT(longitude->valueField, view.Find(ifds.gps, 0x0006)->valueField);
    EXPECT_LT(view.Find(ifds.gps, 0x000B)->valueField, view.Find(ifds.gps, 0x001D)->valueField);
}

TEST(ExifWriter, UnrepresentableGpsValuesAreLeftOut) {
    _exif_data_t record{};
    record.gps.gpsValid = 1;
    record.gps.latitude = 1e300;
    record.gps.longitude = std::numeric_limits<double>::quiet_NaN();
    record.gps.altitude = std::numeric_limits<float>::infinity();
    record.gps.dop = -3.0f;
    record.gps.imgDirection = -1;
    const Built built = Build(record);
    ASSERT_EQ(built.result, VEXO::RES_OK);
    const TiffView view(built.tiff);
    const Ifds ifds = Parse(view);
    EXPECT_EQ(Tags(ifds.gps), (std::vector<std::uint16_t>{0x0000, 0x0005, 0x000B}));
    EXPECT_EQ(view.Rational(*view.Find(ifds.gps, 0x000B)), std::make_pair(0u, 100u));
}

TEST(ExifWriter, MakerNoteCarriesTheMeasurementBlock) {
    _exif_data_t record{};
    record.makerDataSize = 1024;
    for (std::size_t i = 0; i < sizeof(record.makerData); ++i) {
        record.makerData[i] = static_cast<std::uint8_t>(i);
    }
    record.imgLowT = -20;
    record.zoom = 1500;
    record.zoomRotate = -90000;
    record.orientation = 6;
    const Built built = Build(record);
    const TiffView view(built.tiff);
    const Ifds ifds = Parse(view);
    EXPECT_EQ(Tags(ifds.maker), (std::vector<std::uint16_t>{0x0002, 0x0009, 0x000B, 0x000C, 0x000D, 0x000E,
                                                            0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0112}));
    const ParsedEntry* block = view.Find(ifds.maker, 0x0009);
    EXPECT_EQ(block->count, 1024u);
    EXPECT_EQ(view.At(block->valueField + 1023), 1023 & 0xFF);
    EXPECT_EQ(view.Rational(*view.Find(ifds.maker, 0x0002)).first, static_cast<std::uint32_t>(-20));
    EXPECT_EQ(view.Find(ifds.maker, 0x0010)->type, 9);

    record.makerDataSize = 1025;
    EXPECT_EQ(Build(record).result, VEXO::ERR_BAD_DATA);
}

TEST(ExifWriter, TheLongestRecordFits) {
    _exif_data_t record{};
    std::memset(&record, 'x', sizeof(record));
    record.makerDataSize = 1024;
    record.gps.gpsValid = 1;
    record.gps.latitude = 12.5;
    record.gps.longitude = 100.25;
    record.gps.imgDirection = 359.5;
    record.gps.altitude = 10;
    record.stitchSeqID = 1;
    record.zoom = 1000;
    const Built built = Build(record, 0);
    ASSERT_EQ(built.result, VEXO::RES_OK);
    EXPECT_LE(built.tiff.size(), VEXO::kExifMaxTiffSize);
    const TiffView view(built.tiff);
    const Ifds ifds = Parse(view);
    EXPECT_EQ(view.Find(ifds.ifd0, 0x010E)->count, 512u);
    EXPECT_EQ(view.Find(ifds.exif, 0x9C9C)->count, 1024u);
    EXPECT_EQ(ifds.gps.size(), 15u);
}

TEST(ExifWriter, SegmentNeverExceedsOneApp1) {
    const _exif_data_t record{};
    VEXO::EXIF_WRITE_INPUT_T input;
    const std::vector<std::uint8_t> thumbnail(65500, 0x11);
    input.thumbnail = thumbnail.data();
    input.thumbnailLength = thumbnail.size();
    std::vector<std::uint8_t> segment;
    bool dropped = false;
    ASSERT_EQ(VEXO::BuildExifSegment(record, input, segment, &dropped), VEXO::RES_OK);
    EXPECT_TRUE(dropped);
    ASSERT_GE(segment.size(), 10u);
    EXPECT_EQ(segment.size(), (std::size_t{segment[2]} << 8 | segment[3]) + 2);
    const std::vector<std::uint8_t> tiff(segment.begin() + 10, segment.end());
    const TiffView view(tiff);
    EXPECT_EQ(Parse(view).ifd1.size(), 5u);

    // A thumbnail that fits stays.
    input.thumbnailLength = 20000;
    ASSERT_EQ(VEXO::BuildExifSegment(record, input, segment, &dropped), VEXO::RES_OK);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(
        std::vector<std::uint8_t>(segment.begin(), segment.begin() + 10),
        (std::vector<std::uint8_t>{0xFF, 0xE1, static_cast<std::uint8_t>((segment.size() - 2) >> 8),
                                   static_cast<std::uint8_t>(segment.size() - 2), 'E', 'x', 'i', 'f', 0, 0}));

    // Without anything to drop, an oversized block is refused.
    const std::string software(70000, 's');
    input.software = software.c_str();
    EXPECT_EQ(VEXO::BuildExifSegment(record, input, segment, &dropped), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_TRUE(segment.empty());
}

}  // namespace
