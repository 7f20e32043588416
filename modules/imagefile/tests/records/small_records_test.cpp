// Fusion, palette header and GPS records: stored big-endian images built by offset, recognised by their
// marker and brought to host order by their descriptor tables.

#include <imagefile/records/byte_order.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/gps_data.h>
#include <imagefile/records/palette_data.h>

#include <gtest/gtest.h>

#include <cstring>

#include "big_endian_image.h"

namespace {

using records_test::BigEndianImage;
using records_test::BytesOf;
using records_test::FillPattern;

template <typename T>
T SwappedCopy(T record, void (*swap)(T&)) {
    swap(record);
    return record;
}

TEST(FusionData, StoredBigEndianRecordReadsAndWritesBack) {
    BigEndianImage b(96);
    b.F32(0, 1.5f);
    b.I16(4, -3);
    b.U16(10, 319);
    b.U16(16, 53);
    b.Byte(18, 2);
    b.F32(20, 90.0f);
    b.I16(50, -2);
    b.I32(52, -100);
    b.U32(56, 4000000000u);
    b.Byte(60, 3);
    b.U32(64, 31);
    b.F32(68, 2.0f);
    b.I16(74, -1);
    b.Pattern(76, 20, 0x30);

    FUSION_DATA_T host{};
    host.zoomFactor = 1.5f;
    host.xpanVal = -3;
    host.lastFusionX = 319;
    host.swapPattern = records::kSwapPattern;
    host.colorMode = 2;
    host.rotateDeg = 90.0f;
    host.refIRY3 = -2;
    host.fusionLevel = -100;
    host.fusionSpan = 4000000000u;
    host.fusionMode = 3;
    host.validModes = 31;
    host.hcfAlpha = 2.0f;
    host.contourHeight = -1;
    FillPattern(host.reserved2, 20, 0x30);

    const auto& stored = b.Bytes();
    EXPECT_TRUE(records::RecordMarkerIsOtherOrder(stored.data(), stored.size(),
                                                  records::kFusionDataSwapPatternOffset));
    EXPECT_FALSE(records::RecordMarkerIsOtherOrder(reinterpret_cast<const unsigned char*>(&host), sizeof host,
                                                   records::kFusionDataSwapPatternOffset));
    // A block that ends before the marker is never taken as swapped.
    EXPECT_FALSE(records::RecordMarkerIsOtherOrder(stored.data(), 17, records::kFusionDataSwapPatternOffset));

    EXPECT_EQ(BytesOf(SwappedCopy(b.As<FUSION_DATA_T>(), records::SwapFusionData)), BytesOf(host));
    EXPECT_EQ(BytesOf(SwappedCopy(host, records::SwapFusionData)), stored);
}

TEST(PaletteData, StoredBigEndianHeaderReadsAndWritesBack) {
    BigEndianImage b(112);
    b.U16(0, 0x00E0);
    b.U16(2, 5);
    b.Byte(4, 1);
    b.Byte(23, 0x77);
    b.Pattern(24, 2, 0x10);
    b.Byte(26, 4);
    b.U16(28, 53);
    b.Byte(30, 3);
    b.Pattern(31, 17, 0x20);
    b.Text(48, "iron.pal");
    b.Text(80, "Iron");

    PALETTE_DATA_T host{};
    host.noOfColors = 224;
    host.noOfConstants = 5;
    host.reversed = 1;
    host.isotherm2ColorCb = 0x77;
    FillPattern(host.padding1, 2, 0x10);
    host.method = 4;
    host.swapPattern = records::kSwapPattern;
    host.useUnderOverflow = 3;
    FillPattern(host.padding2, 17, 0x20);
    std::memcpy(host.filename, "iron.pal", 8);
    std::memcpy(host.description, "Iron", 4);

    EXPECT_TRUE(records::RecordMarkerIsOtherOrder(b.Bytes().data(), b.Bytes().size(),
                                                  records::kPaletteDataSwapPatternOffset));
    const auto read = SwappedCopy(b.As<PALETTE_DATA_T>(), records::SwapPaletteData);
    EXPECT_EQ(BytesOf(read), BytesOf(host));
    EXPECT_EQ(read.noOfColors, 224);
    EXPECT_EQ(records::PaletteDataSize(read.noOfColors), 112u + 3u * 224u);
    EXPECT_EQ(records::PaletteDataSize(0xFFFF), 112u + 3u * 65535u);
    EXPECT_EQ(BytesOf(SwappedCopy(host, records::SwapPaletteData)), b.Bytes());
}

TEST(PaletteData, Revisions) {
    for (std::uint32_t revision = 100; revision <= 110; ++revision) {
        EXPECT_EQ(records::IsPaletteDataRevision(revision), revision >= 103 && revision <= 105) << revision;
    }
    EXPECT_EQ(records::kPaletteDataRevision, 105u);
    EXPECT_EQ(records::kPaletteDataFileRevision, 104u);
}

TEST(GpsData, StoredBigEndianRecordReadsAndWritesBack) {
    BigEndianImage b(184);
    b.U32(0, 1);
    b.Byte(4, 2);
    b.Byte(5, 2);
    b.Text(8, "N");
    b.Text(10, "W");
    b.Byte(12, 1);
    b.F64(16, 11.1);
    b.F64(24, -22.2);
    b.F32(32, 33.3f);
    b.U32(36, 12345);
    b.Text(40, "Sputnik, SNR 43");
    b.F32(64, 44.4f);
    b.Text(72, "M");
    b.F32(84, 270.7f);
    b.Text(88, "WGS84");
    b.F64(120, 55.5);
    b.F32(140, 555.5f);
    b.Text(164, "2008:01:10");
    b.U16(176, 1);
    b.U16(178, 53);
    b.Pattern(180, 4, 0x70);  // not described: stays as stored

    GPS_DATA_T host{};
    host.dataValid = 1;
    host.versionID[0] = 2;
    host.versionID[1] = 2;
    std::memcpy(host.latitudeRef, "N", 1);
    std::memcpy(host.longitudeRef, "W", 1);
    host.altitudeRef = 1;
    host.latitude = 11.1;
    host.longitude = -22.2;
    host.altitude = 33.3f;
    host.timeStamp = 12345;
    std::memcpy(host.satellites, "Sputnik, SNR 43", 15);
    host.DOP = 44.4f;
    std::memcpy(host.imgDirectionRef, "M", 1);
    host.imgDirection = 270.7f;
    std::memcpy(host.mapDatum, "WGS84", 5);
    host.destLatitude = 55.5;
    host.destDistance = 555.5f;
    std::memcpy(host.datumStamp, "2008:01:10", 10);
    host.differential = 1;
    host.swapPattern = records::kSwapPattern;
    FillPattern(host.reservedTail, 4, 0x70);

    EXPECT_TRUE(records::RecordMarkerIsOtherOrder(b.Bytes().data(), b.Bytes().size(),
                                                  records::kGpsDataSwapPatternOffset));
    EXPECT_FALSE(records::RecordMarkerIsOtherOrder(reinterpret_cast<const unsigned char*>(&host), sizeof host,
                                                   records::kGpsDataSwapPatternOffset));
    const auto read = SwappedCopy(b.As<GPS_DATA_T>(), records::SwapGpsData);
    EXPECT_EQ(BytesOf(read), BytesOf(host));
    EXPECT_EQ(read.swapPattern, 53);
    EXPECT_EQ(read.latitude, 11.1);
    EXPECT_EQ(BytesOf(SwappedCopy(host, records::SwapGpsData)), b.Bytes());
}

TEST(SmallRecords, SwapTwiceIsIdentity) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const auto fusion = records_test::Noise<FUSION_DATA_T>(seed);
        const auto palette = records_test::Noise<PALETTE_DATA_T>(seed);
        const auto gps = records_test::Noise<GPS_DATA_T>(seed);
        EXPECT_EQ(BytesOf(SwappedCopy(SwappedCopy(fusion, records::SwapFusionData), records::SwapFusionData)),
                  BytesOf(fusion));
        EXPECT_EQ(
            BytesOf(SwappedCopy(SwappedCopy(palette, records::SwapPaletteData), records::SwapPaletteData)),
            BytesOf(palette));
        EXPECT_EQ(BytesOf(SwappedCopy(SwappedCopy(gps, records::SwapGpsData), records::SwapGpsData)),
                  BytesOf(gps));
    }
}

TEST(SmallRecords, FusionRevisionSizes) {
    const struct {
        std::uint32_t revision;
        std::size_t size;
    } cases[] = {{99, 0}, {100, 64}, {101, 96}, {102, 96}, {103, 96}, {104, 0}, {199, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(records::FusionDataSizeOfRevision(c.revision), c.size) << c.revision;
    }
    EXPECT_EQ(records::kFusionDataRevision, 103u);
    EXPECT_EQ(records::kGpsDataRevision, 100u);
}

}  // namespace
