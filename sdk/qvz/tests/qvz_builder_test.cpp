#include <qvz/qvz_builder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <filter_chain/cpu_buffer.h>
#include <imagefile/qvz/qvz_format.h>
#include <qvz/default_records.h>

#include "container_reading.h"

namespace morva::qvz {
namespace {

// Host pixels of two (u16c1) or three (u8c3) bytes each, numbered from a seed, in packed rows the buffer
// presents without copying; counts downloads and can be told to fail them.
class TestBuffer : public filterChain::CPUBuffer {
public:
    TestBuffer(int width, int height, int bytesPerPixel, unsigned seed = 1) {
        pixels_.resize(static_cast<std::size_t>(width) * height * bytesPerPixel);
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            pixels_[i] = static_cast<std::uint8_t>(i * 7 + seed);
        }
        attach(static_cast<void*>(pixels_.data()), width * bytesPerPixel, width, height,
               bytesPerPixel == 3 ? filterChain::PixelType::u8c3 : filterChain::PixelType::u16c1);
    }

    using CPUBuffer::download;
    Result<void> download(std::uint8_t* data, int stride, int width, int height) const override {
        ++downloads;
        if (failure) {
            return failure;
        }
        return CPUBuffer::download(data, stride, width, height);
    }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    std::error_code failure;
    mutable int downloads = 0;

private:
    std::vector<std::uint8_t> pixels_;
};

template <typename T>
T readAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

tagVEXOFILEHEAD headerOf(const std::vector<std::uint8_t>& container) {
    return readAt<tagVEXOFILEHEAD>(container, 0);
}
tagVEXOFILEINDEX entryOf(const std::vector<std::uint8_t>& container, std::size_t index) {
    return readAt<tagVEXOFILEINDEX>(container, 64 + 32 * index);
}
GEOMETRIC_INFO_T geometryOf(const std::vector<std::uint8_t>& container, std::size_t index) {
    return readAt<GEOMETRIC_INFO_T>(container, entryOf(container, index).dataOffset);
}
std::vector<std::uint8_t> blockOf(const std::vector<std::uint8_t>& container, std::size_t index) {
    const tagVEXOFILEINDEX entry = entryOf(container, index);
    return {container.begin() + entry.dataOffset, container.begin() + entry.dataOffset + entry.dataSize};
}

const EnumFlags<AllocatePart> bothRecords = AllocatePart::basicData | AllocatePart::fusionData;

TEST(AllocateQvz, IrBlockOnly) {
    const std::vector<std::uint8_t> container = allocateQvz("creator", Size{4, 3}, std::nullopt, {}, {});
    ASSERT_EQ(container.size(), 248u);
    const tagVEXOFILEHEAD header = headerOf(container);
    EXPECT_TRUE(std::memcmp(container.data(), "QVZ\0", 4) == 0);
    EXPECT_STREQ(header.creator, "creator");
    EXPECT_EQ(header.version, 100u);
    EXPECT_EQ(header.indexOffset, 64u);
    EXPECT_EQ(header.indexEntries, 1u);
    EXPECT_EQ(header.nextIndexId, 2u);
    EXPECT_EQ(header.swapIndicator, 1);
    EXPECT_EQ(header.imageSize, 0u);
    EXPECT_EQ(header.headerCrc, 0u);

    const tagVEXOFILEINDEX entry = entryOf(container, 0);
    EXPECT_EQ(entry.mainTag, 1);
    EXPECT_EQ(entry.subTag, 2);
    EXPECT_EQ(entry.version, 101u);
    EXPECT_EQ(entry.indexId, 0u);
    EXPECT_EQ(entry.dataOffset, 192u);
    EXPECT_EQ(entry.dataSize, 56u);
    EXPECT_EQ(entry.dataCrc, 0u);
    const GEOMETRIC_INFO_T geometry = geometryOf(container, 0);
    EXPECT_EQ(geometry.pixelSize, 2);
    EXPECT_EQ(geometry.imageWidth, 4);
    EXPECT_EQ(geometry.imageHeight, 3);
    EXPECT_EQ(geometry.lastValidX, 3);
    EXPECT_EQ(geometry.lastValidY, 2);
    // The three unused entries stay zero.
    EXPECT_EQ(std::vector<std::uint8_t>(container.begin() + 96, container.begin() + 192),
              std::vector<std::uint8_t>(96, 0));
}

TEST(AllocateQvz, AllPartsInTheirOrder) {
    const std::vector<std::uint8_t> container = allocateQvz("c", Size{4, 3}, Size{2, 2}, bothRecords, {});
    ASSERT_EQ(container.size(), 2864u);
    EXPECT_EQ(headerOf(container).indexEntries, 4u);
    EXPECT_EQ(headerOf(container).nextIndexId, 5u);
    const struct {
        std::uint16_t tag, subTag;
        std::uint32_t version, offset, size;
    } expected[] = {
        {1, 2, 101, 192, 56}, {14, 0, 100, 248, 44}, {32, 0, 116, 292, 2476}, {42, 0, 102, 2768, 96}};
    for (std::size_t i = 0; i < 4; ++i) {
        const tagVEXOFILEINDEX entry = entryOf(container, i);
        EXPECT_EQ(entry.mainTag, expected[i].tag) << i;
        EXPECT_EQ(entry.subTag, expected[i].subTag) << i;
        EXPECT_EQ(entry.version, expected[i].version) << i;
        EXPECT_EQ(entry.dataOffset, expected[i].offset) << i;
        EXPECT_EQ(entry.dataSize, expected[i].size) << i;
    }
    EXPECT_EQ(geometryOf(container, 1).pixelSize, 3);
    EXPECT_EQ(geometryOf(container, 1).lastValidX, 1);
    const std::vector<std::uint8_t> basic = blockOf(container, 2);
    EXPECT_EQ(basic, std::vector<std::uint8_t>(2476, 0));
}

TEST(AllocateQvz, FusionOnlyAndCreatorCutTo15Characters) {
    const std::vector<std::uint8_t> container = allocateQvz("a creator longer than fifteen", std::nullopt,
                                                            std::nullopt, AllocatePart::fusionData, {});
    ASSERT_EQ(container.size(), 288u);
    EXPECT_EQ(entryOf(container, 0).mainTag, 42);
    EXPECT_EQ(entryOf(container, 0).dataOffset, 192u);
    EXPECT_EQ(std::string(headerOf(container).creator, 16), std::string("a creator longe\0", 16));
}

TEST(AllocateQvz, ReusesABufferOfItsOwnLayoutAndRebuildsAnyOther) {
    std::vector<std::uint8_t> previous = allocateQvz("first", Size{4, 3}, std::nullopt, bothRecords, {});
    previous[200] = 0xEE;  // a pixel of the previous frame
    const std::uint8_t* storage = previous.data();
    std::vector<std::uint8_t> reused =
        allocateQvz("second", Size{4, 3}, std::nullopt, bothRecords, std::vector<std::uint8_t>(previous));
    EXPECT_EQ(reused, previous);
    reused = allocateQvz("second", Size{4, 3}, std::nullopt, bothRecords, std::move(previous));
    EXPECT_EQ(reused.data(), storage);  // no new allocation

    // One byte short: a fresh, zeroed container.
    std::vector<std::uint8_t> shorter = reused;
    shorter.pop_back();
    const std::vector<std::uint8_t> fresh =
        allocateQvz("second", Size{4, 3}, std::nullopt, bothRecords, shorter);
    EXPECT_EQ(fresh.size(), reused.size());
    EXPECT_EQ(fresh[200], 0);
    EXPECT_STREQ(headerOf(fresh).creator, "second");

    // Bytes of the right size but of another origin, or of another layout with the same total, are rebuilt:
    // their index would otherwise send the builders anywhere.
    std::vector<std::uint8_t> foreign(reused.size(), 0xFF);
    std::memcpy(foreign.data(), "QVZ\0", 4);
    EXPECT_EQ(allocateQvz("second", Size{4, 3}, std::nullopt, bothRecords, foreign), fresh);
    const std::vector<std::uint8_t> transposed =
        allocateQvz("second", Size{3, 4}, std::nullopt, bothRecords, {});
    ASSERT_EQ(transposed.size(), fresh.size());
    EXPECT_EQ(allocateQvz("second", Size{4, 3}, std::nullopt, bothRecords, transposed), fresh);
    std::vector<std::uint8_t> staleSubTag = reused;
    staleSubTag[64 + 2] = 4;  // the IR entry claims JPEG-LS pixels
    EXPECT_EQ(allocateQvz("second", Size{4, 3}, std::nullopt, bothRecords, staleSubTag), fresh);
}

TEST(AllocateQvz, RefusesSizesTheContainerCannotHold) {
    EXPECT_THROW(allocateQvz("c", Size{0, 3}, std::nullopt, {}, {}), std::invalid_argument);
    EXPECT_THROW(allocateQvz("c", std::nullopt, Size{65536, 1}, {}, {}), std::invalid_argument);
    try {
        allocateQvz("c", Size{65535, 65535}, std::nullopt, {}, {});
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Container size must not exceed INT32_MAX (2147483647)");
    }
    EXPECT_THROW(allocateQvz("c", Size{32768, 32768}, std::nullopt, {}, {}), std::invalid_argument);
    // 31563 x 34019 IR pixels with header and index are 2147483618 bytes; the records push them over.
    EXPECT_THROW(allocateQvz("c", Size{31563, 34019}, std::nullopt, bothRecords, {}), std::invalid_argument);
}

TEST(CreateQvz, FillsPixelsAndRecordsAndReadsBackThroughTheContainerReader) {
    const TestBuffer ir(4, 3, 2, 1);
    const TestBuffer visual(2, 2, 3, 9);
    BASIC_IMAGE_DATA_T basic = createDefaultBasicData({4, 3});
    basic.geometricInfo.frameCtr = 41;
    const FUSION_DATA_T fusion = createDefaultFusionData(basic);

    const std::vector<std::uint8_t> container = createQvz("camera", &ir, &visual, &basic, &fusion, {});
    ASSERT_EQ(container.size(), 2864u);
    EXPECT_EQ(geometryOf(container, 0).frameCtr, 41);
    EXPECT_EQ(geometryOf(container, 1).frameCtr, 41);

    VEXO::RESULT result = 0;
    const std::vector<test::TaggedBlock> blocks = test::readContainer(container, result);
    ASSERT_EQ(result, VEXO::RES_OK);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].mainTag, 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(blocks[0].bytes.begin() + 32, blocks[0].bytes.end()), ir.pixels());
    EXPECT_EQ(blocks[1].mainTag, 14u);
    EXPECT_EQ(std::vector<std::uint8_t>(blocks[1].bytes.begin() + 32, blocks[1].bytes.end()),
              visual.pixels());
    EXPECT_EQ(blocks[2].mainTag, 32u);
    EXPECT_EQ(blocks[2].version, 116u);
    EXPECT_EQ(std::memcmp(blocks[2].bytes.data(), &basic, sizeof basic), 0);
    EXPECT_EQ(blocks[3].mainTag, 42u);
    EXPECT_EQ(blocks[3].version, 102u);
    EXPECT_EQ(std::memcmp(blocks[3].bytes.data(), &fusion, sizeof fusion), 0);
}

TEST(CreateQvz, FrameCounterCountsOnInAReusedBuffer) {
    const TestBuffer ir(4, 3, 2, 1);
    std::vector<std::uint8_t> container = createQvz("c", &ir, nullptr, nullptr, nullptr, {});
    ASSERT_EQ(container.size(), 248u);
    EXPECT_EQ(geometryOf(container, 0).frameCtr, 1);
    const TestBuffer next(4, 3, 2, 5);
    const std::uint8_t* storage = container.data();
    container = createQvz("c", &next, nullptr, nullptr, nullptr, std::move(container));
    EXPECT_EQ(container.data(), storage);
    EXPECT_EQ(geometryOf(container, 0).frameCtr, 2);
    EXPECT_EQ(blockOf(container, 0), [&] {
        std::vector<std::uint8_t> block(container.begin() + 192, container.begin() + 224);
        block.insert(block.end(), next.pixels().begin(), next.pixels().end());
        return block;
    }());
}

TEST(CreateQvz, SizedVisualBlockKeepsItsPixels) {
    const TestBuffer ir(4, 3, 2);
    std::vector<std::uint8_t> container = createQvz("c", &ir, Size{2, 2}, nullptr, nullptr, {});
    ASSERT_EQ(container.size(), 248u + 44u);
    EXPECT_EQ(entryOf(container, 1).mainTag, 14);
    EXPECT_EQ(geometryOf(container, 1).frameCtr, 1);
    EXPECT_EQ(blockOf(container, 1).back(), 0);
    container.back() = 0x77;  // a visual pixel written by someone else
    container = createQvz("c", &ir, Size{2, 2}, nullptr, nullptr, std::move(container));
    EXPECT_EQ(container.back(), 0x77);
    EXPECT_EQ(geometryOf(container, 1).frameCtr, 2);

    // Without an IR buffer the visual block is the first entry.
    container = createQvz("c", nullptr, Size{2, 2}, nullptr, nullptr, {});
    EXPECT_EQ(entryOf(container, 0).mainTag, 14);
    EXPECT_EQ(entryOf(container, 0).dataOffset, 192u);
}

TEST(CreateQvz, FailedDownloadThrowsItsCode) {
    TestBuffer ir(4, 3, 2);
    ir.failure = std::make_error_code(std::errc::io_error);
    try {
        createQvz("c", &ir, nullptr, nullptr, nullptr, {});
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::io_error));
    }
    EXPECT_EQ(ir.downloads, 1);

    const TestBuffer empty(0, 3, 2);
    EXPECT_THROW(createQvz("c", &empty, nullptr, nullptr, nullptr, {}), std::invalid_argument);
    EXPECT_EQ(empty.downloads, 0);
}

}  // namespace
}  // namespace morva::qvz
