#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/byte_order.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "big_endian_image.h"

namespace {

using records_test::BigEndianImage;
using records_test::BytesOf;
using records_test::FillPattern;

// One record with a value in every sub-record, its reserved runs and its undescribed tails, in host order.
BASIC_IMAGE_DATA_T HostRecord() {
    BASIC_IMAGE_DATA_T r{};
    r.geometricInfo.pixelSize = 2;
    r.geometricInfo.imageWidth = 320;
    r.geometricInfo.imageHeight = 240;
    r.geometricInfo.lastValidX = 319;
    r.geometricInfo.stripeFields = 7;
    r.geometricInfo.fraction = 9;
    r.geometricInfo.frameCtr_MSB = 0x1234;
    r.objectParams.emissivity = 0.95f;
    r.objectParams.convCoeff = 6.0f;
    r.objectParams.reserved[0] = 0x01020304;
    r.calibParams.typeOfPixelValues = 1;
    std::memcpy(r.calibParams.unitOfPixelValues, "DL", 2);
    r.calibParams.R = 184300.0f;
    r.calibParams.presPrec = -2;
    r.calibParams.typeOfConversion = 7;
    r.calibParams.hypercalk2 = 1.5f;
    FillPattern(r.calibParams.reservedTail, 4, 0x40);
    std::memcpy(r.calibInfo.cameraName, "QX-320", 6);
    r.calibInfo.lensHFoV = 24.0f;
    r.calibInfo.lensHFoVOrientation = 3;
    FillPattern(r.calibInfo.lensReservedBytes, 3, 0x50);
    r.calibInfo.lensReservedWords[1] = 0xA1B2C3D4;
    r.calibInfo.filtHFoV = 12.5f;
    r.calibInfo.addFocLenTenths = 190;
    r.calibInfo.lFuncRestrictionMask2 = 0x80000001;
    r.calibInfo.reserved[7] = -5;
    r.adjustParams.normOffset = -23000;
    r.adjustParams.typeOfLatchMode = 2;
    r.adjustParams.ATSoffsetDL = 0.25f;
    r.presentParams.level = 1000;
    r.presentParams.span = 100;
    r.presentParams.useHistogram = -1;
    r.presentParams.useDDE = 1;
    r.presentParams.levelDDE = 200;
    FillPattern(r.presentParams.colorDistr, 32, 0x60);
    r.displayParams.yxPixRatio = 1.0f;
    r.displayParams.flipVal = 3;
    FillPattern(r.displayParams.reservedTail, 14, 0x90);
    r.imageInfo.imageTime = 1700000000;
    r.imageInfo.timeZoneBias = -60;
    r.imageInfo.tsTemp[6] = 300.5f;
    r.imageInfo.tsTempExt[3] = 280.0f;
    r.imageInfo.trigCount = 77;
    r.imageInfo.mainpFactor[4] = -9;
    r.imageInfo.detectorPars[19] = -123456;
    r.imageInfo.compassDeg = -1;
    r.imageInfo.tiltDeg = 90;
    FillPattern(r.imageInfo.reservedTail, 12, 0xA0);
    std::memcpy(r.distrData.imgName, "Live", 4);
    r.distrData.curGlobalOffset = -23000;
    r.distrData.errStatus = 0x80;
    r.distrData.reserved2[2] = 0x0A0B0C0D;
    r.extendedImageInfo.ts[5].Temp = 310.0f;
    std::memcpy(r.extendedImageInfo.ts[5].Name, "core", 4);
    r.extendedImageInfo.ts[19].MilliTime = 999;
    r.extendedImageInfo.dp[0].Data = 1.25f;
    std::memcpy(r.extendedImageInfo.dp[19].Name, "gain", 4);
    r.wbRBFParams.num_wb = 3;
    r.wbRBFParams.wbId[9] = -7;
    r.wbRBFParams.wbJ[1] = 0.5f;
    r.wbRBFParams.T[9] = 2.5f;
    FillPattern(r.wbRBFParams.reservedTail, 40, 0xB0);
    r.extendedPresentParams.ddeParam[10] = 11;
    r.extendedPresentParams.gasDetectDynRange = 32;
    r.extendedPresentParams.imageRot = 180;
    r.extendedPresentParams.reserved[2] = 0x11223344;
    return r;
}

// The same record as a big-endian writer stores it, placed by absolute offsets.
BigEndianImage StoredBigEndian() {
    BigEndianImage b(2476);
    b.U16(0, 2);
    b.U16(2, 320);
    b.U16(4, 240);
    b.U16(12, 319);
    b.Byte(28, 7);
    b.Byte(29, 9);
    b.U16(30, 0x1234);
    b.F32(32, 0.95f);
    b.F32(64, 6.0f);
    b.U32(68, 0x01020304);
    b.I32(80, 1);
    b.Text(84, "DL");
    b.F32(88, 184300.0f);
    b.I16(180, -2);
    b.U16(190, 7);
    b.F32(204, 1.5f);
    b.Pattern(208, 4, 0x40);  // TEMP_CALIB_T tail
    b.Text(212, "QX-320");
    b.F32(436, 24.0f);
    b.Byte(472, 3);
    b.Pattern(473, 3, 0x50);
    b.U32(480, 0xA1B2C3D4);  // reserved word of the lens block: described as ULONG, so swapped
    b.F32(560, 12.5f);
    b.U16(714, 190);
    b.U32(740, 0x80000001);
    b.I32(772, -5);
    b.I32(776, -23000);
    b.U16(790, 2);
    b.F32(808, 0.25f);
    b.I32(824, 1000);
    b.I32(828, 100);
    b.I16(832, -1);
    b.Byte(834, 1);
    b.Byte(835, 200);
    b.Pattern(836, 32, 0x60);
    b.F32(872, 1.0f);
    b.I16(884, 3);
    b.Pattern(886, 14, 0x90);  // DISPLAY_PAR_T tail
    b.U32(900, 1700000000);
    b.I16(908, -60);
    b.F32(940, 300.5f);
    b.F32(956, 280.0f);
    b.U32(968, 77);
    b.I16(982, -9);
    b.I32(1060, -123456);
    b.I16(1064, -1);
    b.I16(1070, 90);
    b.Pattern(1072, 12, 0xA0);  // IMAGEINFO_T tail
    b.Text(1084, "Live");
    b.I32(1104, -23000);
    b.I16(1130, 0x80);
    b.U32(1144, 0x0A0B0C0D);
    b.F32(1288, 310.0f);
    b.Text(1292, "core");
    b.U32(1704, 999);
    b.F32(1708, 1.25f);
    b.Text(2092, "gain");
    b.I32(2108, 3);
    b.I16(2130, -7);
    b.F32(2136, 0.5f);
    b.F32(2384, 2.5f);
    b.Pattern(2388, 40, 0xB0);  // WBRBF_PAR_T tail
    b.U16(2450, 11);
    b.U16(2460, 32);
    b.U16(2462, 180);
    b.U32(2472, 0x11223344);
    return b;
}

TEST(BasicImageData, HostRecordSwapsToTheStoredBigEndianBytes) {
    BASIC_IMAGE_DATA_T record = HostRecord();
    records::SwapBasicImageData(record);
    EXPECT_EQ(BytesOf(record), StoredBigEndian().Bytes());
}

TEST(BasicImageData, BigEndianBlockIsRecognisedAndReadsAsTheHostRecord) {
    const BigEndianImage stored = StoredBigEndian();
    const BASIC_IMAGE_DATA_T host = HostRecord();
    EXPECT_TRUE(records::BasicImageDataIsOtherOrder(stored.Bytes().data(), stored.Bytes().size()));
    EXPECT_FALSE(
        records::BasicImageDataIsOtherOrder(reinterpret_cast<const unsigned char*>(&host), sizeof host));

    auto record = stored.As<BASIC_IMAGE_DATA_T>();
    records::SwapBasicImageData(record);
    EXPECT_EQ(BytesOf(record), BytesOf(host));
    EXPECT_EQ(record.objectParams.emissivity, 0.95f);
    EXPECT_EQ(record.imageInfo.compassDeg, -1);
    EXPECT_STREQ(record.calibInfo.cameraName, "QX-320");
}

TEST(BasicImageData, SwapTwiceIsIdentityAndLeavesTailsAndTextsAlone) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const auto original = records_test::Noise<BASIC_IMAGE_DATA_T>(seed);
        auto record = original;
        records::SwapBasicImageData(record);
        EXPECT_EQ(std::memcmp(record.calibParams.reservedTail, original.calibParams.reservedTail, 4), 0);
        EXPECT_EQ(std::memcmp(record.displayParams.reservedTail, original.displayParams.reservedTail, 14), 0);
        EXPECT_EQ(std::memcmp(record.imageInfo.reservedTail, original.imageInfo.reservedTail, 12), 0);
        EXPECT_EQ(std::memcmp(record.wbRBFParams.reservedTail, original.wbRBFParams.reservedTail, 40), 0);
        EXPECT_EQ(std::memcmp(record.calibInfo.cameraName, original.calibInfo.cameraName, 32), 0);
        EXPECT_EQ(std::memcmp(record.extendedImageInfo.dp[7].Name, original.extendedImageInfo.dp[7].Name, 16),
                  0);
        EXPECT_NE(BytesOf(record), BytesOf(original));
        records::SwapBasicImageData(record);
        EXPECT_EQ(BytesOf(record), BytesOf(original)) << seed;
    }
}

TEST(BasicImageData, SubRecordsLieBackToBackWithTheirNodeNames) {
    struct Expected {
        const char* typeName;
        const char* nodeName;
        std::size_t offset;
        std::size_t size;
        std::size_t described;
    };
    const Expected expected[] = {
        {"GEOMETRIC_INFO_T", "geometricInfo", 0, 32, 32},
        {"OBJECT_PAR_T", "objectParams", 32, 48, 48},
        {"TEMP_CALIB_T", "calibParams", 80, 132, 128},
        {"CALIB_INFO_T", "calibInfo", 212, 564, 564},
        {"ADJUST_PAR_T", "adjustParams", 776, 48, 48},
        {"PRES_PAR_T", "presentParams", 824, 48, 48},
        {"DISPLAY_PAR_T", "displayParams", 872, 28, 14},
        {"IMAGEINFO_T", "imageInfo", 900, 184, 172},
        {"DISTR_DATA_T", "distrData", 1084, 64, 64},
        {"EXTENDED_IMAGEINFO_T", "extendedImageInfo", 1148, 960, 960},
        {"WBRBF_PAR_T", "wbRBFParams", 2108, 320, 280},
        {"EXTENDED_PRES_PAR_T", "extendedPresentParams", 2428, 48, 48},
    };
    ASSERT_EQ(std::size(records::kBasicImageDataSubRecords), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& sub = records::kBasicImageDataSubRecords[i];
        EXPECT_STREQ(sub.typeName, expected[i].typeName);
        EXPECT_STREQ(sub.nodeName, expected[i].nodeName);
        EXPECT_EQ(sub.offset, expected[i].offset) << sub.typeName;
        EXPECT_EQ(sub.size, expected[i].size) << sub.typeName;
        EXPECT_EQ(records::SiDescribedSize(sub.table), expected[i].described) << sub.typeName;
    }
    // The display parameters publish five fields although the sub-record is 28 bytes long.
    EXPECT_EQ(records::SiEntryCount(records::kMetaDisplayPar), 5u);
    EXPECT_EQ(records::SiEntryCount(records::kMetaExtendedImageInfo), 20u * 4 + 20u * 2);
}

TEST(BasicImageData, RevisionSizes) {
    const struct {
        std::uint32_t revision;
        std::size_t size;
    } cases[] = {{99, 0},     {100, 0},    {101, 0},    {102, 1148}, {103, 1988}, {104, 2428}, {106, 2428},
                 {107, 2476}, {113, 2476}, {116, 2476}, {117, 0},    {150, 0},    {200, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(records::BasicImageDataSizeOfRevision(c.revision), c.size) << c.revision;
    }
    EXPECT_EQ(records::kBasicImageDataRevision, 116u);
    EXPECT_EQ(records::BasicImageDataSizeOfRevision(records::kBasicImageDataRevision),
              records::kBasicImageDataSize);
    // Revision 103 keeps DISTR_DATA_T as the last 64 bytes of its block.
    EXPECT_EQ(records::kBasicImageData103::kDistrDataOffset + sizeof(DISTR_DATA_T),
              records::BasicImageDataSizeOfRevision(103));
}

}  // namespace
