#include <imagefile/exif_reader.h>

#include <imagefile/exif_writer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "exif_test_tiff.h"

namespace {

using exif_test::BuildEntry;
using exif_test::TiffBuilder;

constexpr std::uint64_t kTiffPosition = 1000;

void SetText(char* field, const char* text) {
    std::memcpy(field, text, std::strlen(text) + 1);
}

_exif_data_t FullRecord() {
    _exif_data_t r{};
    SetText(r.model, "VX-640");
    SetText(r.dateTime, "2021:06:30 12:34:56");
    SetText(r.description, "A roof, seen from the south side");
    const std::uint16_t comment[] = {'h', 0x00E9, 0x20AC, 'a', 0};
    std::memcpy(reinterpret_cast<char*>(&r) + offsetof(_exif_data_t, comment), comment, sizeof(comment));
    r.hFoVTenths = 240;
    r.subjectDistance = 150;
    r.exposure = 300;
    r.focalLength = 135;
    r.digitalZoom = 20;
    r.imgHighT = 85;
    r.imgLowT = -20;
    r.emissivity = 95;
    r.tMax = 120;
    r.tMin = -40;
    SetText(r.imageID, "0123456789ABCDEF0123456789ABCDEF");
    SetText(r.groupID, "FEDCBA9876543210FEDCBA9876543210");
    SetText(r.siteID, "00000000000000000000000000000001");
    r.radiometricKind = 1;
    r.gps.gpsValid = 1;
    SetText(r.gps.latitudeRef, "N");
    SetText(r.gps.longitudeRef, "E");
    r.gps.altitudeRef = 1;
    r.gps.latitude = 57.5;
    r.gps.longitude = 12.25;
    r.gps.altitude = 12.25f;
    r.gps.gpsTime = 123456;
    SetText(r.gps.satellites, "07");
    r.gps.gpsStatus[0] = 'A';
    r.gps.dop = 1.5f;
    SetText(r.gps.mapDatum, "WGS-84");
    r.gps.imgDirectionRef = 'M';
    r.gps.imgDirection = 359.5;
    SetText(r.gps.dateStamp, "2021:06:30");
    r.stitchX = -3;
    r.stitchY = 4;
    r.stitchSeqID = 7;
    r.stitchLast = 1;
    r.zoom = 1500;
    r.zoomPanX = -12;
    r.zoomPanY = 34;
    r.zoomRotate = -90000;
    r.zoomActive = 1;
    r.orientation = 8;
    return r;
}

std::vector<std::uint8_t> Write(const _exif_data_t& record, const std::vector<std::uint8_t>& thumbnail = {}) {
    VEXO::EXIF_WRITE_INPUT_T input;
    input.software = "test";
    input.imageWidth = 64;
    input.imageHeight = 48;
    input.thumbnail = thumbnail.empty() ? nullptr : thumbnail.data();
    input.thumbnailLength = thumbnail.size();
    std::vector<std::uint8_t> tiff;
    EXPECT_EQ(VEXO::BuildExifTiff(record, input, tiff), VEXO::RES_OK);
    return tiff;
}

_exif_data_t Read(const std::vector<std::uint8_t>& tiff, VEXO::EXIF_THUMBNAIL_T* thumbnail = nullptr) {
    _exif_data_t record = VEXO::MakeEmptyExifData();
    EXPECT_EQ(VEXO::ReadExifTiff(record, tiff.data(), tiff.size(), kTiffPosition, thumbnail), VEXO::RES_OK);
    return record;
}

std::u16string Comment(const _exif_data_t& record) {
    std::u16string text;
    for (std::size_t i = 0; i < 512; ++i) {
        char16_t unit = 0;
        std::memcpy(&unit, reinterpret_cast<const char*>(&record) + offsetof(_exif_data_t, comment) + 2 * i,
                    2);
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

// The full record with a thumbnail, written and read back; one case per IFD it travels in.
class ExifWrittenRecord : public ::testing::Test {
protected:
    const _exif_data_t w = FullRecord();
    const std::vector<std::uint8_t> thumbnail = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    const std::vector<std::uint8_t> tiff = Write(w, thumbnail);
    VEXO::EXIF_THUMBNAIL_T place{};
    const _exif_data_t r = Read(tiff, &place);

    // The 33 bytes at a position the reader reported, relative to the start of the file.
    bool StoredAt(std::uint64_t position, const char* text) const {
        return position >= kTiffPosition && position - kTiffPosition + 33 <= tiff.size() &&
               std::memcmp(tiff.data() + (position - kTiffPosition), text, 33) == 0;
    }
};

TEST_F(ExifWrittenRecord, Ifd0) {
    EXPECT_STREQ(r.model, w.model);
    EXPECT_STREQ(r.dateTime, w.dateTime);
    EXPECT_STREQ(r.description, w.description);
    EXPECT_EQ(r.orientation, 8);
}

TEST_F(ExifWrittenRecord, ExifIfd) {
    // The exposure travels as 10 / value seconds and comes back as seconds x 10,000.
    EXPECT_EQ(r.exposure, 10 * 10000 / 300);
    EXPECT_EQ(r.subjectDistance, 150);
    EXPECT_EQ(r.focalLength, 135);
    EXPECT_EQ(r.digitalZoom, 20);
    EXPECT_EQ(Comment(r), u"h\u00e9\u20aca");
    EXPECT_STREQ(r.imageID, w.imageID);
    EXPECT_TRUE(StoredAt(r.imageIDPos, w.imageID));
}

TEST_F(ExifWrittenRecord, MakerNoteWithNegativeValues) {
    EXPECT_EQ(r.imgHighT, 85);
    EXPECT_EQ(r.imgLowT, -20);
    EXPECT_EQ(r.emissivity, 95);
    EXPECT_EQ(r.hFoVTenths, 240);
    EXPECT_EQ(r.tMax, 120);
    EXPECT_EQ(r.tMin, -40);
    EXPECT_STREQ(r.groupID, w.groupID);
    EXPECT_STREQ(r.siteID, w.siteID);
    EXPECT_TRUE(StoredAt(r.groupIDPos, w.groupID));
    EXPECT_TRUE(StoredAt(r.siteIDPos, w.siteID));
    EXPECT_EQ(r.radiometricKind, 1u);
    EXPECT_EQ(r.stitchX, -3);
    EXPECT_EQ(r.stitchY, 4);
    EXPECT_EQ(r.stitchSeqID, 7);
    EXPECT_EQ(r.stitchLast, 1);
    ASSERT_GT(r.stitchLastPos, kTiffPosition);
    EXPECT_EQ(tiff.at(r.stitchLastPos - kTiffPosition), 1);
    EXPECT_EQ(r.zoom, 1500u);
    EXPECT_EQ(r.zoomPanX, -12);
    EXPECT_EQ(r.zoomPanY, 34);
    EXPECT_EQ(r.zoomRotate, -90000);
    EXPECT_EQ(r.zoomActive, 1);
}

TEST_F(ExifWrittenRecord, GpsIfd) {
    EXPECT_EQ(r.gps.gpsValid, 1);
    EXPECT_STREQ(r.gps.latitudeRef, "N");
    EXPECT_STREQ(r.gps.longitudeRef, "E");
    EXPECT_EQ(r.gps.altitudeRef, 1);
    EXPECT_DOUBLE_EQ(r.gps.latitude, 57.5);
    EXPECT_DOUBLE_EQ(r.gps.longitude, 12.25);
    EXPECT_FLOAT_EQ(r.gps.altitude, 12.25f);
    EXPECT_EQ(r.gps.gpsTime, 123456u);
    EXPECT_STREQ(r.gps.satellites, "07");
    EXPECT_EQ(r.gps.gpsStatus[0], 'A');
    EXPECT_FLOAT_EQ(r.gps.dop, 1.5f);
    EXPECT_STREQ(r.gps.mapDatum, "WGS-84");
    EXPECT_EQ(r.gps.imgDirectionRef, 'M');
    EXPECT_DOUBLE_EQ(r.gps.imgDirection, 359.5);
    EXPECT_STREQ(r.gps.dateStamp, "2021:06:30");
}

TEST_F(ExifWrittenRecord, Ifd1PlacesTheThumbnail) {
    EXPECT_EQ(place.length, thumbnail.size());
    ASSERT_LE(place.offset + place.length, tiff.size());
    EXPECT_EQ(
        std::vector<std::uint8_t>(tiff.begin() + place.offset, tiff.begin() + place.offset + place.length),
        thumbnail);
}

TEST(ExifReader, BigEndianBlock) {
    TiffBuilder b(true);
    const std::uint32_t gps = b.AddIfd({
        b.Rational(0x0002, {57, 1, 7407, 1000, 0, 1}),
        b.Rational(0x0004, {57, 1, 0, 0, 0, 0}),
        b.Rational(0x0007, {12, 1, 34, 0, 56, 1}),
        b.Ascii(0x0008, "0123456789012345678901234567X"),
    });
    const std::uint32_t exif = b.AddIfd({
        b.Rational(0x829A, {1, 60}),
        // XPComment units are low byte first whatever the byte order.
        {0x9C9C, 1, 6, {'O', 0, 'K', 0, 0, 0}},
    });
    const std::uint32_t ifd0 = b.AddIfd({
        b.Ascii(0x0110, "AB"),
        b.Short(0x0112, 6),
        b.Ascii(0x0132, "1:2"),
        b.Long(0x8769, exif),
        b.Long(0x8825, gps),
    });
    b.SetFirstIfd(ifd0);
    const _exif_data_t r = Read(b.Bytes());
    EXPECT_STREQ(r.model, "AB");
    EXPECT_EQ(r.orientation, 6);
    EXPECT_STREQ(r.dateTime, "");
    EXPECT_EQ(r.exposure, 166);
    EXPECT_EQ(Comment(r), u"OK");
    EXPECT_NEAR(r.gps.latitude, 57.12345, 1e-9);
    EXPECT_DOUBLE_EQ(r.gps.longitude, 57.0);
    EXPECT_EQ(r.gps.gpsTime, 120056u);
    EXPECT_STREQ(r.gps.satellites, "0123456789012345678");
    EXPECT_EQ(r.gps.gpsValid, 1);
}

TEST(ExifReader, LatitudeWithoutLongitudeIsNotAPosition) {
    TiffBuilder b(false);
    const std::uint32_t gps = b.AddIfd({b.Rational(0x0002, {57, 1, 0, 1, 0, 1})});
    b.SetFirstIfd(b.AddIfd({b.Long(0x8825, gps)}));
    const _exif_data_t r = Read(b.Bytes());
    EXPECT_DOUBLE_EQ(r.gps.latitude, 57.0);
    EXPECT_EQ(r.gps.gpsValid, 0);
}

TEST(ExifReader, BadEntryTypeEndsItsIfdAndChain) {
    TiffBuilder b(false);
    const std::uint32_t ifd1 = b.AddIfd({b.Long(0x0201, 8), b.Long(0x0202, 4)});
    const std::uint32_t ifd0 = b.AddIfd({{0x0100, 8, 1, {1, 0, 0, 0}}, b.Short(0x0112, 3)}, ifd1);
    b.SetFirstIfd(ifd0);
    VEXO::EXIF_THUMBNAIL_T place{1, 1};
    const _exif_data_t r = Read(b.Bytes(), &place);
    EXPECT_EQ(r.orientation, 0);
    EXPECT_EQ(place.length, 0u);

    // FLOAT and DOUBLE entries end the walk too; so does a value offset at or beyond the end of the data.
    for (const BuildEntry& bad : {BuildEntry{0x0100, 11, 1, {0, 0, 0, 0}}, BuildEntry{0x0100, 12, 1, {}},
                                  BuildEntry{0x0110, 2, 10, {0xFF, 0xFF, 0, 0}, true}}) {
        TiffBuilder c(false);
        c.SetFirstIfd(c.AddIfd({bad, c.Short(0x0112, 3)}));
        EXPECT_EQ(Read(c.Bytes()).orientation, 0) << bad.type;
    }
}

TEST(ExifReader, LoopingAndSharedIfdsEndTheWalk) {
    {  // IFD0 whose next IFD is itself, and whose Exif IFD and maker note point back at it.
        TiffBuilder b(false);
        const std::uint32_t ifd0 = b.AddIfd({b.Short(0x0112, 3), b.Long(0x8769, 0)});
        b.SetValueField(ifd0, 1, ifd0);
        b.SetNext(ifd0, ifd0);
        b.SetFirstIfd(ifd0);
        EXPECT_EQ(Read(b.Bytes()).orientation, 3);
    }
    {  // IFD0 -> IFD1 -> IFD0, with an Exif IFD whose maker note is the Exif IFD again.
        TiffBuilder b(false);
        const std::uint32_t exif =
            b.AddIfd({b.Rational(0xA404, {3, 1}), {0x927C, 7, 8, {0, 0, 0, 0, 0, 0, 0, 0}}});
        b.SetValueField(exif, 1, exif);
        const std::uint32_t ifd1 = b.AddIfd({b.Long(0x0202, 1)});
        const std::uint32_t ifd0 = b.AddIfd({b.Long(0x8769, exif)}, ifd1);
        b.SetNext(ifd1, ifd0);
        b.SetFirstIfd(ifd0);
        EXPECT_EQ(Read(b.Bytes()).digitalZoom, 30);
    }
    {  // 40 levels, each pointing twice at the next: walking shared IFDs again would take 2^40 visits.
        TiffBuilder b(false);
        std::uint32_t below = b.AddIfd({b.Short(0x0112, 6)});
        for (int level = 0; level < 40; ++level) {
            below = b.AddIfd({b.Long(0x8769, below), b.Long(0x8825, below)});
        }
        b.SetFirstIfd(below);
        const auto start = std::chrono::steady_clock::now();
        const _exif_data_t r = Read(b.Bytes());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.orientation, 0);  // deeper than any EXIF nesting
    }
}

TEST(ExifReader, RationalsAreComputedIn64Bits) {
    struct Case {
        std::uint16_t tag;
        std::uint32_t numerator;
        std::uint32_t denominator;
        std::int32_t expected;
    };
    constexpr std::int32_t kUnchanged = 77;
    const Case cases[] = {
        {0x829A, 4000000000u, 4000000000u, 10000},  // overflows 32 bits before the division
        {0x829A, 0, 60, kUnchanged},
        {0x829A, 1, 0, kUnchanged},
        {0x0001, 0xFFFFFFECu, 1, -20},
        {0x0013, static_cast<std::uint32_t>(-90000), 1000, -90000},
        {0x0003, 95, 100, 95},
        {0x0003, 3, 4000000000u, 0},
    };
    for (const Case& c : cases) {
        TiffBuilder b(false);
        b.SetFirstIfd(b.AddIfd({b.Rational(c.tag, {c.numerator, c.denominator})}));
        _exif_data_t r = VEXO::MakeEmptyExifData();
        r.exposure = r.imgHighT = r.zoomRotate = r.emissivity = kUnchanged;
        ASSERT_EQ(VEXO::ReadExifTiff(r, b.Bytes().data(), b.Bytes().size(), 0), VEXO::RES_OK);
        const std::int32_t got = c.tag == 0x829A   ? r.exposure
                                 : c.tag == 0x0001 ? r.imgHighT
                                 : c.tag == 0x0013 ? r.zoomRotate
                                                   : r.emissivity;
        EXPECT_EQ(got, c.expected) << std::hex << c.tag << " " << c.numerator << "/" << c.denominator;
    }
}

TEST(ExifReader, ValuesReachingBeyondTheDataAreCutOrIgnored) {
    TiffBuilder b(false);
    const std::uint32_t ifd0 = b.AddIfd({b.Rational(0x829A, {1, 60}), b.Ascii(0x0110, "LongModelName")});
    b.SetFirstIfd(ifd0);
    std::vector<std::uint8_t>& bytes = b.Bytes();
    // The model text is the last value: cut it after four characters; a rational 4 bytes before the end.
    const std::size_t modelAt = bytes.size() - 14;
    bytes.resize(modelAt + 4);
    b.SetValueField(ifd0, 0, static_cast<std::uint32_t>(bytes.size() - 4));
    _exif_data_t r = VEXO::MakeEmptyExifData();
    r.exposure = 5;
    ASSERT_EQ(VEXO::ReadExifTiff(r, bytes.data(), bytes.size(), 0), VEXO::RES_OK);
    EXPECT_EQ(r.exposure, 5);
    EXPECT_STREQ(r.model, "Long");

    // A count far beyond the data is bounded by the data.
    TiffBuilder c(false);
    const std::uint32_t ifd = c.AddIfd({c.Ascii(0x010E, "short text"), c.Ascii(0x0110, "model")});
    c.Bytes()[ifd + 2 + 4] = 0xFF;
    c.Bytes()[ifd + 2 + 5] = 0xFF;
    c.Bytes()[ifd + 2 + 6] = 0xFF;
    c.Bytes()[ifd + 2 + 7] = 0xFF;
    c.SetFirstIfd(ifd);
    r = Read(c.Bytes());
    EXPECT_EQ(std::string(r.description).substr(0, 10), "short text");
}

TEST(ExifReader, EveryTruncationOfAWrittenBlockIsSafe) {
    const std::vector<std::uint8_t> tiff = Write(FullRecord(), std::vector<std::uint8_t>(40, 0x5A));
    for (std::size_t length = 0; length <= tiff.size(); ++length) {
        const std::vector<std::uint8_t> cut(tiff.begin(), tiff.begin() + static_cast<std::ptrdiff_t>(length));
        _exif_data_t r = VEXO::MakeEmptyExifData();
        VEXO::EXIF_THUMBNAIL_T place;
        const VEXO::RESULT result = VEXO::ReadExifTiff(r, cut.data(), cut.size(), 0, &place);
        EXPECT_EQ(result, length < 8 ? VEXO::ERR_BAD_HEADER : VEXO::RES_OK);
        EXPECT_LE(std::uint64_t{place.offset} + place.length, length);
        EXPECT_LT(strnlen(r.model, sizeof(r.model)), sizeof(r.model));
        EXPECT_LT(strnlen(r.description, sizeof(r.description)), sizeof(r.description));
    }
}

TEST(ExifReader, SizeInBytes) {
    EXPECT_EQ(VEXO::size_in_bytes(1, 3), 3u);
    EXPECT_EQ(VEXO::size_in_bytes(3, 2), 4u);
    EXPECT_EQ(VEXO::size_in_bytes(5, 3), 24u);
    EXPECT_EQ(VEXO::size_in_bytes(10, 1), 8u);
    EXPECT_EQ(VEXO::size_in_bytes(11, 7), 7u);
    EXPECT_EQ(VEXO::size_in_bytes(5, 0xFFFFFFFFu), 8 * std::uint64_t{0xFFFFFFFFu});
}

}  // namespace

namespace {

// The patch rewrites the series flag as a little-endian 32-bit number, so only such a flag keeps its place.
TEST(ExifReader, SeriesFlagPlaceIsKeptOnlyWhereThePatchWritesItsOrder) {
    struct Case {
        bool bigEndian;
        bool asShort;
        bool kept;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << (c.bigEndian ? "big" : "little") << (c.asShort ? " short" : ""));
        TiffBuilder b(c.bigEndian);
        const std::uint32_t ifd0 = b.AddIfd({c.asShort ? b.Short(0x000E, 1) : b.Long(0x000E, 1)});
        b.SetFirstIfd(ifd0);
        const _exif_data_t r = Read(b.Bytes());
        EXPECT_EQ(r.stitchLast, 1);
        EXPECT_EQ(r.stitchLastPos != 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(r.stitchLastPos, kTiffPosition + ifd0 + 2 + 8);
        }
    }
}

}  // namespace
