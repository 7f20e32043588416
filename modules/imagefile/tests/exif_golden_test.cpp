// The EXIF writer's bytes and the reader's record, pinned to stored files: records that set every field the
// block carries (and records that leave them out) are written, and the written blocks and the fuzz seeds are
// read. Any change of a written byte or a read field shows here. TKV_WRITE_FUZZ_SEEDS=1 rewrites the files.

#include <imagefile/exif_reader.h>
#include <imagefile/exif_writer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <tkv_testing/seed_corpus.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kTiffPosition = 4096;

std::filesystem::path GoldenDir() {
    return std::filesystem::path(TKV_TEST_SOURCE_DIR) / "golden" / "exif";
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the golden file when asked; expects it to hold exactly bytes.
void ExpectGolden(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = GoldenDir() / name;
    if (tkv_test::WritingSeeds()) {
        std::filesystem::create_directories(GoldenDir());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(ReadFile(path), bytes) << name;
}

void SetText(char* field, const char* text) {
    std::memcpy(field, text, std::strlen(text) + 1);
}

// Every field the block carries set, the texts at their longest.
_exif_data_t FullRecord() {
    _exif_data_t r = VEXO::MakeEmptyExifData();
    std::fill(std::begin(r.model), std::end(r.model) - 1, 'm');
    SetText(r.dateTime, "2021:06:30 12:34:56");
    std::fill(std::begin(r.description), std::end(r.description) - 1, 'd');
    const std::uint16_t comment[] = {'h', 0x00E9, 0x20AC, 'a', 0xD83D, 0xDE00, 0};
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
    r.makerDataSize = sizeof(r.makerData);
    for (std::size_t i = 0; i < sizeof(r.makerData); ++i) {
        r.makerData[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    r.radiometricKind = 1;
    r.gps.gpsValid = 1;
    SetText(r.gps.latitudeRef, "S");
    SetText(r.gps.longitudeRef, "W");
    r.gps.altitudeRef = 1;
    r.gps.latitude = 57.123456;
    r.gps.longitude = 112.654321;
    r.gps.altitude = 1234.56f;
    r.gps.gpsTime = 235959;
    std::fill(std::begin(r.gps.satellites), std::end(r.gps.satellites) - 1, '7');
    r.gps.gpsStatus[0] = 'A';
    r.gps.gpsStatus[1] = 'V';
    r.gps.dop = 1.57f;
    std::fill(std::begin(r.gps.mapDatum), std::end(r.gps.mapDatum) - 1, 'W');
    r.gps.imgDirectionRef = 'M';
    r.gps.imgDirection = 359.99;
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
    r.orientation = 6;
    return r;
}

// The same with every optional value at the state that leaves its entry out or writes its fallback.
_exif_data_t LeftOutRecord() {
    _exif_data_t r = FullRecord();
    r.model[0] = 0;
    r.dateTime[0] = 0;
    r.description[0] = 0;
    r.comment[0] = 0;
    r.subjectDistance = 0;
    r.exposure = 0;
    r.focalLength = 0;
    r.imgHighT = 0;
    r.emissivity = 0;
    r.groupID[31] = 0;  // not a whole identifier
    r.siteID[0] = 0;
    r.makerDataSize = 0;
    r.radiometricKind = 0;
    r.gps.latitudeRef[0] = 0;
    r.gps.longitudeRef[0] = 0;
    r.gps.latitude = -1;
    r.gps.longitude = 5e9;
    r.gps.altitude = -2;
    r.gps.gpsTime = 0;
    r.gps.satellites[0] = 0;
    r.gps.gpsStatus[0] = 0;
    r.gps.dop = -1;
    r.gps.mapDatum[0] = 0;
    r.gps.imgDirectionRef = 0;
    r.gps.imgDirection = -1;
    r.gps.dateStamp[0] = 0;
    r.stitchSeqID = -1;
    r.zoom = 0;
    r.orientation = 0;
    return r;
}

Bytes Write(const _exif_data_t& record, const Bytes& thumbnail) {
    VEXO::EXIF_WRITE_INPUT_T input;
    input.software = "golden 1.0";
    input.imageWidth = 70000;
    input.imageHeight = 480;
    input.thumbnail = thumbnail.empty() ? nullptr : thumbnail.data();
    input.thumbnailLength = thumbnail.size();
    Bytes segment;
    EXPECT_EQ(VEXO::BuildExifSegment(record, input, segment), VEXO::RES_OK);
    return segment;
}

// The record read from TIFF data, and the thumbnail's place behind it.
Bytes Read(const Bytes& tiff) {
    _exif_data_t record = VEXO::MakeEmptyExifData();
    VEXO::EXIF_THUMBNAIL_T thumbnail;
    EXPECT_EQ(VEXO::ReadExifTiff(record, tiff.data(), tiff.size(), kTiffPosition, &thumbnail), VEXO::RES_OK);
    Bytes bytes(sizeof(record) + sizeof(thumbnail));
    std::memcpy(bytes.data(), &record, sizeof(record));
    std::memcpy(bytes.data() + sizeof(record), &thumbnail, sizeof(thumbnail));
    return bytes;
}

std::map<std::string, Bytes> WrittenSegments() {
    Bytes thumbnail(301);
    for (std::size_t i = 0; i < thumbnail.size(); ++i) {
        thumbnail[i] = static_cast<std::uint8_t>(i);
    }
    _exif_data_t noGps = FullRecord();
    noGps.gps.gpsValid = 0;
    return {
        {"full_thumbnail.app1", Write(FullRecord(), thumbnail)},
        {"full_no_gps.app1", Write(noGps, {})},
        {"left_out.app1", Write(LeftOutRecord(), thumbnail)},
        {"empty.app1", Write(VEXO::MakeEmptyExifData(), {})},
    };
}

TEST(ExifGolden, WrittenSegmentsKeepTheirBytes) {
    for (const auto& [name, segment] : WrittenSegments()) {
        ExpectGolden(name, segment);
    }
}

TEST(ExifGolden, ReadRecordsKeepTheirFields) {
    for (const auto& [name, segment] : WrittenSegments()) {
        ASSERT_GT(segment.size(), 10u) << name;
        ExpectGolden(name + ".read", Read(Bytes(segment.begin() + 10, segment.end())));
    }
    for (const auto& seed : std::filesystem::directory_iterator(tkv_test::CorpusDir("exif_parse"))) {
        ExpectGolden("seed_" + seed.path().filename().string() + ".read", Read(ReadFile(seed.path())));
    }
}

}  // namespace
