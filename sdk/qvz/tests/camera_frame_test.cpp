#include <qvz/mono16_frame.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "camera_frame_support.h"
#include "container_reading.h"

namespace morva::qvz::test {
namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 2;

GEOMETRIC_INFO_T frameGeometry(int width, int height) {
    GEOMETRIC_INFO_T geometry{};
    geometry.pixelSize = 2;
    geometry.imageWidth = static_cast<std::uint16_t>(width);
    geometry.imageHeight = static_cast<std::uint16_t>(height);
    geometry.lastValidX = static_cast<std::uint16_t>(width - 1);
    geometry.lastValidY = static_cast<std::uint16_t>(height - 1);
    return geometry;
}

std::vector<std::uint8_t> geometryBytes(const GEOMETRIC_INFO_T& geometry) {
    return asVector(&geometry, sizeof geometry);
}

// The blocks of a container as the container reader delivers them; fails the test when it refuses it.
std::vector<TaggedBlock> readBack(const std::vector<std::uint8_t>& container) {
    VEXO::RESULT result = VEXO::RES_OK;
    std::vector<TaggedBlock> blocks = readContainer(container, result);
    EXPECT_EQ(result, VEXO::RES_OK);
    return blocks;
}

const TaggedBlock* findBlock(const std::vector<TaggedBlock>& blocks, std::uint32_t mainTag) {
    for (const TaggedBlock& block : blocks) {
        if (block.mainTag == mainTag) {
            return &block;
        }
    }
    return nullptr;
}

// --- Mono16, uncompressed --------------------------------------------------------------------------------

class Mono16UncompressedByteOrder : public testing::TestWithParam<bool> {};

TEST_P(Mono16UncompressedByteOrder, BuildsTheContainerAroundRecordAndPixels) {
    const bool bigEndianMetadata = GetParam();
    const BASIC_IMAGE_DATA_T record = cameraRecord();
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    const std::vector<std::uint8_t> frame =
        mono16Frame(pixels, metadataContainer({radiometryEntry(record)}, bigEndianMetadata));

    const QvzFrameResult result = createQvzFromMono16Uncompressed(frame, kWidth, kHeight, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    const std::vector<std::uint8_t>& container = result.data;
    ASSERT_EQ(container.size(), 2652u);
    EXPECT_EQ(std::memcmp(container.data(), "QVZ\0", 4), 0);

    const tagVEXOFILEHEAD header = headerAt(container, 0, true);
    EXPECT_STREQ(header.creator, "camera");
    EXPECT_EQ(header.version, 101u);
    EXPECT_EQ(header.indexOffset, 64u);
    EXPECT_EQ(header.indexEntries, 2u);
    EXPECT_EQ(header.nextIndexId, 9u);
    EXPECT_EQ(header.swapIndicator, 0u);
    EXPECT_EQ(header.reserved[2], 0x1234u);
    EXPECT_EQ(header.imageSize, 0u);
    EXPECT_EQ(header.headerCrc, 0u);

    const tagVEXOFILEINDEX radiometry = entryAt(container, 64, true);
    EXPECT_EQ(radiometry.mainTag, QVZ_TAG_BASIC_IMAGE_DATA);
    EXPECT_EQ(radiometry.subTag, 3u);
    EXPECT_EQ(radiometry.version, 116u);
    EXPECT_EQ(radiometry.indexId, 5u);
    EXPECT_EQ(radiometry.dataOffset, 128u);
    EXPECT_EQ(radiometry.dataSize, 2476u);
    EXPECT_EQ(radiometry.dataCrc, 0u);
    const tagVEXOFILEINDEX pixelEntry = entryAt(container, 96, true);
    EXPECT_EQ(pixelEntry.mainTag, QVZ_TAG_IR_PIXELS);
    EXPECT_EQ(pixelEntry.subTag, nativePixelFormat);
    EXPECT_EQ(pixelEntry.version, 101u);
    EXPECT_EQ(pixelEntry.dataOffset, 2604u);
    EXPECT_EQ(pixelEntry.dataSize, 48u);

    // The camera's record with the frame's geometry in front; the pixel block.
    BASIC_IMAGE_DATA_T expected = record;
    expected.geometricInfo = frameGeometry(kWidth, kHeight);
    EXPECT_EQ(std::memcmp(container.data() + 128, &expected, sizeof expected), 0);
    const std::vector<std::uint8_t> block = concat({geometryBytes(frameGeometry(kWidth, kHeight)), pixels});
    EXPECT_EQ(std::vector<std::uint8_t>(container.begin() + 2604, container.end()), block);

    const std::vector<TaggedBlock> blocks = readBack(container);
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_NE(findBlock(blocks, QVZ_TAG_IR_PIXELS), nullptr);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_IR_PIXELS)->bytes, block);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_IR_PIXELS)->version, 101u);
    ASSERT_NE(findBlock(blocks, QVZ_TAG_BASIC_IMAGE_DATA), nullptr);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_BASIC_IMAGE_DATA)->bytes, asVector(&expected, sizeof expected));
}

INSTANTIATE_TEST_SUITE_P(Metadata, Mono16UncompressedByteOrder, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "BigEndian" : "LittleEndian";
                         });

struct MetadataCase {
    const char* name;
    std::vector<std::uint8_t> metadata;
    QvzFrameStatus status;
    std::size_t dataSize;  // 0: emptied; 64: the header alone
};

std::vector<std::uint8_t> withIndexEntries(std::vector<std::uint8_t> metadata, std::uint32_t count) {
    writeAt(metadata, offsetof(tagVEXOFILEHEAD, indexEntries), count);
    return metadata;
}

std::vector<std::uint8_t> withEntryOffset(std::vector<std::uint8_t> metadata, std::uint32_t offset) {
    writeAt(metadata, 64 + offsetof(tagVEXOFILEINDEX, dataOffset), offset);
    return metadata;
}

std::vector<std::uint8_t> withVersion(std::vector<std::uint8_t> metadata, std::uint32_t version) {
    writeAt(metadata, offsetof(tagVEXOFILEHEAD, version), version);
    return metadata;
}

std::vector<MetadataCase> metadataCases() {
    const auto single = [](const BASIC_IMAGE_DATA_T& record) {
        return metadataContainer({radiometryEntry(record)});
    };
    std::vector<std::uint8_t> noMagic = single(cameraRecord());
    noMagic[0] = 'X';
    const std::vector<std::uint8_t> complete = single(cameraRecord());
    std::vector<std::uint8_t> shortRecord =
        metadataContainer({{QVZ_TAG_BASIC_IMAGE_DATA, std::vector<std::uint8_t>(1147, 1), 0, 116, 1}});
    return {
        {"SkippedBeforeInvalid", single(cameraRecord(0x21)), QvzFrameStatus::frameSkipped, 0},
        {"Invalid", single(cameraRecord(0x01)), QvzFrameStatus::frameInvalid, 0},
        {"NoOverflowValue", single(cameraRecord(0, 0)), QvzFrameStatus::radiometryMissing, 0},
        {"NoMagic", noMagic, QvzFrameStatus::metadataMissing, 0},
        {"NoMetadata", {}, QvzFrameStatus::metadataMissing, 0},
        {"UnknownVersion", withVersion(single(cameraRecord()), 102), QvzFrameStatus::metadataMissing, 0},
        {"NoRadiometricHeader", metadataContainer({gpsEntry(7, 1)}), QvzFrameStatus::radiometryMissing, 64},
        {"EmptyRadiometricEntry", metadataContainer({{QVZ_TAG_BASIC_IMAGE_DATA, {}, 0, 116, 1}}),
         QvzFrameStatus::radiometryMissing, 64},
        {"RecordTooShortForItsStatus", shortRecord, QvzFrameStatus::radiometryMissing, 0},
        {"HeaderCutShort", std::vector<std::uint8_t>(complete.begin(), complete.begin() + 40),
         QvzFrameStatus::frameTooShort, 0},
        {"IndexBeyondMetadata", withIndexEntries(single(cameraRecord()), 200), QvzFrameStatus::frameTooShort,
         0},
        {"IndexCountWraps", withIndexEntries(single(cameraRecord()), 0x08000001),
         QvzFrameStatus::frameTooShort, 0},
        {"BlockBeyondMetadata", withEntryOffset(single(cameraRecord()), 200), QvzFrameStatus::frameTooShort,
         0},
        {"BlockOffsetWraps", withEntryOffset(single(cameraRecord()), 0xFFFFFF00),
         QvzFrameStatus::frameTooShort, 0},
    };
}

TEST(Mono16Uncompressed, MetadataThatGivesNoImage) {
    for (const MetadataCase& test : metadataCases()) {
        SCOPED_TRACE(test.name);
        const std::vector<std::uint8_t> frame = mono16Frame(pixelBytes(kWidth, kHeight), test.metadata);
        std::vector<std::uint8_t> previous(5000, 1);
        const std::uint8_t* storage = previous.data();
        const QvzFrameResult result =
            createQvzFromMono16Uncompressed(frame, kWidth, kHeight, std::move(previous));
        EXPECT_EQ(result.status, test.status);
        EXPECT_EQ(result.data.size(), test.dataSize);
        EXPECT_EQ(result.data.data(), storage);  // the storage stays for the next frame
        if (test.dataSize == 64) {
            EXPECT_EQ(std::memcmp(result.data.data(), "QVZ\0", 4), 0);
            EXPECT_EQ(headerAt(result.data, 0, true).indexOffset, 64u);
        }
    }
}

// A frame must hold the pixels and at least 32 bytes more.
TEST(Mono16Uncompressed, AFrameWithoutRoomForMetadataThrows) {
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    for (const std::size_t size : {std::size_t{0}, pixels.size() - 1, pixels.size(), pixels.size() + 31}) {
        const std::vector<std::uint8_t> frame(size, 0);
        try {
            createQvzFromMono16Uncompressed(frame, kWidth, kHeight, {});
            ADD_FAILURE() << size;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Too many elements");
        }
    }
    EXPECT_EQ(
        createQvzFromMono16Uncompressed(std::vector<std::uint8_t>(pixels.size() + 32, 0), kWidth, kHeight, {})
            .status,
        QvzFrameStatus::metadataMissing);
}

TEST(Mono16Uncompressed, DimensionsTheRecordCannotHoldThrow) {
    const std::vector<std::uint8_t> frame =
        mono16Frame(pixelBytes(kWidth, kHeight), metadataContainer({radiometryEntry(cameraRecord())}));
    EXPECT_THROW(createQvzFromMono16Uncompressed(frame, 0, 2, {}), std::invalid_argument);
    EXPECT_THROW(createQvzFromMono16Uncompressed(frame, 4, -1, {}), std::invalid_argument);
    EXPECT_THROW(createQvzFromMono16Uncompressed(frame, 65536, 1, {}), std::invalid_argument);
}

TEST(Mono16Uncompressed, GpsBlocksAreJoinedUnderOneEntry) {
    const BASIC_IMAGE_DATA_T record = cameraRecord();
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    const std::vector<std::uint8_t> metadata =
        metadataContainer({gpsEntry(0x31, 7),
                           {QVZ_TAG_GPS, {}, 9, 100, 8},
                           radiometryEntry(record),
                           gpsEntry(0x32, 11),
                           {QVZ_TAG_PALETTE, std::vector<std::uint8_t>(10, 3), 0, 100, 12}});

    const QvzFrameResult result =
        createQvzFromMono16Uncompressed(mono16Frame(pixels, metadata), kWidth, kHeight, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    const std::vector<std::uint8_t>& container = result.data;
    const std::size_t gpsBytes = 2 * sizeof(GPS_DATA_T);
    ASSERT_EQ(container.size(), 64 + 3 * 32 + 2476 + gpsBytes + 32 + pixels.size());
    EXPECT_EQ(headerAt(container, 0, true).indexEntries, 3u);
    const tagVEXOFILEINDEX gps = entryAt(container, 96, true);
    EXPECT_EQ(gps.mainTag, QVZ_TAG_GPS);
    EXPECT_EQ(gps.subTag, 1u);
    EXPECT_EQ(gps.indexId, 11u);  // the last GPS entry's
    EXPECT_EQ(gps.dataOffset, 160u + 2476u);
    EXPECT_EQ(gps.dataSize, gpsBytes);
    EXPECT_EQ(entryAt(container, 64, true).dataOffset, 160u);
    EXPECT_EQ(entryAt(container, 128, true).dataOffset, 160u + 2476u + gpsBytes);

    const std::vector<TaggedBlock> blocks = readBack(container);
    ASSERT_EQ(blocks.size(), 3u);
    std::vector<std::uint8_t> joined(sizeof(GPS_DATA_T), 0x31);
    joined.resize(gpsBytes, 0x32);
    ASSERT_NE(findBlock(blocks, QVZ_TAG_GPS), nullptr);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_GPS)->bytes, joined);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_IR_PIXELS)->bytes,
              concat({geometryBytes(frameGeometry(kWidth, kHeight)), pixels}));
}

// A big-endian camera stores its swap indicator of 1 in its own order; once the header is swapped it reads 1
// like a little-endian one, yet the index entries behind it still need swapping.
TEST(Mono16Uncompressed, GpsBlocksOfBigEndianMetadataWithItsOwnIndicatorAreKept) {
    std::vector<std::uint8_t> metadata =
        metadataContainer({gpsEntry(0x31, 2), radiometryEntry(cameraRecord()), gpsEntry(0x32, 3)}, true);
    writeAt(metadata, offsetof(tagVEXOFILEHEAD, swapIndicator), std::uint16_t{0x0100});
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    const std::vector<std::uint8_t> frame = mono16Frame(pixels, metadata);

    const QvzFrameResult fresh = createQvzFromMono16Uncompressed(frame, kWidth, kHeight, {});
    ASSERT_EQ(fresh.status, QvzFrameStatus::ok);
    std::vector<std::uint8_t> joined(sizeof(GPS_DATA_T), 0x31);
    joined.resize(2 * sizeof(GPS_DATA_T), 0x32);
    const std::vector<TaggedBlock> blocks = readBack(fresh.data);
    const TaggedBlock* gps = findBlock(blocks, QVZ_TAG_GPS);
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->bytes, joined);
}

// Every byte of a reused vector is written, GPS block included: other bytes give the same container.
TEST(Mono16Uncompressed, AReusedVectorOfOtherBytesGivesTheSameContainer) {
    const std::vector<std::uint8_t> metadata =
        metadataContainer({gpsEntry(0x31, 2), radiometryEntry(cameraRecord()), gpsEntry(0x32, 3)}, true);
    const std::vector<std::uint8_t> frame = mono16Frame(pixelBytes(kWidth, kHeight), metadata);
    const QvzFrameResult fresh = createQvzFromMono16Uncompressed(frame, kWidth, kHeight, {});
    ASSERT_EQ(fresh.status, QvzFrameStatus::ok);
    const QvzFrameResult reused = createQvzFromMono16Uncompressed(
        frame, kWidth, kHeight, std::vector<std::uint8_t>(fresh.data.size(), 0xA5));
    EXPECT_EQ(reused.data, fresh.data);
}

TEST(Mono16Uncompressed, OverlappingGpsBlocksCannotMultiplyTheMetadata) {
    std::vector<MetadataEntry> entries = {radiometryEntry(cameraRecord())};
    for (int i = 0; i < 40; ++i) {
        entries.push_back(gpsEntry(1, 2));
    }
    std::vector<std::uint8_t> metadata = metadataContainer(entries);
    // Every GPS entry points at the radiometric header, 40 times its bytes in all.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        writeAt(metadata, 64 + 32 * i + offsetof(tagVEXOFILEINDEX, dataOffset),
                readAt<std::uint32_t>(metadata, 64 + offsetof(tagVEXOFILEINDEX, dataOffset)));
        writeAt(metadata, 64 + 32 * i + offsetof(tagVEXOFILEINDEX, dataSize), std::uint32_t{2476});
    }
    const QvzFrameResult result = createQvzFromMono16Uncompressed(
        mono16Frame(pixelBytes(kWidth, kHeight), metadata), kWidth, kHeight, {});
    EXPECT_EQ(result.status, QvzFrameStatus::frameTooShort);
    EXPECT_TRUE(result.data.empty());
}

TEST(Mono16Uncompressed, ReusesTheVectorOfTheLastFrame) {
    const std::vector<std::uint8_t> metadata = metadataContainer({radiometryEntry(cameraRecord())});
    QvzFrameResult first =
        createQvzFromMono16Uncompressed(mono16Frame(pixelBytes(8, 8, 1), metadata), 8, 8, {});
    ASSERT_EQ(first.status, QvzFrameStatus::ok);
    const std::uint8_t* storage = first.data.data();

    const std::vector<std::uint8_t> secondFrame = mono16Frame(pixelBytes(8, 8, 2), metadata);
    const QvzFrameResult second = createQvzFromMono16Uncompressed(secondFrame, 8, 8, std::move(first.data));
    ASSERT_EQ(second.status, QvzFrameStatus::ok);
    EXPECT_EQ(second.data.data(), storage);
    EXPECT_EQ(second.data, createQvzFromMono16Uncompressed(secondFrame, 8, 8, {}).data);
}

// --- Mono16, compressed ----------------------------------------------------------------------------------

class Mono16Compressed : public testing::Test {
protected:
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    const std::vector<std::uint8_t> stream = jpegLs(pixels, kWidth, kHeight);
    const std::vector<std::uint8_t> metadata = metadataContainer({radiometryEntry(cameraRecord())});
};

TEST_F(Mono16Compressed, KeepStoresTheStreamBehindTheGeometry) {
    const QvzFrameResult result =
        createQvzFromMono16Compressed(compressedFrame(stream, metadata), Compression::keep, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    const tagVEXOFILEINDEX entry = entryAt(result.data, 96, true);
    EXPECT_EQ(entry.subTag, QVZ_SUBTAG_JPEG_LS);
    EXPECT_EQ(entry.dataOffset, 2604u);
    EXPECT_EQ(entry.dataSize, 32 + stream.size());
    EXPECT_EQ(std::vector<std::uint8_t>(result.data.begin() + 2604, result.data.end()),
              concat({geometryBytes(frameGeometry(kWidth, kHeight)), stream}));
}

TEST_F(Mono16Compressed, DecompressStoresThePixels) {
    const QvzFrameResult result =
        createQvzFromMono16Compressed(compressedFrame(stream, metadata), Compression::decompress, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    ASSERT_EQ(result.data.size(), 2652u);
    EXPECT_EQ(entryAt(result.data, 96, true).subTag, nativePixelFormat);
    const std::vector<TaggedBlock> blocks = readBack(result.data);
    ASSERT_NE(findBlock(blocks, QVZ_TAG_IR_PIXELS), nullptr);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_IR_PIXELS)->bytes,
              concat({geometryBytes(frameGeometry(kWidth, kHeight)), pixels}));
}

TEST_F(Mono16Compressed, SeveralBitDepthsDecodeToTwoBytesPerPixel) {
    const std::vector<std::uint8_t> twelveBit = pixelBytes(16, 3, 5);  // values below 0x4000 fit 14 bits
    const QvzFrameResult result = createQvzFromMono16Compressed(
        compressedFrame(jpegLs(twelveBit, 16, 3, 14), metadata), Compression::decompress, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    EXPECT_EQ(std::vector<std::uint8_t>(result.data.begin() + 2636, result.data.end()), twelveBit);
}

TEST_F(Mono16Compressed, FramesThatGiveNoImage) {
    std::vector<std::uint8_t> corruptScan = stream;
    for (std::size_t i = 30; i + 2 < corruptScan.size(); ++i) {
        corruptScan[i] = 0xFF;
    }
    std::vector<std::uint8_t> corruptHeader = stream;
    corruptHeader[1] = 0x00;
    const std::vector<std::uint8_t> eightBit(kWidth * kHeight, 9);
    // Cut inside the scan: CharLS would spend seconds on it, so it never reaches the decoder.
    const std::vector<std::uint8_t> cutScan(stream.begin(),
                                            stream.begin() + static_cast<long>(stream.size() / 2));
    // An end-of-image marker in a comment ahead of the scan does not terminate a scan that is cut short.
    const std::vector<std::uint8_t> larger = jpegLs(pixelBytes(16, 16), 16, 16);
    std::vector<std::uint8_t> endMarkerInComment = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 0xFF, 0xD9};
    endMarkerInComment.insert(endMarkerInComment.end(), larger.begin() + 2,
                              larger.begin() + static_cast<long>(larger.size() / 2));
    std::vector<std::uint8_t> noMagic = metadata;
    noMagic[1] = 'X';
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
        QvzFrameStatus status;
    };
    const std::vector<Case> cases = {
        {"LengthBeyondFrame",
         compressedFrame(std::vector<std::uint8_t>(1050 - 4 - 64, 0), std::vector<std::uint8_t>(64, 0), 1000),
         QvzFrameStatus::frameTooShort},
        {"LengthNearFourGigabytes", compressedFrame(stream, metadata, 0xFFFFFFF0),
         QvzFrameStatus::frameTooShort},
        {"NoLengthField", {0, 0, 1}, QvzFrameStatus::frameTooShort},
        {"NoRoomForMetadataHeader", compressedFrame(stream, std::vector<std::uint8_t>(63, 0)),
         QvzFrameStatus::frameTooShort},
        {"HeaderUnreadable", compressedFrame(corruptHeader, metadata),
         QvzFrameStatus::compressedHeaderInvalid},
        {"EightBitStream", compressedFrame(jpegLs(eightBit, kWidth, kHeight, 8), metadata),
         QvzFrameStatus::compressedHeaderInvalid},
        {"ScanCutBeforeItsEnd", compressedFrame(cutScan, metadata), QvzFrameStatus::compressedHeaderInvalid},
        {"ScanCutWithEndMarkerInAComment", compressedFrame(endMarkerInComment, metadata),
         QvzFrameStatus::compressedHeaderInvalid},
        {"ScanUndecodable", compressedFrame(corruptScan, metadata), QvzFrameStatus::decompressionFailed},
        {"ScanUndecodableAndNoMetadata", compressedFrame(corruptScan, noMagic),
         QvzFrameStatus::decompressionFailed},
        {"NoMetadataMagic", compressedFrame(stream, noMagic), QvzFrameStatus::metadataMissing},
        {"SkippedFrame", compressedFrame(stream, metadataContainer({radiometryEntry(cameraRecord(0x20))})),
         QvzFrameStatus::frameSkipped},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QvzFrameResult result = createQvzFromMono16Compressed(test.frame, Compression::decompress, {});
        EXPECT_EQ(result.status, test.status);
        EXPECT_TRUE(result.data.empty());
    }
}

TEST_F(Mono16Compressed, UnknownCompressionIsRefusedOnceTheHeaderIsRead) {
    try {
        createQvzFromMono16Compressed(compressedFrame(stream, metadata), static_cast<Compression>(2), {});
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Invalid compression argument");
    }
    std::vector<std::uint8_t> corruptHeader = stream;
    corruptHeader[1] = 0x00;
    EXPECT_EQ(createQvzFromMono16Compressed(compressedFrame(corruptHeader, metadata),
                                            static_cast<Compression>(2), {})
                  .status,
              QvzFrameStatus::compressedHeaderInvalid);
}

// --- Mono14 ----------------------------------------------------------------------------------------------

std::vector<std::uint8_t> wordsFrame(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

TEST(Mono14Uncompressed, BuildsTheContainerFromTheSettings) {
    // Two rows of two pixels and a trailing word that is stored but not measured.
    const std::vector<std::uint8_t> frame = wordsFrame({1000, 100, 4100, 2000, 60000});
    CalibrationSettings settings;
    settings.R = 2.0f;
    settings.B = 1400.0f;
    settings.F = 1.5f;
    settings.O = 123.9f;
    settings.calculateGain = true;
    settings.gainMode = 1;
    settings.reflectedTemperature = 290.0f;

    const QvzFrameResult result = createQvzFromMono14Uncompressed(frame, 2, 2, settings, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    const std::vector<std::uint8_t>& container = result.data;
    ASSERT_EQ(container.size(), 2636 + frame.size());
    EXPECT_EQ(settings.span, 4000);
    EXPECT_EQ(settings.level, 2100);

    const tagVEXOFILEHEAD header = headerAt(container, 0, true);
    EXPECT_EQ(std::memcmp(container.data(), "QVZ\0", 4), 0);
    EXPECT_EQ(std::string(header.creator, 16), std::string("Karovant VEXO M\0", 16));
    EXPECT_EQ(header.version, 101u);
    EXPECT_EQ(header.indexEntries, 2u);
    EXPECT_EQ(header.nextIndexId, 3u);
    const tagVEXOFILEINDEX radiometryEntry = entryAt(container, 64, true);
    EXPECT_EQ(radiometryEntry.mainTag, QVZ_TAG_BASIC_IMAGE_DATA);
    EXPECT_EQ(radiometryEntry.version, 116u);
    EXPECT_EQ(radiometryEntry.dataOffset, 128u);
    EXPECT_EQ(radiometryEntry.dataSize, 2476u);
    const tagVEXOFILEINDEX pixelEntry = entryAt(container, 96, true);
    EXPECT_EQ(pixelEntry.subTag, 2u);
    EXPECT_EQ(pixelEntry.dataOffset, 2604u);
    EXPECT_EQ(pixelEntry.dataSize, frame.size() + 32);

    const auto record = readAt<BASIC_IMAGE_DATA_T>(container, 128);
    EXPECT_EQ(record.geometricInfo.imageWidth, 2u);
    EXPECT_EQ(record.distrData.errStatus, 1);
    EXPECT_EQ(record.distrData.distrLive, 1u);
    EXPECT_EQ(std::string(record.distrData.imgName, 16), std::string("Live", 4) + std::string(12, '\0'));
    EXPECT_EQ(record.adjustParams.ipixUnderflow, 0u);
    EXPECT_EQ(record.adjustParams.ipixOverflow, 16384u);
    const float r = (static_cast<float>(std::exp(static_cast<double>(1400.0f / 573.0f))) - 1.5f) * 1542.0f;
    EXPECT_FLOAT_EQ(record.calibParams.R, r);
    EXPECT_FLOAT_EQ(record.adjustParams.normGain, 1.0f / (2.0f / r));
    EXPECT_EQ(record.adjustParams.normOffset, -123);
    EXPECT_FLOAT_EQ(record.calibParams.beta2, -0.00667f);
    EXPECT_FLOAT_EQ(record.calibParams.TMax, 5000.0f);
    EXPECT_FLOAT_EQ(record.objectParams.estAtmTransm, 1.0f);
    EXPECT_FLOAT_EQ(record.objectParams.extOptTemp, 290.0f);
    EXPECT_EQ(record.presentParams.level, 2100);
    EXPECT_EQ(record.presentParams.span, 4000);
    EXPECT_EQ(std::memcmp(container.data() + 2604, &record.geometricInfo, 32), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(container.begin() + 2636, container.end()), frame);

    const std::vector<TaggedBlock> blocks = readBack(container);
    ASSERT_NE(findBlock(blocks, QVZ_TAG_IR_PIXELS), nullptr);
    EXPECT_EQ(findBlock(blocks, QVZ_TAG_IR_PIXELS)->bytes,
              std::vector<std::uint8_t>(container.begin() + 2604, container.end()));
}

TEST(Mono14Uncompressed, GivenLevelAndSpanAreStored) {
    const std::vector<std::uint8_t> frame = wordsFrame({100, 4100});
    CalibrationSettings settings;
    settings.J1 = 4.0f;
    settings.Rthg = 9000.0f;
    settings.level = 500;
    settings.span = 70;
    const QvzFrameResult result = createQvzFromMono14Uncompressed(frame, 2, 1, settings, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    EXPECT_EQ(settings.level, 500);
    EXPECT_EQ(settings.span, 70);
    const auto record = readAt<BASIC_IMAGE_DATA_T>(result.data, 128);
    EXPECT_EQ(record.presentParams.level, 500);
    EXPECT_EQ(record.presentParams.span, 70);
    EXPECT_FLOAT_EQ(record.calibParams.R, 9000.0f);
    EXPECT_FLOAT_EQ(record.adjustParams.normGain, 0.25f);
}

// Level 0 asks for level and span to be measured, once: they are handed back in the settings.
TEST(Mono14Uncompressed, LevelZeroMeasuresLevelAndSpan) {
    CalibrationSettings settings;
    settings.level = 0;
    settings.span = 70;
    const QvzFrameResult result =
        createQvzFromMono14Uncompressed(wordsFrame({100, 4100}), 2, 1, settings, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    EXPECT_EQ(settings.level, 2100);
    EXPECT_EQ(settings.span, 4000);
}

TEST(Mono14Uncompressed, UnusableGainAndOffsetKeepTheDefaults) {
    CalibrationSettings settings;
    settings.J1 = 0.0f;
    settings.O = 1e20f;
    const QvzFrameResult result = createQvzFromMono14Uncompressed(wordsFrame({1, 2}), 2, 1, settings, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    const auto record = readAt<BASIC_IMAGE_DATA_T>(result.data, 128);
    EXPECT_FLOAT_EQ(record.adjustParams.normGain, 0.0125f);
    EXPECT_EQ(record.adjustParams.normOffset, -3000);
}

TEST(Mono14Uncompressed, FrameShorterThanItsPixels) {
    CalibrationSettings settings;
    const QvzFrameResult result =
        createQvzFromMono14Uncompressed(wordsFrame({1, 2, 3}), 2, 2, settings, std::vector<std::uint8_t>(10));
    EXPECT_EQ(result.status, QvzFrameStatus::frameTooShort);
    EXPECT_TRUE(result.data.empty());
    EXPECT_EQ(settings.level, 0);
}

TEST(Mono14Uncompressed, ZeroWidthThrows) {
    CalibrationSettings settings;
    EXPECT_THROW(createQvzFromMono14Uncompressed(wordsFrame({1}), 0, 1, settings, {}), std::invalid_argument);
}

// --- Zolk ------------------------------------------------------------------------------------------------

// Pixels, then metadata with the record at its byte 128 described by its first entry.
std::vector<std::uint8_t> zolkFrame(const std::vector<std::uint8_t>& pixels, const BASIC_IMAGE_DATA_T& record,
                                    bool bigEndian = false) {
    return concat(
        {pixels, metadataContainer({radiometryEntry(record), {QVZ_TAG_IR_PIXELS, {}, 0, 0, 0}}, bigEndian)});
}

TEST(ZolkFrame, BuildsTheFixedLayout) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian metadata" : "little-endian metadata");
        const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
        BASIC_IMAGE_DATA_T record = cameraRecord(2);
        record.geometricInfo = frameGeometry(kWidth, kHeight);
        record.geometricInfo.frameCtr = 77;

        const QvzFrameResult result = createQvzFromZolkFrame(zolkFrame(pixels, record, bigEndian), kWidth,
                                                             kHeight, std::vector<std::uint8_t>(4000, 0xAB));
        ASSERT_EQ(result.status, QvzFrameStatus::ok);
        const std::vector<std::uint8_t>& container = result.data;
        ASSERT_EQ(container.size(), 2u * kWidth * kHeight + 2636);
        const tagVEXOFILEHEAD header = headerAt(container, 0, bigEndian);
        EXPECT_EQ(std::memcmp(container.data(), "QVZ\0", 4), 0);
        EXPECT_EQ(header.swapIndicator, bigEndian ? 0u : 1u);
        EXPECT_STREQ(header.creator, "camera");
        EXPECT_EQ(header.headerCrc, 0u);
        EXPECT_EQ(header.indexOffset, 64u);
        EXPECT_EQ(header.indexEntries, 2u);
        const tagVEXOFILEINDEX radiometry = entryAt(container, 64, bigEndian);
        EXPECT_EQ(radiometry.mainTag, QVZ_TAG_BASIC_IMAGE_DATA);
        EXPECT_EQ(radiometry.version, 116u);
        EXPECT_EQ(radiometry.dataOffset, 128u);
        EXPECT_EQ(radiometry.dataSize, 2476u);
        EXPECT_EQ(radiometry.dataCrc, 0u);  // nothing left over from the reused vector
        const tagVEXOFILEINDEX pixelEntry = entryAt(container, 96, bigEndian);
        EXPECT_EQ(pixelEntry.mainTag, QVZ_TAG_IR_PIXELS);
        EXPECT_EQ(pixelEntry.subTag, 2u);
        EXPECT_EQ(pixelEntry.dataOffset, 2604u);
        EXPECT_EQ(pixelEntry.dataSize, 2u * kWidth * kHeight + 32);
        EXPECT_EQ(pixelEntry.indexId, 0u);

        BASIC_IMAGE_DATA_T expected = record;
        expected.distrData.distrLive = 1;
        std::memset(expected.distrData.imgName, 0, 16);
        std::memcpy(expected.distrData.imgName, "Live", 4);
        expected.distrData.imageFreq = 30;
        EXPECT_EQ(std::memcmp(container.data() + 128, &expected, sizeof expected), 0);

        const std::vector<TaggedBlock> blocks = readBack(container);
        ASSERT_NE(findBlock(blocks, QVZ_TAG_IR_PIXELS), nullptr);
        EXPECT_EQ(findBlock(blocks, QVZ_TAG_IR_PIXELS)->bytes,
                  concat({geometryBytes(record.geometricInfo), pixels}));
    }
}

TEST(ZolkFrame, StatusFromTheRecordAndTheFrame) {
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    std::vector<std::uint8_t> noMagic = zolkFrame(pixels, cameraRecord(2));
    noMagic[pixels.size()] = 'q';
    // A little-endian header whose swap indicator reads big-endian: its version comes out unknown.
    std::vector<std::uint8_t> mixedOrder = zolkFrame(pixels, cameraRecord(2));
    writeAt(mixedOrder, pixels.size() + offsetof(tagVEXOFILEHEAD, swapIndicator), std::uint16_t{0x0100});
    const std::vector<std::uint8_t> complete = zolkFrame(pixels, cameraRecord(2));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> frame;
        QvzFrameStatus status;
    };
    const std::vector<Case> cases = {
        {"NoErrorStatus", zolkFrame(pixels, cameraRecord(0)), QvzFrameStatus::radiometryMissing},
        {"Skipped", zolkFrame(pixels, cameraRecord(0x21)), QvzFrameStatus::frameSkipped},
        {"Invalid", zolkFrame(pixels, cameraRecord(0x03)), QvzFrameStatus::frameInvalid},
        {"NoMagic", noMagic, QvzFrameStatus::metadataMissing},
        {"HeaderOfMixedByteOrder", mixedOrder, QvzFrameStatus::metadataMissing},
        {"ShortOfTheRecordSlot",
         std::vector<std::uint8_t>(complete.begin(), complete.begin() + pixels.size() + 2603),
         QvzFrameStatus::frameTooShort},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QvzFrameResult result = createQvzFromZolkFrame(test.frame, kWidth, kHeight, {});
        EXPECT_EQ(result.status, test.status);
        EXPECT_TRUE(result.data.empty());
    }
}

TEST(ZolkFrame, RecordLengthIsHeldToItsSlot) {
    const std::vector<std::uint8_t> pixels = pixelBytes(kWidth, kHeight);
    std::vector<std::uint8_t> frame = zolkFrame(pixels, cameraRecord(2));
    const std::size_t sizeField = pixels.size() + 64 + offsetof(tagVEXOFILEINDEX, dataSize);

    // Longer than the slot: the slot's worth is taken, nothing beyond the frame is read.
    writeAt(frame, sizeField, std::uint32_t{0xFFFFFFF0});
    QvzFrameResult result = createQvzFromZolkFrame(frame, kWidth, kHeight, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    EXPECT_EQ(entryAt(result.data, 64, false).dataSize, 2476u);

    // Shorter: the rest of the slot is zero, not the previous frame's record.
    writeAt(frame, sizeField, std::uint32_t{1148});
    result = createQvzFromZolkFrame(frame, kWidth, kHeight, std::move(result.data));
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    const std::vector<std::uint8_t> tail(result.data.begin() + 128 + 1148, result.data.begin() + 2604);
    EXPECT_EQ(tail, std::vector<std::uint8_t>(2476 - 1148, 0));
}

TEST(ZolkFrame, PixelGeometryFollowsTheFrame) {
    BASIC_IMAGE_DATA_T record = cameraRecord(2);
    record.geometricInfo.detectorID = 4;  // sizes left 0 by the camera, a valid area beyond the frame
    record.geometricInfo.lastValidX = 9;
    const QvzFrameResult result =
        createQvzFromZolkFrame(zolkFrame(pixelBytes(kWidth, kHeight), record), kWidth, kHeight, {});
    ASSERT_EQ(result.status, QvzFrameStatus::ok);
    GEOMETRIC_INFO_T expected = frameGeometry(kWidth, kHeight);
    expected.detectorID = 4;
    const auto geometry = readAt<GEOMETRIC_INFO_T>(result.data, 2604);
    EXPECT_EQ(std::memcmp(&geometry, &expected, sizeof expected), 0);
    EXPECT_EQ(VEXO::CheckPixelBlock(geometry, result.data.size() - 2604), VEXO::RES_OK);
}

TEST(CameraFrameStatus, Names) {
    EXPECT_EQ(to_string(QvzFrameStatus::ok), "ok");
    EXPECT_EQ(to_string(QvzFrameStatus::frameTooShort), "frameTooShort");
    EXPECT_EQ(to_string(static_cast<QvzFrameStatus>(99)), "unknown");
}

}  // namespace
}  // namespace morva::qvz::test
