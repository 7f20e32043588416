#include <imagefile/qvz/qvz_format.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <numeric>

namespace {

TEST(QvzFormat, DoEndianHeaderNeedsAllSixtyFourBytes) {
    std::array<unsigned char, 64> bytes{};
    EXPECT_EQ(DoEndian(ppHeadEndian, bytes.data(), 63), VEXO::DO_ENDIAN_OVERRUN);
    EXPECT_EQ(DoEndian(ppHeadEndian, bytes.data(), 64), 64u);
    EXPECT_EQ(DoEndian(ppIndexEndian, bytes.data(), 32), 32u);
    EXPECT_EQ(DoEndian(ppGeomEndian, bytes.data(), 32), 32u);
    EXPECT_EQ(DoEndian(ppGeomEndian, bytes.data(), 31), VEXO::DO_ENDIAN_OVERRUN);
    EXPECT_EQ(DoEndian(ppHeadEndian, nullptr, 64), 0u);
    EXPECT_EQ(DoEndian(ppHeadEndian, bytes.data(), 0), 0u);
    const int* const none[] = {nullptr};
    EXPECT_EQ(DoEndian(none, bytes.data(), 64), 0u);
}

TEST(QvzFormat, DoEndianSkipMayEndExactlyAtTheLength) {
    const int list[] = {-1, 4, 0};
    const int* const lists[] = {list, nullptr};
    std::array<unsigned char, 6> bytes{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(DoEndian(lists, bytes.data(), 6), 6u);
    EXPECT_EQ(bytes, (std::array<unsigned char, 6>{2, 1, 3, 4, 5, 6}));
    EXPECT_EQ(DoEndian(lists, bytes.data(), 5), VEXO::DO_ENDIAN_OVERRUN);
}

TEST(QvzFormat, DoEndianWalksListsInTurn) {
    const int first[] = {-2, 0};
    const int second[] = {1, -1, 0};
    const int* const lists[] = {first, second, nullptr};
    std::array<unsigned char, 7> bytes{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(DoEndian(lists, bytes.data(), 7), 7u);
    EXPECT_EQ(bytes, (std::array<unsigned char, 7>{4, 3, 2, 1, 5, 7, 6}));
}

TEST(QvzFormat, HeaderSwapsEveryNumberButNotTheCreator) {
    tagVEXOFILEHEAD header{};
    header.formatId = VEXO::QVZ_FORMAT_ID;
    std::memcpy(header.creator, "creator-text", 12);
    header.version = 101;
    header.indexOffset = 64;
    header.indexEntries = 14;
    header.nextIndexId = 2;
    header.reserved[6] = 0x1234;
    header.imageSize = 0x01020304;
    header.imageCount = 7;
    header.headerCrc = 0xA1B2C3D4;
    std::array<unsigned char, 64> stored{};
    VEXO::HeaderToStored(header, stored.data(), true);
    EXPECT_TRUE(VEXO::HasMagic(stored.data(), VEXO::QVZ_MAGIC));
    EXPECT_EQ(std::memcmp(stored.data() + 4, "creator-text", 12), 0);
    EXPECT_EQ(stored[23], 101);
    EXPECT_EQ(stored[50], 0x12);
    EXPECT_EQ(stored[52], 0x01);
    EXPECT_EQ(stored[63], 0xD4);
    tagVEXOFILEHEAD back{};
    VEXO::HeaderToHost(stored.data(), back, true);
    EXPECT_EQ(std::memcmp(&back, &header, sizeof header), 0);
}

TEST(QvzFormat, EntrySwapsFieldByField) {
    tagVEXOFILEINDEX entry{};
    entry.mainTag = 0x0122;
    entry.subTag = 2;
    entry.version = 100;
    entry.indexId = 1;
    entry.dataOffset = 512;
    entry.dataSize = 5;
    entry.dataCrc = 0x11223344;
    std::array<unsigned char, 32> stored{};
    VEXO::EntryToStored(entry, stored.data(), true);
    EXPECT_EQ(stored[0], 0x01);
    EXPECT_EQ(stored[1], 0x22);
    EXPECT_EQ(stored[3], 2);
    EXPECT_EQ(stored[14], 0x02);
    EXPECT_EQ(stored[28], 0x11);
    tagVEXOFILEINDEX back{};
    VEXO::EntryToHost(stored.data(), back, true);
    EXPECT_EQ(std::memcmp(&back, &entry, sizeof entry), 0);
    VEXO::EntryToStored(entry, stored.data(), false);
    EXPECT_EQ(std::memcmp(stored.data(), &entry, sizeof entry), 0);
}

TEST(QvzFormat, GeometryRecordKeepsItsTwoSingleBytes) {
    std::array<unsigned char, 32> record{};
    std::iota(record.begin(), record.end(), 0);
    DoEndian(ppGeomEndian, record.data(), 32);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[26], 27);
    EXPECT_EQ(record[28], 28);
    EXPECT_EQ(record[29], 29);
    EXPECT_EQ(record[30], 31);
}

TEST(QvzFormat, WordSwapsAndValueSwaps) {
    EXPECT_EQ(dEndian(0x01020304u), 0x04030201u);
    EXPECT_EQ(wEndian(0x0102), 0x0201);
    std::array<unsigned char, 8> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    endianSwapWords(bytes.data(), 0);
    endianSwapDWords(bytes.data(), -1);
    EXPECT_EQ(bytes, (std::array<unsigned char, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    endianSwapWords(bytes.data(), 2);
    EXPECT_EQ(bytes, (std::array<unsigned char, 8>{2, 1, 4, 3, 5, 6, 7, 8}));
    endianSwapDWords(bytes.data() + 4, 1);
    EXPECT_EQ(bytes, (std::array<unsigned char, 8>{2, 1, 4, 3, 8, 7, 6, 5}));
}

TEST(QvzFormat, RevisionAdjustmentOnlyForItsTags) {
    struct Case {
        int tag;
        std::uint32_t stored;
        std::uint32_t read;
    };
    const Case cases[] = {{32, 257, 101}, {33, 257, 257}, {1, 256, 100}, {14, 300, 144},
                          {42, 255, 255}, {43, 356, 200}, {34, 256, 256}};
    for (const auto& c : cases) {
        EXPECT_EQ(VEXO::FixQvzRevision(c.tag, c.stored), c.read) << "tag " << c.tag;
    }
}

TEST(QvzFormat, PixelTypeTags) {
    EXPECT_FALSE(VEXO::IsPixelTypeTag(0));
    EXPECT_TRUE(VEXO::IsPixelTypeTag(1));
    EXPECT_TRUE(VEXO::IsPixelTypeTag(30));
    EXPECT_FALSE(VEXO::IsPixelTypeTag(31));
    EXPECT_FALSE(VEXO::IsPixelTypeTag(32));
    EXPECT_TRUE(VEXO::IsPixelTypeTag(112));
}

TEST(QvzFormat, CrcsAreZlibCrc32) {
    tagVEXOFILEHEAD header{};
    header.formatId = VEXO::QVZ_FORMAT_ID;
    header.version = 100;
    header.headerCrc = 0xDEADBEEF;  // not part of its own checksum
    tagVEXOFILEINDEX entries[2]{};
    entries[0].mainTag = 34;
    entries[0].dataSize = 8;
    tagVEXOFILEHEAD cleared = header;
    cleared.headerCrc = 0;
    uLong expected = crc32(0L, Z_NULL, 0);
    expected = crc32(expected, reinterpret_cast<const Bytef*>(&cleared), sizeof cleared);
    expected = crc32(expected, reinterpret_cast<const Bytef*>(entries), sizeof entries);
    EXPECT_EQ(VEXO::ComputeHeaderCrc(header, entries, 2), expected);
    const char data[] = "123456789";
    EXPECT_EQ(VEXO::ComputeDataCrc(data, 9), 0xCBF43926u);
    EXPECT_EQ(VEXO::AlignQvz(5), 8u);
    EXPECT_EQ(VEXO::AlignQvz(8), 8u);
    EXPECT_EQ(VEXO::AlignQvz(0xFFFFFFFFull), 0x100000000ull);
}

}  // namespace
