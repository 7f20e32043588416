#include <imagefile/records/byte_order.h>
#include <imagefile/records/revision.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<unsigned char> WithHostWord(std::size_t size, std::size_t offset, std::uint16_t word) {
    std::vector<unsigned char> bytes(size, 0xEE);
    std::memcpy(bytes.data() + offset, &word, sizeof word);
    return bytes;
}

TEST(RecordByteOrder, MarkerRule) {
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        std::size_t offset;
        bool otherOrder;
    } cases[] = {
        {"written marker", WithHostWord(20, 16, 0x0035), 16, false},
        {"reversed marker", WithHostWord(20, 16, 0x3500), 16, true},
        {"zero marker", WithHostWord(20, 16, 0x0000), 16, false},
        {"both bytes 0x35", WithHostWord(20, 16, 0x3535), 16, false},
        {"marker at the very end", WithHostWord(18, 16, 0x3500), 16, true},
        {"one byte of the marker missing", WithHostWord(18, 16, 0x3500), 17, false},
        {"marker offset past the record", WithHostWord(4, 0, 0x3500), 9, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records::RecordMarkerIsOtherOrder(c.bytes.data(), c.bytes.size(), c.offset), c.otherOrder)
            << c.what;
    }
    EXPECT_FALSE(records::RecordMarkerIsOtherOrder(nullptr, 100, 0));
    EXPECT_TRUE(records::MarkerIsOtherOrder(records::kSwapPatternOtherOrder));
    EXPECT_FALSE(records::MarkerIsOtherOrder(records::kSwapPattern));
}

TEST(RecordByteOrder, BasicImageDataFirstByteRule) {
    const unsigned char bigEndianPixelSize[] = {0x00, 0x02};
    const unsigned char littleEndianPixelSize[] = {0x02, 0x00};
    EXPECT_TRUE(records::BasicImageDataIsOtherOrder(bigEndianPixelSize, 2));
    EXPECT_FALSE(records::BasicImageDataIsOtherOrder(littleEndianPixelSize, 2));
    EXPECT_FALSE(records::BasicImageDataIsOtherOrder(bigEndianPixelSize, 0));
    EXPECT_FALSE(records::BasicImageDataIsOtherOrder(nullptr, 2));
}

TEST(RecordByteOrder, RevisionRange) {
    EXPECT_FALSE(records::IsRecordRevisionInRange(99));
    EXPECT_TRUE(records::IsRecordRevisionInRange(100));
    EXPECT_TRUE(records::IsRecordRevisionInRange(199));
    EXPECT_FALSE(records::IsRecordRevisionInRange(200));
    EXPECT_FALSE(records::IsRecordRevisionInRange(0xFFFFFFFF));
}

}  // namespace
