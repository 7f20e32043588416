// The codecs behind the container's seam: blocks written PNG- or JPEG-LS-compressed by the container writer
// read back to the exact pixels, in both byte orders and through the image buffer's memory forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <imagefile/exif_data.h>
#include <imagefile/jpeg_fileformat.h>
#include <imagefile/pixel_codec.h>
#include <imagefile/pixel_codecs.h>

#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;

std::unique_ptr<CImageBuffer> ReadImage(const Bytes& file, VEXO::RESULT& result) {
    auto buffer = NewBuffer();
    VEXO::CQVZfileFormat reader;
    result = reader.ReadFile(*buffer, file.data(), static_cast<unsigned>(file.size()), 0);
    return buffer;
}

class BuiltinCodecs : public ::testing::Test {
protected:
    CodecScope mScope{VEXO::GetBuiltinPixelCodecs()};
};

TEST_F(BuiltinCodecs, CompressedModesRoundTripEveryPixelBlock) {
    struct Case {
        CFileFormat::FILEFORMAT_T mode;
        std::uint16_t subTag;
        bool littleEndian;
    };
    const Case cases[] = {
        {CFileFormat::FILEFORMAT_QVZ_PNG, QVZ_SUBTAG_PNG, false},
        {CFileFormat::FILEFORMAT_QVZ_PNG, QVZ_SUBTAG_PNG, true},
        {CFileFormat::FILEFORMAT_QVZ_JLS, QVZ_SUBTAG_JPEG_LS, false},
        {CFileFormat::FILEFORMAT_QVZ_JLS, QVZ_SUBTAG_JPEG_LS, true},
    };
    // IR signal, a visual picture and a byte map.
    const std::vector<std::pair<int, Bytes>> blocks = {
        {QVZ_TAG_IR_PIXELS, PixelBlock(64, 48, 2, 3)},
        {QVZ_TAG_VISUAL_PIXELS, PixelBlock(20, 10, 3, 4)},
        {QVZ_TAG_MAP_2, PixelBlock(9, 7, 1, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.littleEndian ? " little" : " big"));
        auto buffer = NewBuffer(c.mode);
        for (const auto& [tag, block] : blocks) {
            ASSERT_EQ(AddTagged(*buffer, tag, QVZ_SUBTAG_AS_ADDED, block), VEXO::RES_OK);
        }
        ASSERT_EQ(AddTagged(*buffer, QVZ_TAG_PALETTE, 1, Record(12)), VEXO::RES_OK);
        VEXO::RESULT result = 0;
        const Bytes file = WriteImage(*buffer, {c.littleEndian, true}, &result);
        ASSERT_EQ(result, VEXO::RES_OK);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(Stored16(file, EntryField(i, 2), c.littleEndian), c.subTag) << i;
        }
        auto read = ReadImage(file, result);
        ASSERT_EQ(result, VEXO::RES_OK);
        const auto parts = TaggedPartsOf(*read);
        ASSERT_EQ(parts.size(), blocks.size() + 1);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(parts[i].tag, static_cast<std::uint32_t>(blocks[i].first));
            EXPECT_EQ(parts[i].subTag, QVZ_SUBTAG_UNCOMPRESSED);
            EXPECT_EQ(parts[i].bytes, blocks[i].second) << "tag " << blocks[i].first;
        }
    }
}

TEST_F(BuiltinCodecs, ThermalFrameThroughTheImageBufferMemoryForms) {
    const Bytes frame = PixelBlock(640, 480, 2, 9);
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_JLS);
    ASSERT_EQ(AddTagged(*buffer, QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_AS_ADDED, frame), VEXO::RES_OK);
    char* block = nullptr;
    unsigned size = 0;
    ASSERT_EQ(buffer->WriteBuffer(&block, size), VEXO::RES_OK);
    const std::unique_ptr<char[]> owned(block);
    EXPECT_LT(size, frame.size());

    auto read = NewBuffer();
    ASSERT_EQ(read->ReadBuffer(block, size), VEXO::RES_OK);
    VEXO::CResourceValue* value = nullptr;
    std::uint16_t subTag = 0;
    ASSERT_EQ(read->GetPartValue(QVZ_TAG_IR_PIXELS, value, &subTag), VEXO::RES_OK);
    EXPECT_EQ(subTag, QVZ_SUBTAG_UNCOMPRESSED);
    EXPECT_EQ(PartBytes(*value), frame);
}

TEST_F(BuiltinCodecs, BlocksJpegLsCannotCodeStopTheWrite) {
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_JLS);
    ASSERT_EQ(AddTagged(*buffer, QVZ_TAG_MAP_15, QVZ_SUBTAG_AS_ADDED, PixelBlock(4, 4, 4)), VEXO::RES_OK);
    VEXO::RESULT result = 0;
    WriteImage(*buffer, {}, &result);
    EXPECT_EQ(result, VEXO::ERR_UNSUPPORTED_TYPE);
}

TEST_F(BuiltinCodecs, CorruptStreamsAreDroppedByTheReader) {
    auto buffer = NewBuffer(CFileFormat::FILEFORMAT_QVZ_PNG);
    ASSERT_EQ(AddTagged(*buffer, QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_AS_ADDED, PixelBlock(30, 20, 2)),
              VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*buffer, QVZ_TAG_PALETTE, 1, Record(12)), VEXO::RES_OK);
    Bytes file = WriteImage(*buffer, {false, false});
    ASSERT_FALSE(file.empty());
    const std::uint32_t offset = Stored32(file, EntryField(0, 12));
    Patch32(file, offset + 32 + 16, 0x7FFFFFFF);  // the PNG's width no longer matches the record
    VEXO::RESULT result = 0;
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].tag, static_cast<std::uint32_t>(QVZ_TAG_PALETTE));
}

TEST(PixelCodecSeam, TheBuiltinCodecsServeUnlessAnotherSetIsInstalled) {
    EXPECT_EQ(&VEXO::GetPixelCodecs(), &VEXO::GetBuiltinPixelCodecs());
    VEXO::SetPixelCodecs(&VEXO::GetUnsupportedPixelCodecs());
    EXPECT_EQ(&VEXO::GetPixelCodecs(), &VEXO::GetUnsupportedPixelCodecs());
    VEXO::InstallPixelCodecs();
    EXPECT_EQ(&VEXO::GetPixelCodecs(), &VEXO::GetBuiltinPixelCodecs());
    VEXO::SetPixelCodecs(&VEXO::GetUnsupportedPixelCodecs());
    VEXO::SetPixelCodecs(nullptr);
    EXPECT_EQ(&VEXO::GetPixelCodecs(), &VEXO::GetBuiltinPixelCodecs());
}

// A smooth visual picture, so JPEG's losses stay small.
Bytes SmoothVisual(std::uint16_t width, std::uint16_t height) {
    Bytes block = PixelBlock(width, height, 3);
    for (std::size_t i = 32; i < block.size(); i += 3) {
        const std::size_t pixel = (i - 32) / 3;
        block[i] = static_cast<char>(40 + (pixel % width) * 2);
        block[i + 1] = static_cast<char>(100 + (pixel / width));
        block[i + 2] = static_cast<char>(150);
    }
    return block;
}

// Largest difference between two blocks' pixels.
int LargestDifference(const Bytes& first, const Bytes& second) {
    int largest = 0;
    for (std::size_t i = 32; i < first.size() && i < second.size(); ++i) {
        largest = std::max(
            largest, std::abs(static_cast<unsigned char>(first[i]) - static_cast<unsigned char>(second[i])));
    }
    return largest;
}

Bytes PartBytesOf(const CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type) {
    VEXO::CResourceValue* value = nullptr;
    return buffer.GetPartValue(type, value) == VEXO::RES_OK ? PartBytes(*value) : Bytes();
}

struct Coded {
    VEXO::RESULT result = 0;
    Bytes bytes;
};

Coded JpegCompress(const Bytes& block, const CImageBuffer& buffer) {
    GEOMETRIC_INFO_T info{};
    VEXO::ReadGeometricInfo(block.data(), block.size(), info);
    VEXO::CJPEGcompress codec;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(block.size());
    Coded coded;
    coded.result =
        codec.CompressPixels(&output, &length, reinterpret_cast<const unsigned char*>(block.data()),
                             info.imageWidth, info.imageHeight, buffer, false);
    if (output != nullptr) {
        coded.bytes.assign(output, output + length);
        delete[] output;
    }
    return coded;
}

Coded JpegDecompress(const Bytes& compressed, CImageBuffer& buffer) {
    VEXO::CJPEGcompress codec;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(compressed.size());
    Coded coded;
    coded.result = codec.DecompressPixels(&output, &length,
                                          reinterpret_cast<const unsigned char*>(compressed.data()), buffer);
    if (output != nullptr) {
        coded.bytes.assign(output, output + length);
        delete[] output;
    }
    return coded;
}

TEST(JpegCodec, VisualBlocksBecomeAJpegBehindTheRecordAndDecodeClose) {
    const Bytes block = SmoothVisual(64, 48);
    CImageBuffer writing;
    const Coded compressed = JpegCompress(block, writing);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    ASSERT_GT(compressed.bytes.size(), 34u);
    EXPECT_EQ(std::memcmp(compressed.bytes.data(), block.data(), 32), 0);
    EXPECT_EQ(static_cast<unsigned char>(compressed.bytes[32]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(compressed.bytes[33]), 0xD8);
    EXPECT_LT(compressed.bytes.size(), block.size());

    CImageBuffer reading;
    const Coded expanded = JpegDecompress(compressed.bytes, reading);
    ASSERT_EQ(expanded.result, VEXO::RES_OK);
    ASSERT_EQ(expanded.bytes.size(), block.size());
    EXPECT_LE(LargestDifference(expanded.bytes, block), 12);
}

TEST(JpegCodec, DecodesToTheDesiredVisualSize) {
    CImageBuffer writing;
    const Coded compressed = JpegCompress(SmoothVisual(64, 48), writing);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    CImageBuffer reading;
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    wanted.rect.Set(0, 0, 31, 23);
    reading.SetDesiredPixelProperties(QVZ_TAG_VISUAL_PIXELS, wanted);
    const Coded expanded = JpegDecompress(compressed.bytes, reading);
    ASSERT_EQ(expanded.result, VEXO::RES_OK);
    GEOMETRIC_INFO_T info{};
    ASSERT_EQ(VEXO::ReadGeometricInfo(expanded.bytes.data(), expanded.bytes.size(), info), VEXO::RES_OK);
    EXPECT_EQ(info.imageWidth, 32);
    EXPECT_EQ(info.imageHeight, 24);
    VEXO::CResourceValue* rescale = nullptr;
    EXPECT_EQ(reading.GetPartValue(CImageBuffer::PART_RESCALE, rescale), VEXO::RES_OK);
}

TEST(JpegCodec, TheExifRecordTravelsWithThePicture) {
    _exif_data_t exif{};
    std::memcpy(exif.model, "Codec model", 12);
    CImageBuffer writing;
    ASSERT_EQ(writing.AddPart(CImageBuffer::PART_EXIF_TO_WRITE, reinterpret_cast<const char*>(&exif),
                              sizeof exif, 0, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    const Coded compressed = JpegCompress(SmoothVisual(32, 16), writing);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    CImageBuffer reading;
    ASSERT_EQ(JpegDecompress(compressed.bytes, reading).result, VEXO::RES_OK);
    const Bytes record = PartBytesOf(reading, CImageBuffer::PART_EXIF_TO_WRITE);
    ASSERT_EQ(record.size(), sizeof exif);
    EXPECT_STREQ(reinterpret_cast<const _exif_data_t*>(record.data())->model, "Codec model");
}

TEST(JpegCodec, RefusesBlocksThatAreNotThreeBytesAPixel) {
    CImageBuffer buffer;
    const Coded compressed = JpegCompress(PixelBlock(4, 4, 2), buffer);
    EXPECT_EQ(compressed.result, VEXO::ERR_BAD_DATA);
    EXPECT_TRUE(compressed.bytes.empty());
}

TEST(JpegCodec, BrokenStreamsFailCleanly) {
    CImageBuffer writing;
    const Coded compressed = JpegCompress(SmoothVisual(32, 16), writing);
    ASSERT_EQ(compressed.result, VEXO::RES_OK);
    CImageBuffer reading;
    EXPECT_NE(JpegDecompress(Bytes(compressed.bytes.begin(), compressed.bytes.begin() + 32), reading).result,
              VEXO::RES_OK);
    Bytes garbage(compressed.bytes.begin(), compressed.bytes.begin() + 32);
    garbage.insert(garbage.end(), 200, 'x');
    EXPECT_NE(JpegDecompress(garbage, reading).result, VEXO::RES_OK);
}

TEST_F(BuiltinCodecs, JpegCodedVisualPicturesInTheContainer) {
    auto buffer = NewBuffer();
    buffer->AllowFormat(CFileFormat::FILEFORMAT_JPEG_VISUAL_PREVIEW, true);
    ASSERT_EQ(buffer->SetFileMode(CFileFormat::FILEFORMAT_JPEG_VISUAL_PREVIEW), VEXO::RES_OK);
    const Bytes visual = SmoothVisual(48, 32);
    ASSERT_EQ(AddTagged(*buffer, QVZ_TAG_VISUAL_PIXELS, QVZ_SUBTAG_AS_ADDED, visual), VEXO::RES_OK);
    VEXO::RESULT result = 0;
    const Bytes file = WriteImage(*buffer, {}, &result);
    ASSERT_EQ(result, VEXO::RES_OK);
    EXPECT_EQ(Stored16(file, EntryField(0, 2)), QVZ_SUBTAG_JPEG);
    auto read = ReadImage(file, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    const auto parts = TaggedPartsOf(*read);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].subTag, QVZ_SUBTAG_UNCOMPRESSED);
    ASSERT_EQ(parts[0].bytes.size(), visual.size());
    EXPECT_LE(LargestDifference(parts[0].bytes, visual), 12);
}

TEST_F(BuiltinCodecs, JpegCodedBlocksAreReadWithoutTheContainersTheirJpegsCarry) {
    CImageBuffer writing;
    const Coded inner = JpegCompress(SmoothVisual(16, 8), writing);
    ASSERT_EQ(inner.result, VEXO::RES_OK);

    // A coded block whose JPEG carries a container of its own (holding a coded block again): the block is the
    // JPEG's picture. Reading such containers would nest the codec as deep as the stream allows.
    auto carrier = NewBuffer(CFileFormat::FILEFORMAT_JPEG);
    const Bytes picture = SmoothVisual(24, 16);
    ASSERT_EQ(carrier->AddPart(CImageBuffer::PART_VISUAL_PIXELS, picture.data(),
                               static_cast<unsigned>(picture.size()), 80, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(AddTagged(*carrier, QVZ_TAG_VISUAL_PIXELS, QVZ_SUBTAG_JPEG, inner.bytes), VEXO::RES_OK);
    VEXO::CJPEGfileFormat jpegWriter;
    char* jpeg = nullptr;
    unsigned size = 0;
    ASSERT_EQ(jpegWriter.WriteFile(*carrier, &jpeg, size), VEXO::RES_OK);
    Bytes block(picture.begin(), picture.begin() + 32);
    block.insert(block.end(), jpeg, jpeg + size);
    delete[] jpeg;
    CImageBuffer reading;
    const Coded expanded = JpegDecompress(block, reading);
    ASSERT_EQ(expanded.result, VEXO::RES_OK);
    ASSERT_EQ(expanded.bytes.size(), picture.size());
    EXPECT_LE(LargestDifference(expanded.bytes, picture), 12);
}

}  // namespace
