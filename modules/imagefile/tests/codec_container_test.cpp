// The codecs behind the container's seam: blocks written PNG- or JPEG-LS-compressed by the container writer
// read back to the exact pixels, in both byte orders and through the image buffer's memory forms.

#include <gtest/gtest.h>

#include <cstring>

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

TEST(PixelCodecSeam, InstallingPutsTheBuiltinCodecsBehindTheSeam) {
    VEXO::InstallPixelCodecs();
    EXPECT_EQ(&VEXO::GetPixelCodecs(), &VEXO::GetBuiltinPixelCodecs());
    VEXO::SetPixelCodecs(nullptr);
    EXPECT_NE(&VEXO::GetPixelCodecs(), &VEXO::GetBuiltinPixelCodecs());
}

TEST(JpegCodec, RefusesBlocksThatAreNotThreeBytesAPixel) {
    const Bytes block = PixelBlock(4, 4, 2);
    VEXO::CJPEGcompress codec;
    CImageBuffer buffer;
    unsigned char* output = nullptr;
    auto length = static_cast<unsigned>(block.size());
    EXPECT_EQ(codec.CompressPixels(&output, &length, reinterpret_cast<const unsigned char*>(block.data()), 4,
                                   4, buffer, false),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(output, nullptr);
}

}  // namespace
