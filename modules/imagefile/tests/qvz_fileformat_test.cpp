#include <imagefile/qvz/qvz_fileformat.h>

#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <sstream>

#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CQVZfileFormat;

// Reads the bytes through the memory form into a fresh buffer.
std::unique_ptr<CImageBuffer> ReadImage(const Bytes& file, VEXO::RESULT& result, bool checksums = true,
                                        unsigned index = 0) {
    auto buffer = NewBuffer();
    buffer->SetUseChecksums(checksums);
    CQVZfileFormat reader;
    result = reader.ReadFile(*buffer, file.data(), static_cast<unsigned>(file.size()), index);
    return buffer;
}

TEST(QvzWriter, TwoRecordsLayOutBehindTheIndexAlignedToFour) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 33, 1, Record(5)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(8, 2)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    ASSERT_EQ(file.size(), 528u);
    EXPECT_EQ(std::string(file.data(), 4), std::string("QVZ\0", 4));
    EXPECT_EQ(Stored32(file, 20), 100u);  // version
    EXPECT_EQ(Stored32(file, 24), 64u);   // indexOffset
    EXPECT_EQ(Stored32(file, 28), 14u);   // indexEntries
    EXPECT_EQ(Stored32(file, 32), 2u);    // nextIndexId
    EXPECT_EQ(Stored16(file, 36), 0u);    // big-endian
    EXPECT_EQ(Stored32(file, 52), 528u);  // imageSize
    EXPECT_NE(Stored32(file, 60), 0u);    // headerCrc
    EXPECT_EQ(Stored16(file, EntryField(0, 0)), 33u);
    EXPECT_EQ(Stored32(file, EntryField(0, 8)), 1u);     // indexId
    EXPECT_EQ(Stored32(file, EntryField(0, 12)), 512u);  // dataOffset
    EXPECT_EQ(Stored32(file, EntryField(0, 16)), 5u);
    EXPECT_EQ(Stored32(file, EntryField(0, 28)), VEXO::ComputeDataCrc(Record(5).data(), 5));
    EXPECT_EQ(Stored32(file, EntryField(1, 12)), 520u);
    EXPECT_EQ(Stored16(file, EntryField(2, 0)), 0u);  // unused entries are zero
    EXPECT_EQ(Bytes(file.begin() + 512, file.begin() + 517), Record(5));
    EXPECT_EQ(Bytes(file.begin() + 517, file.begin() + 520), Bytes(3, 0));
    EXPECT_EQ(Bytes(file.begin() + 520, file.end()), Record(8, 2));
}

TEST(QvzWriter, FifteenthBlockGrowsTheIndexAndMovesEveryBlock) {
    auto buffer = NewBuffer();
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(AddTagged(*buffer, 33 + i, 1, Record(6, i)), VEXO::RES_OK);
    }
    const Bytes file = WriteImage(*buffer);
    EXPECT_EQ(Stored32(file, 28), 30u);
    EXPECT_EQ(Stored32(file, EntryField(0, 12)), 64u + 30 * 32);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(Stored32(file, EntryField(i, 12)), 64 + 30 * 32 + i * 8) << i;
    }
    EXPECT_EQ(Stored32(file, 52), file.size());
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(TaggedPartsOf(*read).size(), 15u);
}

TEST(QvzWriter, SubTagsToWrite) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(4, 3)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 34, 7, Record(12)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 17, 6, PixelBlock(2, 2)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 16, 6, PixelBlock(2, 2)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), 2u);  // pixels as added: stored uncompressed
    EXPECT_EQ(Stored16(file, EntryField(1, 2)), 1u);  // records always sub tag 1
    EXPECT_EQ(Stored16(file, EntryField(2, 2)), 6u);  // kept for tag 17 only
    EXPECT_EQ(Stored16(file, EntryField(3, 2)), 2u);
    EXPECT_EQ(Stored32(file, 20), 100u);
}

TEST(QvzWriter, HiddenPartsAndPartsWithoutTagAreNotWritten) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 33, 1, Record(5)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(8)), VEXO::RES_OK);
    ASSERT_EQ(
        buffer->AddPart(CImageBuffer::PART_EXIF, Record(16).data(), 16, 0, VEXO::CResourceValue::COPY_OWN),
        VEXO::RES_OK);
    buffer->SetVisible(static_cast<QVZ_TAG_MAIN_T>(33), false);
    const Bytes file = WriteImage(*buffer);
    EXPECT_EQ(Stored16(file, EntryField(0, 0)), 34u);
    EXPECT_EQ(Stored16(file, EntryField(1, 0)), 0u);
}

TEST(QvzWriter, TagBeyondSixteenBitsIsRefused) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 0x10021, 1, Record(5)), VEXO::RES_OK);
    VEXO::RESULT result = 0;
    WriteImage(*buffer, {}, &result);
    EXPECT_EQ(result, VEXO::ERR_BAD_PARAMETER);
}

TEST(QvzWriter, NullBlockPointer) {
    auto buffer = NewBuffer();
    CQVZfileFormat writer;
    unsigned size = 0;
    EXPECT_EQ(writer.WriteFile(*buffer, nullptr, size), VEXO::ERR_BAD_PARAMETER);
}

// ---- Round trips ----

struct RoundTripCase {
    const char* name;
    bool littleEndian;
    bool checksums;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

class QvzRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(QvzRoundTrip, PartsComeBackUnchanged) {
    const RoundTripCase& c = GetParam();
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(5, 3), 101), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 32, 1, Record(37), 109), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 14, 2, PixelBlock(3, 2, 3, 9)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 35, 1, Record(0)), VEXO::RES_OK);  // an empty record
    ASSERT_EQ(AddTagged(*buffer, 200, 4, Record(3)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer, {c.littleEndian, c.checksums});
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Stored16(file, 36, true), c.littleEndian ? 1u : 0u);
    EXPECT_EQ(Stored32(file, 60, c.littleEndian) != 0, c.checksums);
    EXPECT_EQ(Stored32(file, EntryField(0, 28), c.littleEndian) != 0, c.checksums);

    const std::vector<Part> expected = {{1, 1, 2, 101, PixelBlock(5, 3)},
                                        {1, 32, 1, 109, Record(37)},
                                        {1, 14, 2, 100, PixelBlock(3, 2, 3, 9)},
                                        {1, 35, 1, 100, Record(0)},
                                        {1, 200, 1, 100, Record(3)}};
    // Memory form.
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(TaggedPartsOf(*read), expected);
    // Stream form.
    auto streamed = NewBuffer();
    std::istringstream in(std::string(file.begin(), file.end()));
    CQVZfileFormat reader;
    ASSERT_EQ(reader.ReadFile(*streamed, in, 0), VEXO::RES_OK);
    EXPECT_EQ(TaggedPartsOf(*streamed), expected);
    EXPECT_EQ(reader.GetHeader().swapIndicator, c.littleEndian ? 1 : 0);
    // Written again, the same bytes.
    EXPECT_EQ(WriteImage(*streamed, {c.littleEndian, c.checksums}), file);
}

INSTANTIATE_TEST_SUITE_P(ByteOrdersAndChecksums, QvzRoundTrip,
                         ::testing::Values(RoundTripCase{"BigEndianWithCrc", false, true},
                                           RoundTripCase{"BigEndianNoCrc", false, false},
                                           RoundTripCase{"LittleEndianWithCrc", true, true},
                                           RoundTripCase{"LittleEndianNoCrc", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QvzReader, ThroughTheImageBufferFromMemoryAndFromAPath) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(6, 4)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    CImageBuffer read(CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(read.ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    EXPECT_EQ(read.GetFileMode(), CFileFormat::FILEFORMAT_QVZ);
    EXPECT_EQ(read.GetName().Compare("<memory>"), 0);
    ASSERT_EQ(TaggedPartsOf(read).size(), 1u);
    EXPECT_EQ(TaggedPartsOf(read)[0].bytes, PixelBlock(6, 4));

    const std::string path = TempPath("qvz_reader_path.qvz");
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_REPLACE), VEXO::RES_OK);
    CImageBuffer fromPath(CImageBuffer::READ_LOAD_PARTS);
    ASSERT_EQ(fromPath.ReadFile(path.c_str()), VEXO::RES_OK);
    EXPECT_EQ(TaggedPartsOf(fromPath), TaggedPartsOf(read));
    std::remove(path.c_str());
}

TEST(QvzReader, MemoryFormRefersIntoOneCopyOfTheFile) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(8, 8)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(9)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    VEXO::CResourceValue* image = nullptr;
    ASSERT_EQ(read->GetPartValue(CImageBuffer::PART_FILE_IMAGE, image), VEXO::RES_OK);
    const Bytes whole = PartBytes(*image);
    EXPECT_EQ(whole.size(), file.size());
    char* imageBytes = nullptr;
    unsigned imageSize = 0;
    unsigned revision = 0;
    image->GetTransparent(&imageBytes, imageSize, revision, VEXO::CResourceValue::COPY_REFERENCE);
    VEXO::CResourceValue* pixels = nullptr;
    ASSERT_EQ(read->GetPartValue(QVZ_TAG_IR_PIXELS, pixels), VEXO::RES_OK);
    char* pixelBytes = nullptr;
    unsigned pixelSize = 0;
    pixels->GetTransparent(&pixelBytes, pixelSize, revision, VEXO::CResourceValue::COPY_REFERENCE);
    EXPECT_EQ(pixelBytes, imageBytes + 512);
    EXPECT_EQ(pixels->CopyType(), VEXO::CResourceValue::COPY_REFERENCE);
}

TEST(QvzReader, OddSizedMemoryIsPaddedToFour) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(5)), VEXO::RES_OK);
    Bytes file = WriteImage(*buffer);
    file.resize(517);  // the writer's padding cut off
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(TaggedPartsOf(*read)[0].bytes, Record(5));
}

TEST(QvzReader, UnknownTagsAreSkippedAndTagZeroEndsTheIndex) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 33, 1, Record(5)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 300, 1, Record(4)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(8)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 35, 1, Record(8)), VEXO::RES_OK);
    Bytes file = WriteImage(*buffer, {false, false});
    Patch16(file, EntryField(2, 0), 0);  // ends the list before tag 35
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].tag, 33u);
    VEXO::CResourceValue* list = nullptr;
    ASSERT_EQ(read->GetPartValue(CImageBuffer::PART_QVZ_TAG_LIST, list), VEXO::RES_OK);
    const Bytes tags = PartBytes(*list);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0], 33);
}

TEST(QvzReader, TagListAlone) {
    auto source = NewBuffer();
    ASSERT_EQ(AddTagged(*source, 34, 1, Record(5)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*source, 1, 1, PixelBlock(2, 2)), VEXO::RES_OK);
    const Bytes file = WriteImage(*source);
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ, CImageBuffer::READ_TAG_LIST);
    CQVZfileFormat reader;
    ASSERT_EQ(reader.ReadFile(*buffer, file.data(), static_cast<unsigned>(file.size()), 0), VEXO::RES_OK);
    EXPECT_TRUE(TaggedPartsOf(*buffer).empty());
    VEXO::CResourceValue* list = nullptr;
    ASSERT_EQ(buffer->GetPartValue(CImageBuffer::PART_QVZ_TAG_LIST, list), VEXO::RES_OK);
    const Bytes tags = PartBytes(*list);
    EXPECT_EQ(tags, (Bytes{34, 0, 1, 0}));
    EXPECT_EQ(buffer->GetFileMode(), CFileFormat::FILEFORMAT_QVZ);  // refined only when parts are loaded
}

TEST(QvzReader, HeaderChecksumAndCreator) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(8)), VEXO::RES_OK);
    Bytes file = WriteImage(*buffer);
    Patch32(file, 60, Stored32(file, 60) ^ 1);
    VEXO::RESULT result = 0;
    ReadImage(file, result, false);
    EXPECT_EQ(result, VEXO::RES_OK);
    ReadImage(file, result, true);
    EXPECT_EQ(result, VEXO::ERR_BAD_CHECKSUM);
    file[4] = 'x';  // a creator text turns the header check off
    ReadImage(file, result, true);
    EXPECT_EQ(result, VEXO::RES_OK);
}

TEST(QvzReader, LittleEndianHeaderChecksumCoversItsSwapIndicator) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(8)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer, {true, true});
    tagVEXOFILEHEAD header{};
    std::memcpy(&header, file.data(), sizeof header);
    std::vector<tagVEXOFILEINDEX> index(14);
    std::memcpy(index.data(), file.data() + 64, 14 * 32);
    EXPECT_EQ(header.swapIndicator, 1);
    EXPECT_EQ(VEXO::ComputeHeaderCrc(header, index.data(), 14), header.headerCrc);
}

TEST(QvzReader, DataChecksum) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(8)), VEXO::RES_OK);
    Bytes file = WriteImage(*buffer);
    file[515] ^= 0x40;
    VEXO::RESULT result = 0;
    ReadImage(file, result, true);
    EXPECT_EQ(result, VEXO::ERR_BAD_CHECKSUM);
    auto read = ReadImage(file, result, false);
    EXPECT_EQ(result, VEXO::RES_OK);
}

TEST(QvzReader, StoredRevisionsAreAdjustedForTheirTags) {
    auto buffer = NewBuffer();
    ASSERT_EQ(AddTagged(*buffer, 32, 1, Record(8), 257), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 33, 1, Record(8), 257), VEXO::RES_OK);
    VEXO::RESULT result = 0;
    auto read = ReadImage(WriteImage(*buffer), result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    EXPECT_EQ(parts[0].version, 101u);
    EXPECT_EQ(parts[1].version, 257u);
}

// ---- Pixel codecs through the seam ----

TEST(QvzCodecs, WithoutCodecsCompressedModesFailAndCompressedBlocksAreDropped) {
    CodecScope withoutCodecs(VEXO::GetUnsupportedPixelCodecs());
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_JLS);
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(4, 3)), VEXO::RES_OK);
    VEXO::RESULT result = 0;
    WriteImage(*buffer, {}, &result);
    EXPECT_EQ(result, VEXO::ERR_UNSUPPORTED);

    // A block that arrives compressed is stored as is, and a reader without codecs drops it.
    auto precompressed = NewBuffer();
    ASSERT_EQ(AddTagged(*precompressed, 1, 3, PixelBlock(4, 3)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*precompressed, 34, 1, Record(8)), VEXO::RES_OK);
    const Bytes file = WriteImage(*precompressed);
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), 3u);
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].tag, 34u);
}

TEST(QvzCodecs, JpegLsModeCompressesWithTheNearLosslessSettingAndReadsBack) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_JLS);
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(4, 3)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 32, 1, Record(20)), VEXO::RES_OK);
    const int nearLossless = 3;
    ASSERT_EQ(buffer->AddPart(CImageBuffer::PART_NEAR_LOSSLESS, reinterpret_cast<const char*>(&nearLossless),
                              sizeof nearLossless, 0, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(codecs.compressions, 1);
    EXPECT_EQ(codecs.lastSubTag, QVZ_SUBTAG_JPEG_LS);
    EXPECT_EQ(codecs.lastNearLossless, 3);
    EXPECT_EQ(Stored32(file, 20), 101u);  // JPEG-LS IR pixels mark a sized image
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), 4u);
    EXPECT_EQ(Stored32(file, EntryField(0, 16)), PixelBlock(4, 3).size() + 4);
    EXPECT_EQ(Stored16(file, EntryField(2, 0)), 0u);  // the near-lossless part is not written

    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (Part{1, 1, 2, 100, PixelBlock(4, 3)}));
    EXPECT_EQ(read->GetFileMode(), CFileFormat::FILEFORMAT_QVZ_JLS);  // refined by the sub tag found
}

TEST(QvzCodecs, KeepCompressedLeavesTheStream) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_PNG);
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(4, 3)), VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    auto read = NewBuffer();
    CImageBuffer::PIXEL_PROPERTIES_T keep;
    keep.flags[2] = 1;
    read->SetDesiredPixelProperties(QVZ_TAG_IR_PIXELS, keep);
    CQVZfileFormat reader;
    ASSERT_EQ(reader.ReadFile(*read, file.data(), static_cast<unsigned>(file.size()), 0), VEXO::RES_OK);
    EXPECT_EQ(codecs.decompressions, 0);
    const auto parts = TaggedPartsOf(*read);
    EXPECT_EQ(parts[0].subTag, QVZ_SUBTAG_PNG);
    EXPECT_EQ(parts[0].bytes.size(), PixelBlock(4, 3).size() + 4);
    EXPECT_EQ(read->GetFileMode(), CFileFormat::FILEFORMAT_QVZ_PNG);
}

TEST(QvzCodecs, FailedCodecs) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_PNG);
    ASSERT_EQ(AddTagged(*buffer, 1, 1, PixelBlock(4, 3)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, 34, 1, Record(6)), VEXO::RES_OK);
    codecs.failCompress = true;
    VEXO::RESULT result = 0;
    WriteImage(*buffer, {}, &result);
    EXPECT_EQ(result, 0x77u);  // the codec's own code
    codecs.failCompress = false;
    const Bytes file = WriteImage(*buffer);
    codecs.failDecompress = true;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 1u);  // the undecodable block is dropped
    EXPECT_EQ(parts[0].tag, 34u);
}

TEST(QvzCodecs, JpegSourceHintPassesItsSubTag) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    auto buffer = NewBuffer();
    const Bytes visual = PixelBlock(4, 2, 3);
    ASSERT_EQ(buffer->AddPart(QVZ_TAG_VISUAL_PIXELS, 5, visual.data(), static_cast<unsigned>(visual.size()),
                              100, VEXO::CResourceValue::COPY_OWN, nullptr, CImageBuffer::HINT_JPEG_SOURCE),
              VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    EXPECT_TRUE(codecs.lastJpegSource);
    EXPECT_EQ(codecs.lastSubTag, QVZ_SUBTAG_JPEG);
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), 5u);
}

TEST(QvzCodecs, JpegSourceHintWithoutACodecSubTagIsStoredAsTheCodecUsed) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    auto buffer = NewBuffer();
    const Bytes block = PixelBlock(4, 3);
    ASSERT_EQ(buffer->AddPart(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_AS_ADDED, block.data(),
                              static_cast<unsigned>(block.size()), 100, VEXO::CResourceValue::COPY_OWN,
                              nullptr, CImageBuffer::HINT_JPEG_SOURCE),
              VEXO::RES_OK);
    const Bytes file = WriteImage(*buffer);
    EXPECT_EQ(codecs.lastSubTag, QVZ_SUBTAG_PNG);
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), QVZ_SUBTAG_PNG);
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].bytes, block);
}

TEST(QvzCodecs, AlreadyCodedBlocksAreNeverCodedAgain) {
    FakeCodecs codecs;
    CodecScope scope(codecs);
    // A coded block as a reader that keeps blocks compressed hands it on, under a plain and the opaque tag.
    const Bytes plain = PixelBlock(4, 3);
    Bytes coded(plain.begin(), plain.begin() + 32);
    coded.insert(coded.end(), FakeCodecs::kMarker, FakeCodecs::kMarker + 4);
    coded.insert(coded.end(), plain.begin() + 32, plain.end());
    for (int tag : {QVZ_TAG_IR_PIXELS, QVZ_TAG_OPAQUE_PIXELS}) {
        SCOPED_TRACE(tag);
        auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_PNG);
        ASSERT_EQ(AddTagged(*buffer, tag, QVZ_SUBTAG_PNG, coded), VEXO::RES_OK);
        codecs.compressions = 0;
        VEXO::RESULT result = 0;
        const Bytes file = WriteImage(*buffer, {}, &result);
        ASSERT_EQ(result, VEXO::RES_OK);
        EXPECT_EQ(codecs.compressions, 0);
        EXPECT_EQ(Stored16(file, EntryField(0, 2)), QVZ_SUBTAG_PNG);
        EXPECT_EQ(Bytes(file.begin() + 512, file.begin() + 512 + static_cast<long>(coded.size())), coded);
    }
}

// ---- File-mode refinement ----

struct ModeCase {
    const char* name;
    CFileFormat::FILEFORMAT_T start;
    std::vector<std::pair<int, std::uint16_t>> blocks;  // main tag, sub tag as stored
    CFileFormat::FILEFORMAT_T refined;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class QvzModeRefinement : public ::testing::TestWithParam<ModeCase> {};

TEST_P(QvzModeRefinement, FromWhatWasRead) {
    const ModeCase& c = GetParam();
    auto source = NewBuffer();
    for (const auto& [tag, subTag] : c.blocks) {
        const Bytes bytes = VEXO::IsPixelTypeTag(tag) ? PixelBlock(2, 2) : Record(4);
        ASSERT_EQ(AddTagged(*source, tag, subTag, bytes), VEXO::RES_OK);
    }
    const Bytes file = WriteImage(*source);
    auto read = NewBuffer(c.start);
    CImageBuffer::PIXEL_PROPERTIES_T keep;
    keep.flags[2] = 1;
    for (int tag : {1, 2, 14, 16}) {
        read->SetDesiredPixelProperties(static_cast<QVZ_TAG_MAIN_T>(tag), keep);
    }
    CQVZfileFormat reader;
    ASSERT_EQ(reader.ReadFile(*read, file.data(), static_cast<unsigned>(file.size()), 0), VEXO::RES_OK);
    EXPECT_EQ(read->GetFileMode(), c.refined);
}

using F = CFileFormat;
INSTANTIATE_TEST_SUITE_P(
    Modes, QvzModeRefinement,
    ::testing::Values(
        ModeCase{"Plain", F::FILEFORMAT_QVZ, {{1, 2}, {32, 1}}, F::FILEFORMAT_QVZ},
        ModeCase{"Png", F::FILEFORMAT_QVZ, {{1, 3}}, F::FILEFORMAT_QVZ_PNG},
        ModeCase{"JpegLs", F::FILEFORMAT_QVZ, {{2, 4}}, F::FILEFORMAT_QVZ_JLS},
        ModeCase{"Diff", F::FILEFORMAT_QVZ, {{1, 2}, {16, 2}}, F::FILEFORMAT_QVZ_DIFF},
        ModeCase{"DiffPng", F::FILEFORMAT_QVZ, {{1, 3}, {16, 3}}, F::FILEFORMAT_QVZ_DIFF_PNG},
        ModeCase{"Visual", F::FILEFORMAT_QVZ, {{14, 2}}, F::FILEFORMAT_QVZ_VISUAL},
        ModeCase{"VisualPng", F::FILEFORMAT_QVZ, {{14, 3}}, F::FILEFORMAT_QVZ_VISUAL_PNG},
        ModeCase{"VisualJpegStays", F::FILEFORMAT_QVZ, {{14, 5}}, F::FILEFORMAT_QVZ},
        ModeCase{"NoPixels", F::FILEFORMAT_QVZ, {{37, 1}}, F::FILEFORMAT_QVZ_NO_PIXELS},
        ModeCase{"Quant", F::FILEFORMAT_QVZ, {{53, 1}}, F::FILEFORMAT_QVZ_QUANT},
        ModeCase{"JpegCarrierPng", F::FILEFORMAT_JPEG, {{1, 3}}, F::FILEFORMAT_JPEG_PNG},
        ModeCase{"JpegCarrierNotAllowed", F::FILEFORMAT_JPEG, {{1, 3}, {14, 2}}, F::FILEFORMAT_JPEG},
        ModeCase{"OtherModesStay", F::FILEFORMAT_QVZ_VISUAL, {{1, 3}}, F::FILEFORMAT_QVZ_VISUAL}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Super-resolution frames ----

TEST(QvzSuperResolution, FramesCombineIntoOneLargerIrBlock) {
    auto source = NewBuffer();
    ASSERT_EQ(AddTagged(*source, 1, 1, PixelBlock(4, 3)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*source, 21, 1, PixelBlock(4, 3, 2, 5)), VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*source, 34, 1, Record(6)), VEXO::RES_OK);
    const Bytes file = WriteImage(*source);

    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].tag, 1u);
    EXPECT_EQ(parts[0].subTag, 1u);
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, parts[0].bytes.data(), sizeof info);
    EXPECT_EQ(info.imageWidth, 8);
    EXPECT_EQ(info.imageHeight, 6);
    EXPECT_EQ(parts[0].bytes.size(), 8u * 6 * 2 + 32);
    EXPECT_EQ(parts[1].tag, 34u);
    VEXO::CResourceValue* list = nullptr;
    ASSERT_EQ(read->GetPartValue(CImageBuffer::PART_QVZ_TAG_LIST, list), VEXO::RES_OK);
    EXPECT_EQ(PartBytes(*list), (Bytes{1, 0, 34, 0}));

    // Flag 3 of main tag 21 keeps the frames apart.
    auto apart = NewBuffer();
    CImageBuffer::PIXEL_PROPERTIES_T noCombine;
    noCombine.flags[3] = 1;
    apart->SetDesiredPixelProperties(QVZ_TAG_SUPERRES_FRAME, noCombine);
    CQVZfileFormat reader;
    ASSERT_EQ(reader.ReadFile(*apart, file.data(), static_cast<unsigned>(file.size()), 0), VEXO::RES_OK);
    EXPECT_EQ(TaggedPartsOf(*apart).size(), 3u);
}

}  // namespace
