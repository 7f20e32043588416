#include <qvz/qvz_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include <imagefile/pixel_codec.h>
#include <imagefile/pixel_codecs.h>
#include <qvz/mono16_frame.h>

#include "camera_frame_support.h"
#include "container_reading.h"

namespace morva::qvz::test {
namespace {

// The codecs behind the container reader and writer for the tests that compress.
class WithCodecs : public testing::Test {
protected:
    void SetUp() override { VEXO::InstallPixelCodecs(); }
    void TearDown() override { VEXO::SetPixelCodecs(nullptr); }
};

std::vector<std::uint8_t> pixelBlock(int width, int height, int pixelSize, unsigned seed = 1) {
    GEOMETRIC_INFO_T geometry =
        VEXO::MakeGeometricInfo(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                static_cast<std::uint16_t>(pixelSize));
    std::vector<std::uint8_t> block = asVector(&geometry, sizeof geometry);
    // A gentle ramp, as coders expect of images.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * pixelSize; ++x) {
            block.push_back(
                static_cast<std::uint8_t>(x % pixelSize == 1 ? 0x12 : (x / pixelSize + y + seed) & 0xFF));
        }
    }
    return block;
}

std::vector<std::uint8_t> record(std::size_t size, std::uint8_t fill) {
    std::vector<std::uint8_t> bytes(size, fill);
    bytes[0] = 1;  // host byte order for records that test their first byte
    return bytes;
}

tagVEXOFILEINDEX indexEntry(std::uint16_t mainTag, std::uint16_t subTag, std::uint32_t version = 100) {
    tagVEXOFILEINDEX entry{};
    entry.mainTag = mainTag;
    entry.subTag = subTag;
    entry.version = version;
    return entry;
}

// A container written by the container writer: IR pixels, a radiometric record and a palette-sized record.
std::vector<std::uint8_t> writtenContainer(bool littleEndian) {
    VEXO::CImageBuffer buffer;
    const std::vector<std::uint8_t> ir = pixelBlock(6, 4, 2);
    const std::vector<std::uint8_t> basic = record(2476, 0x21);
    const std::vector<std::uint8_t> palette = record(13, 0x22);  // an odd size, padded by the writer
    EXPECT_EQ(buffer.AddPart(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_AS_ADDED, reinterpret_cast<const char*>(ir.data()),
                             static_cast<unsigned>(ir.size()), 101, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    EXPECT_EQ(buffer.AddPart(QVZ_TAG_PALETTE, 1, reinterpret_cast<const char*>(palette.data()),
                             static_cast<unsigned>(palette.size()), 102, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    EXPECT_EQ(buffer.AddPart(QVZ_TAG_BASIC_IMAGE_DATA, 1, reinterpret_cast<const char*>(basic.data()),
                             static_cast<unsigned>(basic.size()), 116, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    VEXO::RESULT result = VEXO::RES_OK;
    std::vector<std::uint8_t> file = writeContainer(buffer, littleEndian, result);
    EXPECT_EQ(result, VEXO::RES_OK);
    return file;
}

std::vector<TaggedBlock> readBack(const std::vector<std::uint8_t>& container) {
    VEXO::RESULT result = VEXO::RES_OK;
    std::vector<TaggedBlock> blocks = readContainer(container, result);
    EXPECT_EQ(result, VEXO::RES_OK);
    return blocks;
}

TEST(QvzImage, SavesAWrittenContainerUnpaddedWithoutChecksums) {
    for (const bool littleEndian : {false, true}) {
        SCOPED_TRACE(littleEndian ? "little-endian source" : "big-endian source");
        const std::vector<std::uint8_t> file = writtenContainer(littleEndian);
        QvzImage image;
        ASSERT_FALSE(image.load(file));
        ASSERT_EQ(image.getTags().size(), 3u);

        std::ostringstream out;
        ASSERT_FALSE(image.save(out));
        const std::string text = out.str();
        const std::vector<std::uint8_t> saved(text.begin(), text.end());
        ASSERT_EQ(saved.size(), 64 + 31 * 32 + (32 + 6 * 4 * 2) + 13 + 2476);
        EXPECT_EQ(std::memcmp(saved.data(), "QVZ\0", 4), 0);
        const tagVEXOFILEHEAD header = headerAt(saved, 0, true);
        EXPECT_EQ(header.version, 101u);
        EXPECT_EQ(header.indexOffset, 64u);
        EXPECT_EQ(header.indexEntries, 31u);
        EXPECT_EQ(header.nextIndexId, 32u);
        EXPECT_EQ(header.imageSize, saved.size());
        EXPECT_EQ(header.imageCount, 0u);
        EXPECT_EQ(header.headerCrc, 0u);
        EXPECT_EQ(header.swapIndicator, 0u);

        std::uint32_t expectedOffset = 64 + 31 * 32;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const tagVEXOFILEINDEX entry = entryAt(saved, 64 + 32 * i, true);
            EXPECT_EQ(entry.indexId, i + 1);
            EXPECT_EQ(entry.dataCrc, 0u);
            EXPECT_EQ(entry.dataOffset, expectedOffset);
            expectedOffset += entry.dataSize;
        }
        EXPECT_EQ(entryAt(saved, 64 + 32, true).dataSize, 13u);
        for (std::uint32_t i = 3; i < 31; ++i) {
            EXPECT_EQ(entryAt(saved, 64 + 32 * i, true).mainTag, 0u);
        }
        EXPECT_EQ(readBack(saved), readBack(file));
    }
}

TEST(QvzImage, IndexHasAtLeastThirtyOneEntries) {
    for (const std::size_t blocks : {std::size_t{3}, std::size_t{40}}) {
        QvzImage image;
        for (std::size_t i = 0; i < blocks; ++i) {
            image.getDataManager().add(indexEntry(static_cast<std::uint16_t>(100 + i), 1), record(8, 0x40));
        }
        std::vector<std::uint8_t> out;
        ASSERT_FALSE(image.getData(out, 0));
        const std::size_t entries = std::max<std::size_t>(blocks, 31);
        EXPECT_EQ(headerAt(out, 0, true).indexEntries, entries);
        EXPECT_EQ(out.size(), 64 + 32 * entries + 8 * blocks);
        const std::vector<std::uint8_t> unused(out.begin() + 64 + 32 * blocks,
                                               out.begin() + 64 + 32 * entries);
        EXPECT_EQ(unused, std::vector<std::uint8_t>(32 * (entries - blocks), 0));
    }
}

TEST(QvzImage, MinimumSizeMovesTheIndexOut) {
    QvzImage image;
    image.getDataManager().add(indexEntry(QVZ_TAG_PALETTE, 1), record(20, 0x41));
    image.reserveSpace(1000);  // ignored when a minimum size is given
    std::vector<std::uint8_t> out(5000, 0xEE);
    const std::size_t needed = 64 + 31 * 32 + 20;
    ASSERT_FALSE(image.getData(out, needed + 300));
    ASSERT_EQ(out.size(), needed + 300);
    const tagVEXOFILEHEAD header = headerAt(out, 0, true);
    EXPECT_EQ(header.indexOffset, 64u + 300u);
    EXPECT_EQ(header.imageSize, needed + 300);
    EXPECT_EQ(entryAt(out, 364, true).dataOffset, 364u + 31 * 32);
    EXPECT_EQ(std::count(out.begin() + 64, out.begin() + 364, 0), 300);  // the gap holds nothing old

    ASSERT_FALSE(image.getData(out, 10));  // smaller than needed: no effect
    EXPECT_EQ(out.size(), needed);
}

TEST(QvzImage, ReservedSpaceKeepsTheIndexBehindIt) {
    QvzImage image;
    ASSERT_FALSE(image.load(writtenContainer(false)));
    image.reserveSpace(25000);
    std::ostringstream out;
    ASSERT_FALSE(image.save(out));
    const std::string text = out.str();
    const std::vector<std::uint8_t> saved(text.begin(), text.end());
    EXPECT_EQ(headerAt(saved, 0, true).indexOffset, 25064u);
    EXPECT_EQ(entryAt(saved, 25064, true).dataOffset, 25064u + 31 * 32);
    EXPECT_EQ(readBack(saved).size(), 3u);
}

// The image serialises into the same vector every time: the space reserved in front of the index must not
// carry bytes of an earlier image into the file.
TEST(QvzImage, ReservedSpaceHoldsNothingOfAnEarlierSave) {
    QvzImage image;
    image.getDataManager().add(indexEntry(QVZ_TAG_PALETTE, 1), record(3000, 0x5A));
    std::ostringstream first;
    ASSERT_FALSE(image.save(first));

    image.clear();
    image.getDataManager().add(indexEntry(QVZ_TAG_PALETTE, 1), record(20, 0x41));
    image.reserveSpace(2000);
    std::ostringstream second;
    ASSERT_FALSE(image.save(second));
    const std::string text = second.str();
    ASSERT_EQ(text.size(), 64 + 2000 + 31 * 32 + 20);
    EXPECT_EQ(std::count(text.begin() + 64, text.begin() + 2064, '\0'), 2000);
}

TEST(QvzImage, LoadTakesWhatLiesWithinTheBytes) {
    QvzImage image;
    EXPECT_EQ(image.load({}), std::errc::invalid_argument);
    EXPECT_EQ(image.load(std::vector<std::uint8_t>(63, 0)), std::errc::invalid_argument);

    // Entries: a used block, an empty entry (skipped, the walk goes on), one beyond the bytes, one of size 0,
    // one whose offset wraps in 32 bits, then the index itself runs past the end.
    std::vector<std::uint8_t> file = metadataContainer({{QVZ_TAG_PALETTE, record(10, 1), 1, 100, 1},
                                                        {0, {}, 0, 0, 0},
                                                        {QVZ_TAG_FUSION, record(96, 2), 1, 102, 3},
                                                        {QVZ_TAG_GPS, {}, 1, 100, 4},
                                                        {QVZ_TAG_TEXT_COMMENTS, record(4, 3), 1, 100, 5},
                                                        {QVZ_TAG_ALARMS, record(4, 4), 1, 100, 6}});
    writeAt(file, 64 + 32 * 2 + offsetof(tagVEXOFILEINDEX, dataSize), std::uint32_t{5000});
    writeAt(file, 64 + 32 * 4 + offsetof(tagVEXOFILEINDEX, dataOffset), std::uint32_t{0xFFFFFFFE});
    writeAt(file, offsetof(tagVEXOFILEHEAD, indexEntries), std::uint32_t{0xFFFFFFFF});
    ASSERT_FALSE(image.load(file));
    ASSERT_EQ(image.getTags().size(), 2u);
    EXPECT_EQ(image.getTags().front().getIndex().mainTag, QVZ_TAG_PALETTE);
    EXPECT_EQ(image.getTags().front().getData(), record(10, 1));
    EXPECT_EQ(image.getTags().back().getIndex().mainTag, QVZ_TAG_ALARMS);

    // An index offset beyond the bytes is not carried into the saved image.
    writeAt(file, offsetof(tagVEXOFILEHEAD, indexOffset), std::uint32_t{0x7FFFFFF0});
    ASSERT_FALSE(image.load(file));
    EXPECT_TRUE(image.getTags().empty());
    image.getDataManager().add(indexEntry(QVZ_TAG_PALETTE, 1), record(4, 5));
    std::vector<std::uint8_t> out;
    ASSERT_FALSE(image.getData(out, 0));
    EXPECT_EQ(headerAt(out, 0, true).indexOffset, 64u);
}

// Entries that all name the same block would copy it once per entry: a few kilobytes of index could ask
// for gigabytes. What is kept never exceeds the bytes loaded.
TEST(QvzImage, LoadKeepsNoMoreThanTheBytesHold) {
    std::vector<std::uint8_t> file = metadataContainer({{QVZ_TAG_PALETTE, record(1000, 1), 1, 100, 1}});
    const auto block = entryAt(file, 64, false);
    constexpr std::uint32_t kEntries = 100;
    file.resize(64 + kEntries * 32 + 1000);
    std::memmove(file.data() + 64 + kEntries * 32, file.data() + block.dataOffset, 1000);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        tagVEXOFILEINDEX entry = block;
        entry.dataOffset = 64 + kEntries * 32;
        writeAt(file, 64 + 32 * i, entry);
    }
    writeAt(file, offsetof(tagVEXOFILEHEAD, indexEntries), kEntries);

    QvzImage image;
    ASSERT_FALSE(image.load(file));
    ASSERT_FALSE(image.getTags().empty());
    std::size_t kept = 0;
    for (const QvzTagData& tag : image.getTags()) {
        EXPECT_EQ(tag.getData(), record(1000, 1));
        kept += tag.getData().size();
    }
    EXPECT_LE(kept, file.size());
}

TEST(QvzImage, NothingToSerialise) {
    QvzImage image;
    std::vector<std::uint8_t> out;
    EXPECT_EQ(image.getData(out, 0), std::errc::invalid_argument);
    std::ostringstream stream;
    EXPECT_EQ(image.save(stream), std::errc::invalid_argument);
    EXPECT_TRUE(stream.str().empty());
}

TEST(QvzImage, FailedWriteIsReported) {
    QvzImage image;
    image.getDataManager().add(indexEntry(QVZ_TAG_PALETTE, 1), record(4, 5));
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    const std::error_code error = image.save(stream);
    EXPECT_TRUE(error);
    EXPECT_EQ(error.category(), std::generic_category());
}

TEST(QvzImage, NumberOfImagesGoesIntoTheFirstHeader) {
    std::stringstream file(std::string(200, '\x01'));
    ASSERT_FALSE(QvzImage::updateNumberOfImages(file, 0x01020304));
    const std::string bytes = file.str();
    EXPECT_EQ(bytes.substr(56, 4), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(bytes.size(), 200u);
    EXPECT_EQ(bytes[55], '\x01');
    EXPECT_EQ(bytes[60], '\x01');
}

TEST(QvzDataManager, TagsByMainAndSubTag) {
    QvzDataManager data;
    data.add(indexEntry(QVZ_TAG_IR_PIXELS, 4), record(4, 1));
    data.add(indexEntry(QVZ_TAG_PALETTE, 1), record(4, 2));
    data.add(indexEntry(QVZ_TAG_IR_PIXELS, 2), record(4, 3));
    ASSERT_NE(data.getTag(QVZ_TAG_IR_PIXELS), nullptr);
    EXPECT_EQ(data.getTag(QVZ_TAG_IR_PIXELS)->getData(), record(4, 1));  // sub tag 0: any
    EXPECT_EQ(data.getTag(QVZ_TAG_IR_PIXELS, 2)->getData(), record(4, 3));
    EXPECT_EQ(data.getTag(QVZ_TAG_IR_PIXELS, 3), nullptr);
    EXPECT_EQ(data.findFirstTag(QVZ_TAG_GPS), data.getTags().end());
    EXPECT_EQ(std::as_const(data).getTag(QVZ_TAG_PALETTE)->getIndex().subTag, 1u);

    EXPECT_TRUE(data.removeTag(QVZ_TAG_IR_PIXELS, 2));
    EXPECT_FALSE(data.removeTag(QVZ_TAG_IR_PIXELS, 2));
    data.add(indexEntry(QVZ_TAG_IR_PIXELS, 2), record(4, 3));
    EXPECT_EQ(data.removeTags(QVZ_TAG_IR_PIXELS), 2u);
    ASSERT_EQ(data.count(), 1u);

    QvzTagData& palette = data.getTags().front();
    palette.reset();
    EXPECT_EQ(palette.getIndex().mainTag, 0u);
    EXPECT_EQ(palette.getData(), record(4, 2));

    data.output().resize(100);
    data.clear();
    EXPECT_EQ(data.count(), 0u);
    EXPECT_EQ(data.getHeader().indexOffset, 0u);
    EXPECT_EQ(data.output().size(), 100u);
}

TEST(QvzImage, MovingTakesTheBlocksAndCopiesTheSettings) {
    QvzImage image;
    image.getDataManager().add(indexEntry(QVZ_TAG_PALETTE, 1), record(4, 5));
    image.setCompressionFlag(true);
    image.setIrPixelsNearLossless(3);
    QvzImage moved(std::move(image));
    EXPECT_EQ(moved.getTags().size(), 1u);
    EXPECT_TRUE(moved.getCompressionFlag());
    EXPECT_EQ(moved.getIrPixelsNearLossless(), 3);
    EXPECT_TRUE(std::as_const(image).getTags().empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(image.load(std::vector<std::uint8_t>(10, 0)), std::errc::invalid_argument);  // usable again
}

TEST_F(WithCodecs, CompressionFlagCodesUncompressedPixelBlocks) {
    QvzImage image;
    const std::vector<std::uint8_t> ir = pixelBlock(16, 8, 2, 7);
    QvzDataManager& data = image.getDataManager();
    data.add(indexEntry(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_UNCOMPRESSED, 101), ir);
    data.add(indexEntry(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_PNG, 101), ir);  // coded already
    data.add(indexEntry(QVZ_TAG_SUPERRES_FRAME, QVZ_SUBTAG_UNCOMPRESSED, 101), record(32, 1));  // no pixels
    data.add(indexEntry(QVZ_TAG_BASIC_IMAGE_DATA, 1, 116), record(2476, 9));
    std::vector<std::uint8_t> broken = ir;
    broken.pop_back();  // one byte short of what its record says: the coder refuses it
    data.add(indexEntry(QVZ_TAG_SUPERRES_FRAME, QVZ_SUBTAG_AS_ADDED, 101), broken);
    image.setCompressionFlag(true);

    std::vector<std::uint8_t> out;
    ASSERT_FALSE(image.getData(out, 0));
    const std::uint16_t expected[] = {QVZ_SUBTAG_JPEG_LS, QVZ_SUBTAG_PNG, QVZ_SUBTAG_UNCOMPRESSED, 1,
                                      QVZ_SUBTAG_AS_ADDED};
    std::uint32_t end = 64 + 31 * 32;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const tagVEXOFILEINDEX entry = entryAt(out, 64 + 32 * i, true);
        EXPECT_EQ(entry.subTag, expected[i]) << i;
        EXPECT_EQ(entry.dataOffset, end) << i;
        end += entry.dataSize;
    }
    EXPECT_LT(entryAt(out, 64, true).dataSize, ir.size());
    EXPECT_EQ(out.size(), end);
    EXPECT_EQ(headerAt(out, 0, true).imageSize, end);

    // The coded block decodes back to the pixels. Left out: the extra frames, which the reader would merge,
    // and the block marked PNG without being PNG, which it would drop.
    data.removeTags(QVZ_TAG_SUPERRES_FRAME);
    data.removeTag(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_PNG);
    ASSERT_FALSE(image.getData(out, 0));
    const std::vector<TaggedBlock> blocks = readBack(out);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].mainTag, QVZ_TAG_IR_PIXELS);
    EXPECT_EQ(blocks[0].bytes, ir);
}

// A pixel block stored in the other byte order (record and samples) is coded with the sizes its record
// holds, and decodes back to the same bytes: 512 x 1 read the wrong way round is 2 x 256, the same number of
// pixels.
TEST_F(WithCodecs, ForeignOrderPixelBlocksAreCodedWithTheirOwnSizes) {
    for (const auto& [width, height] : {std::pair{6, 4}, std::pair{512, 1}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        const std::vector<std::uint8_t> ir = pixelBlock(width, height, 2);
        std::vector<std::uint8_t> foreign = ir;
        GEOMETRIC_INFO_T geometry;
        std::memcpy(&geometry, foreign.data(), sizeof geometry);
        VEXO::SwapGeometricInfo(geometry);
        std::memcpy(foreign.data(), &geometry, sizeof geometry);
        VEXO::SwapSamples16(foreign.data() + 32, (foreign.size() - 32) / 2);

        QvzImage image;
        image.getDataManager().add(indexEntry(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_UNCOMPRESSED, 101), foreign);
        image.setCompressionFlag(true);
        std::vector<std::uint8_t> out;
        ASSERT_FALSE(image.getData(out, 0));
        EXPECT_EQ(entryAt(out, 64, true).subTag, QVZ_SUBTAG_JPEG_LS);
        const std::vector<TaggedBlock> blocks = readBack(out);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].bytes, foreign);  // the reader hands blocks out as stored
    }
}

// The recorder's path: a camera frame's container loaded, compressed and saved, read back with the frame's
// pixels.
TEST_F(WithCodecs, CameraFrameReadsBackWithItsPixels) {
    const std::vector<std::uint8_t> pixels = pixelBytes(32, 24, 3);
    const QvzFrameResult frame = createQvzFromMono16Uncompressed(
        mono16Frame(pixels, metadataContainer({radiometryEntry(cameraRecord())})), 32, 24, {});
    ASSERT_EQ(frame.status, QvzFrameStatus::ok);

    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "as it is");
        QvzImage image;
        ASSERT_FALSE(image.load(frame.data));
        image.normalize();
        image.setCompressionFlag(compress);
        std::ostringstream out;
        ASSERT_FALSE(image.save(out));
        const std::string text = out.str();
        const std::vector<TaggedBlock> blocks = readBack(std::vector<std::uint8_t>(text.begin(), text.end()));
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].mainTag, QVZ_TAG_BASIC_IMAGE_DATA);
        EXPECT_EQ(blocks[1].mainTag, QVZ_TAG_IR_PIXELS);
        ASSERT_EQ(blocks[1].bytes.size(), 32 + pixels.size());
        EXPECT_EQ(std::vector<std::uint8_t>(blocks[1].bytes.begin() + 32, blocks[1].bytes.end()), pixels);
    }
}

}  // namespace
}  // namespace morva::qvz::test
