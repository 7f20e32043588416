#include <imagefile/jpeg_fileformat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <imagefile/exif_writer.h>
#include <imagefile/qvz/qvz_format.h>

#include "jpeg_test_support.h"
#include "qvz_test_support.h"

namespace {

using namespace jpeg_test;
using VEXO::CImageBuffer;
using VEXO::CJPEGfileFormat;

constexpr std::uint32_t kContainerOnly = 0x4;

// A container with infrared pixels (or only a record) as our container writer writes it.
Bytes Container(bool withPixels, std::size_t recordSize = 3000) {
    auto buffer = qvz_test::NewBuffer();
    if (withPixels) {
        qvz_test::AddTagged(*buffer, QVZ_TAG_IR_PIXELS, 1, qvz_test::PixelBlock(16, 12));
    }
    qvz_test::AddTagged(*buffer, QVZ_TAG_BASIC_IMAGE_DATA, 0, qvz_test::Record(recordSize));
    const qvz_test::Bytes written = qvz_test::WriteImage(*buffer);
    return Bytes(written.begin(), written.end());
}

Bytes ExifSegment(const _exif_data_t& record, const Bytes& thumbnail = {}) {
    VEXO::EXIF_WRITE_INPUT_T input;
    input.software = "test";
    input.imageWidth = 64;
    input.imageHeight = 48;
    input.thumbnail = thumbnail.empty() ? nullptr : thumbnail.data();
    input.thumbnailLength = thumbnail.size();
    std::vector<std::uint8_t> segment;
    EXPECT_EQ(VEXO::BuildExifSegment(record, input, segment), VEXO::RES_OK);
    return Bytes(segment.begin(), segment.end());
}

_exif_data_t CameraRecord() {
    _exif_data_t record = VEXO::MakeEmptyExifData();
    std::strcpy(record.model, "Camera X");
    std::strcpy(record.dateTime, "2024:05:06 07:08:09");
    std::strcpy(record.imageID, "0123456789abcdef0123456789ABCDEF");
    record.zoom = 2000;
    record.zoomPanX = 100;
    record.zoomPanY = -40;
    return record;
}

_exif_data_t ExifOf(const CImageBuffer& buffer) {
    _exif_data_t record{};
    const Bytes bytes = PartOf(buffer, CImageBuffer::PART_EXIF);
    EXPECT_EQ(bytes.size(), sizeof record);
    if (bytes.size() == sizeof record) {
        std::memcpy(&record, bytes.data(), sizeof record);
    }
    return record;
}

std::vector<qvz_test::Part> TaggedOf(const Bytes& container) {
    auto buffer = qvz_test::NewBuffer();
    VEXO::CQVZfileFormat reader;
    EXPECT_EQ(reader.ReadFile(*buffer, reinterpret_cast<const char*>(container.data()),
                              static_cast<unsigned>(container.size()), 0),
              VEXO::RES_OK);
    return qvz_test::TaggedPartsOf(*buffer);
}

TEST(JpegRead, PlainCameraJpeg) {
    const Bytes file = Splice(Encode(64, 48), {ExifSegment(CameraRecord())});
    auto buffer = NewBuffer();
    ASSERT_EQ(Read(*buffer, file), VEXO::RES_OK);
    EXPECT_TRUE(qvz_test::TaggedPartsOf(*buffer).empty());
    EXPECT_EQ(InfoOf(PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS)).imageWidth, 64);
    const _exif_data_t record = ExifOf(*buffer);
    EXPECT_STREQ(record.model, "Camera X");
    EXPECT_STREQ(record.dateTime, "2024:05:06 07:08:09");
    EXPECT_STREQ(record.imageID, "0123456789abcdef0123456789ABCDEF");
    EXPECT_GT(record.imageIDPos, 0u);
    EXPECT_EQ(0, std::memcmp(&file[record.imageIDPos], record.imageID, 33));
    EXPECT_EQ(buffer->GetFileMode(), VEXO::CFileFormat::FILEFORMAT_JPEG_NO_IR);

    auto tagsOnly = NewBuffer(kContainerOnly);
    EXPECT_EQ(Read(*tagsOnly, file), VEXO::RES_OK);
    EXPECT_EQ(tagsOnly->GetNumParts(), 0u);
}

TEST(JpegRead, ThroughTheImageBufferAndDetection) {
    const Bytes container = Container(true);
    const Bytes file = Splice(Encode(64, 48), VexoSegments(container));
    auto buffer = NewBuffer();
    ASSERT_EQ(
        buffer->ReadBuffer(reinterpret_cast<const char*>(file.data()), static_cast<unsigned>(file.size())),
        VEXO::RES_OK);
    EXPECT_EQ(qvz_test::TaggedPartsOf(*buffer), TaggedOf(container));
    EXPECT_TRUE(PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS).empty()) << "radiometric: no picture";
    EXPECT_FALSE(PartOf(*buffer, CImageBuffer::PART_EXIF).empty());

    std::istringstream stream(std::string(file.begin(), file.end()));
    auto fromStream = NewBuffer(CJPEGfileFormat::READ_DEFAULT | CJPEGfileFormat::READ_PICTURE_ALWAYS);
    ASSERT_EQ(fromStream->ReadStream(stream), VEXO::RES_OK);
    EXPECT_EQ(qvz_test::TaggedPartsOf(*fromStream), TaggedOf(container));
    EXPECT_FALSE(PartOf(*fromStream, CImageBuffer::PART_VISUAL_PIXELS).empty()) << "picture asked for always";
}

TEST(JpegRead, ContainerOverManySegments) {
    const Bytes container = Container(true, 200000);
    const std::vector<Bytes> segments = VexoSegments(container);
    ASSERT_EQ(segments.size(), 4u);
    auto buffer = NewBuffer();
    ASSERT_EQ(Read(*buffer, Splice(Encode(32, 32), segments)), VEXO::RES_OK);
    EXPECT_EQ(qvz_test::TaggedPartsOf(*buffer), TaggedOf(container));
}

TEST(JpegRead, PiecesAreJoinedInFileOrderWhateverTheirNumbers) {
    using Chunk = CJPEGfileFormat::CHUNK_T;
    const std::vector<std::vector<std::pair<int, int>>> numberings = {
        {{0, 2}, {1, 2}, {2, 2}}, {{0, 0}},         {{2, 2}, {0, 2}, {1, 2}}, {{0, 2}, {2, 2}},
        {{0, 1}, {0, 1}},         {{0, 3}, {1, 3}}, {{0, 1}, {1, 2}},         {{7, 9}, {255, 0}},
    };
    for (const auto& pieces : numberings) {
        std::vector<Chunk> chunks(pieces.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            chunks[i].index = static_cast<std::uint8_t>(pieces[i].first);
            chunks[i].lastIndex = static_cast<std::uint8_t>(pieces[i].second);
            chunks[i].length = 10;
            chunks[i].next = i + 1 < chunks.size() ? &chunks[i + 1] : nullptr;
        }
        EXPECT_EQ(CJPEGfileFormat::CheckContainerChunks(chunks.data()), VEXO::RES_OK) << pieces.size();
    }
    EXPECT_EQ(CJPEGfileFormat::CheckContainerChunks(nullptr), VEXO::ERR_BAD_DATA);
}

TEST(JpegRead, OddlyNumberedPiecesStillOpen) {
    const Bytes container = Container(false);
    const std::vector<Bytes> plain = VexoSegments(container, 1000);
    ASSERT_EQ(plain.size(), 4u);
    const std::vector<std::pair<int, int>> numberings[] = {
        {{1, 4}, {2, 4}, {3, 4}, {4, 4}},  // counted from 1
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},  // not numbered at all
        {{3, 3}, {2, 3}, {1, 3}, {0, 3}},  // counted down
    };
    for (const auto& numbering : numberings) {
        std::vector<Bytes> segments;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            Bytes renumbered = plain[i];
            renumbered[4 + 6] =
                static_cast<std::uint8_t>(numbering[i].first);  // marker and length, then the id
            renumbered[4 + 7] = static_cast<std::uint8_t>(numbering[i].second);
            segments.push_back(renumbered);
        }
        auto buffer = NewBuffer();
        EXPECT_EQ(Read(*buffer, Splice(Encode(64, 48), segments)), VEXO::RES_OK);
        EXPECT_EQ(qvz_test::TaggedPartsOf(*buffer), TaggedOf(container));
    }
}

TEST(JpegRead, PiecesStoredOutOfOrderDoNotMakeAContainerButStillGiveTheRest) {
    const Bytes container = Container(false);
    std::vector<Bytes> segments = VexoSegments(container, 1000);
    ASSERT_EQ(segments.size(), 4u);
    std::swap(segments[0], segments[2]);
    auto buffer = NewBuffer();
    EXPECT_NE(Read(*buffer, Splice(Encode(64, 48), {segments[0], segments[1], segments[2], segments[3],
                                                    ExifSegment(CameraRecord())})),
              VEXO::RES_OK);
    EXPECT_TRUE(qvz_test::TaggedPartsOf(*buffer).empty());
    EXPECT_STREQ(ExifOf(*buffer).model, "Camera X");
    EXPECT_FALSE(PartOf(*buffer, CImageBuffer::PART_VISUAL_PIXELS).empty());
}

TEST(JpegRead, ContainerFailureIsReportedAfterTheExifRecord) {
    Bytes container = Container(false);
    container[0] ^= 0xFF;  // no container magic
    auto buffer = NewBuffer();
    const VEXO::RESULT result =
        Read(*buffer, Splice(Encode(64, 48), {VexoSegments(container)[0], ExifSegment(CameraRecord())}));
    EXPECT_NE(result, VEXO::RES_OK);
    EXPECT_STREQ(ExifOf(*buffer).model, "Camera X");
}

TEST(JpegRead, FaultsByCode) {
    const Bytes jpeg = Encode(64, 48);
    Bytes cutInScan = Encode(320, 240);
    cutInScan.resize(cutInScan.size() - 2000);
    Bytes cutInSegment = Splice(jpeg, VexoSegments(Container(false)));
    cutInSegment.resize(600);
    struct Case {
        const char* name;
        Bytes file;
        VEXO::RESULT result;
    } cases[] = {
        {"version 2", Splice(jpeg, {VexoSegment(0, 0, Container(false), 2)}), VEXO::ERR_JPEG_LIB},
        {"APP1 of length 5 is passed over", Splice(jpeg, {{0xFF, 0xE1, 0x00, 0x05, 1, 2, 3}}), VEXO::RES_OK},
        {"unknown APP1", Splice(jpeg, {App1({'A', 'B', 'C', 'D', 0, 1, 2, 3, 4})}), VEXO::RES_OK},
        {"cut in the compressed data", cutInScan, VEXO::RES_OK},
        {"empty", {}, 0x6401102B},
        {"not a JPEG", {'P', 'K', 3, 4, 0, 0}, 0x64011037},
    };
    for (const Case& c : cases) {
        auto buffer = NewBuffer();
        EXPECT_EQ(Read(*buffer, c.file), c.result) << c.name;
    }
    auto cut = NewBuffer();
    EXPECT_NE(Read(*cut, cutInSegment), VEXO::RES_OK) << "file ends inside a container piece";
    EXPECT_TRUE(qvz_test::TaggedPartsOf(*cut).empty());
}

TEST(JpegRead, ThumbnailAndZoomFollowThePicture) {
    const Bytes thumbnail = Encode(80, 60, Gradient, {75, 3, false});
    const Bytes file = Splice(Encode(64, 48), {ExifSegment(CameraRecord(), thumbnail)});
    auto buffer = NewBuffer(CJPEGfileFormat::READ_DEFAULT | CJPEGfileFormat::READ_THUMBNAIL);
    buffer->SetDesiredPixelProperties(CImageBuffer::PART_VISUAL_PIXELS, Wanted(32, 24, true));
    ASSERT_EQ(Read(*buffer, file), VEXO::RES_OK);
    const Bytes block = PartOf(*buffer, CImageBuffer::PART_THUMBNAIL_PIXELS);
    EXPECT_EQ(InfoOf(block).imageWidth, 80);
    EXPECT_EQ(InfoOf(block).imageHeight, 60);
    const _exif_data_t record = ExifOf(*buffer);
    EXPECT_EQ(record.zoomPanX, 50) << "pan halved with the picture";
    EXPECT_EQ(record.zoomPanY, -20);

    // Zoom values attached for writing replace those of the file.
    auto attached = NewBuffer();
    _exif_data_t zoom = CameraRecord();
    zoom.zoom = 3000;
    zoom.zoomPanX = 7;
    attached->AddPart(CImageBuffer::PART_EXIF_TO_WRITE, reinterpret_cast<const char*>(&zoom), sizeof zoom,
                      VEXO::kExifDataRevision, VEXO::CResourceValue::COPY_OWN);
    ASSERT_EQ(Read(*attached, file), VEXO::RES_OK);
    EXPECT_EQ(ExifOf(*attached).zoom, 3000u);
    EXPECT_EQ(ExifOf(*attached).zoomPanX, 7);
}

}  // namespace
