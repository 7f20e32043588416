#include <qvz/default_records.h>
#include <qvz/record_helpers.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <imagefile/qvz/qvz_format.h>

#include "container_reading.h"

namespace morva::qvz {
namespace {

using namespace std::chrono_literals;

template <typename T>
std::vector<std::uint8_t> bytesOf(const T& record) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&record);
    return {begin, begin + sizeof record};
}

TEST(SetGeometricSize, SetsSizeAndValidAreaOnly) {
    GEOMETRIC_INFO_T geometry;
    std::memset(&geometry, 0x5A, sizeof geometry);
    GEOMETRIC_INFO_T expected = geometry;
    expected.imageWidth = 640;
    expected.imageHeight = 480;
    expected.firstValidX = 0;
    expected.firstValidY = 0;
    expected.lastValidX = 639;
    expected.lastValidY = 479;
    setGeometricSize(geometry, {640, 480});
    EXPECT_EQ(bytesOf(geometry), bytesOf(expected));
    setGeometricSize(geometry, {65535, 1});
    EXPECT_EQ(geometry.lastValidX, 65534);
    EXPECT_EQ(geometry.lastValidY, 0);
}

TEST(SetGeometricSize, RefusesSizesTheRecordCannotHold) {
    const struct {
        Size size;
        const char* message;
    } cases[] = {
        {{0, 0}, "Size dimensions must be greater than 0"},
        {{10, -1}, "Size dimensions must be greater than 0"},
        {{65536, 10}, "Size dimensions must not exceed USHRT_MAX (65535)"},
        {{1, 1 << 30}, "Size dimensions must not exceed USHRT_MAX (65535)"},
    };
    for (const auto& c : cases) {
        GEOMETRIC_INFO_T geometry{};
        try {
            setGeometricSize(geometry, c.size);
            ADD_FAILURE() << c.size << " accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message) << c.size;
        }
        EXPECT_EQ(geometry.imageWidth, 0) << c.size;
    }
}

TEST(SetImageTimeInfo, SecondsMillisecondsAndBias) {
    IMAGEINFO_T info;
    std::memset(&info, 0x5A, sizeof info);
    IMAGEINFO_T expected = info;
    expected.imageTime = 1700000000;
    expected.imageMilliTime = 123;
    expected.timeZoneBias = -60;
    setImageTimeInfo(info, std::chrono::system_clock::time_point(1700000000s + 123456us), 60min);
    EXPECT_EQ(bytesOf(info), bytesOf(expected));
    setImageTimeInfo(info, std::chrono::system_clock::time_point(5s), -330min);
    EXPECT_EQ(info.imageMilliTime, 0u);
    EXPECT_EQ(info.timeZoneBias, 330);
}

// A header with distinct bytes in every number it holds.
class SwapHeader : public ::testing::Test {
protected:
    SwapHeader() {
        std::memcpy(&header.formatId, "QVZ", 4);
        std::memcpy(header.creator, "creator", 7);
        header.version = 101;
        header.indexEntries = 0x01020304;
        header.swapIndicator = 1;
        header.headerCrc = 0xA1B2C3D4;
        swapped = header;
    }

    tagVEXOFILEHEAD header{};
    tagVEXOFILEHEAD swapped{};
    WritableBytes bytes{reinterpret_cast<std::uint8_t*>(&swapped), sizeof swapped};
};

TEST_F(SwapHeader, HeaderListReversesEveryNumberMagicIncluded) {
    swapStruct(bytes, swapInfoVexoFileHeader);
    EXPECT_EQ(swapped.version, VEXO::dEndian(101));
    EXPECT_EQ(swapped.indexEntries, 0x04030201u);
    EXPECT_EQ(swapped.swapIndicator, 0x0100);
    EXPECT_EQ(swapped.headerCrc, 0xD4C3B2A1u);
    EXPECT_EQ(std::memcmp(swapped.creator, header.creator, sizeof header.creator), 0);
    EXPECT_FALSE(isHeaderQvz(&swapped));  // the magic was swapped as a number
    swapStruct(bytes, swapInfoVexoFileHeader);
    EXPECT_EQ(bytesOf(swapped), bytesOf(header));
}

TEST_F(SwapHeader, KeepMagicListLeavesTheMagic) {
    swapStruct(bytes, swapInfoVexoFileHeaderKeepMagic);
    EXPECT_TRUE(isHeaderQvz(&swapped));
    EXPECT_EQ(swapped.version, VEXO::dEndian(101));
}

TEST(SwapStruct, IndexListReversesTheEntrysNumbers) {
    tagVEXOFILEINDEX entry{};
    entry.mainTag = 0x0102;
    entry.subTag = 2;
    entry.dataOffset = 192;
    entry.dataCrc = 0x11223344;
    swapStruct({reinterpret_cast<std::uint8_t*>(&entry), sizeof entry}, swapInfoVexoFileIndex);
    EXPECT_EQ(entry.mainTag, 0x0201);
    EXPECT_EQ(entry.subTag, 0x0200);
    EXPECT_EQ(entry.dataOffset, VEXO::dEndian(192));
    EXPECT_EQ(entry.dataCrc, 0x44332211u);
}

TEST(SwapStruct, ADescriptorLongerThanTheRecordChangesNothing) {
    std::vector<std::uint8_t> record{1, 2, 3, 4, 5, 6, 7};
    const std::vector<std::uint8_t> before = record;
    const std::int16_t descriptor[] = {-2, 1, -2, 0};  // 9 bytes
    EXPECT_THROW(swapStruct(record, descriptor), std::out_of_range);
    EXPECT_EQ(record, before);
    EXPECT_THROW(swapStruct({record.data(), 63}, swapInfoVexoFileHeader), std::out_of_range);
    const std::int16_t fits[] = {-1, 1, -2, 0};  // 7 bytes
    swapStruct(record, fits);
    EXPECT_EQ(record, (std::vector<std::uint8_t>{2, 1, 3, 7, 6, 5, 4}));
}

TEST(IsHeaderQvz, ComparesTheStoredMagic) {
    EXPECT_TRUE(isHeaderQvz("QVZ\0rest"));
    EXPECT_FALSE(isHeaderQvz("QVZ!"));
    EXPECT_FALSE(isHeaderQvz("JQD\0"));
    EXPECT_FALSE(isHeaderQvz(nullptr));
}

TEST(CreateDefaultBasicData, GenericSensorRecord) {
    const auto before = std::chrono::system_clock::now();
    const BASIC_IMAGE_DATA_T basic = createDefaultBasicData({160, 120});
    const auto after = std::chrono::system_clock::now();

    const GEOMETRIC_INFO_T& geometry = basic.geometricInfo;
    EXPECT_EQ(geometry.pixelSize, 2);
    EXPECT_EQ(geometry.imageWidth, 160);
    EXPECT_EQ(geometry.imageHeight, 120);
    EXPECT_EQ(geometry.lastValidX, 159);
    EXPECT_EQ(geometry.lastValidY, 119);
    EXPECT_EQ(geometry.detectorDeep, 2);
    EXPECT_EQ(geometry.minMeasRadius, 3);
    EXPECT_EQ(geometry.frameCtr, 0);

    EXPECT_EQ(basic.objectParams.emissivity, 1.0f);
    EXPECT_EQ(basic.objectParams.ambTemp, 295.15f);
    EXPECT_EQ(basic.objectParams.atmTemp, 293.15f);
    EXPECT_EQ(basic.objectParams.extOptTemp, 298.15f);
    EXPECT_EQ(basic.objectParams.relHum, 0.5f);
    EXPECT_EQ(basic.objectParams.convCoeff, 6.0f);

    EXPECT_EQ(basic.calibParams.typeOfPixelValues, 1);
    EXPECT_EQ(basic.calibParams.R, 184300.0f);
    EXPECT_EQ(basic.calibParams.B, 1436.5f);
    EXPECT_EQ(basic.calibParams.beta2, -0.006677f);
    EXPECT_EQ(basic.calibParams.X, 1.9f);
    EXPECT_EQ(basic.calibParams.TMax, 393.15f);
    EXPECT_EQ(basic.calibParams.TBlue, 218.15f);
    EXPECT_EQ(basic.calibParams.presPrec, 1);
    EXPECT_STREQ(basic.calibInfo.cameraName, "Logo image");
    EXPECT_STREQ(basic.calibInfo.lensSn, "No Lens");

    EXPECT_EQ(basic.adjustParams.normOffset, -3000);
    EXPECT_EQ(basic.adjustParams.normGain, 0.0125f);
    EXPECT_EQ(basic.adjustParams.ipixUnderflow, 4);
    EXPECT_EQ(basic.adjustParams.ipixOverflow, 65535);
    EXPECT_EQ(basic.presentParams.level, 32769);
    EXPECT_EQ(basic.presentParams.span, 65529);
    EXPECT_EQ(basic.presentParams.useHistogram, 1);
    EXPECT_EQ(basic.displayParams.zoomFactor, 1.0f);
    EXPECT_EQ(basic.displayParams.yxPixRatio, 0.0f);

    EXPECT_GE(basic.imageInfo.imageTime,
              static_cast<std::uint32_t>(std::chrono::system_clock::to_time_t(before)));
    EXPECT_LE(basic.imageInfo.imageTime,
              static_cast<std::uint32_t>(std::chrono::system_clock::to_time_t(after)));
    EXPECT_LT(basic.imageInfo.imageMilliTime, 1000u);
    EXPECT_EQ(basic.imageInfo.timeZoneBias, 0);

    EXPECT_STREQ(basic.distrData.imgName, "Logo Image");
    EXPECT_EQ(basic.distrData.distrLive, 1);
    EXPECT_EQ(basic.distrData.curGlobalOffset, -3000);
    EXPECT_EQ(basic.distrData.curGlobalGain, 0.0125f);
    EXPECT_EQ(basic.distrData.regulMethodMask, 1);
    EXPECT_EQ(basic.distrData.focusDistance, 2.0f);

    // Everything not listed stays zero.
    const auto tail = bytesOf(basic.extendedImageInfo);
    EXPECT_EQ(tail, std::vector<std::uint8_t>(tail.size(), 0));
}

TEST(CreateDefaultBasicData, RefusesAnEmptySize) {
    EXPECT_THROW(
        {
            try {
                createDefaultBasicData({0, 0});
            } catch (const std::invalid_argument& error) {
                EXPECT_STREQ(error.what(), "Size dimensions must be greater than 0");
                throw;
            }
        },
        std::invalid_argument);
}

TEST(CreateDefaultFusionData, FusionAreaFollowsTheBasicData) {
    const FUSION_DATA_T fusion = createDefaultFusionData(createDefaultBasicData({320, 240}));
    EXPECT_EQ(fusion.zoomFactor, 1.0f);
    EXPECT_EQ(fusion.blend, 0.5f);
    EXPECT_EQ(fusion.fusionMode, 3);
    EXPECT_EQ(fusion.hcfAlpha, 2.0f);
    EXPECT_EQ(fusion.firstFusionX, 0);
    EXPECT_EQ(fusion.lastFusionX, 319);
    EXPECT_EQ(fusion.lastFusionY, 239);
    EXPECT_EQ(fusion.swapPattern, 0);
    EXPECT_EQ(fusion.validModes, 0u);
}

TEST(CreateDefaultPalette, GreyRampWithItsHeader) {
    const auto [palette, bytes] = createDefaultPalette();
    ASSERT_EQ(static_cast<void*>(palette), static_cast<void*>(bytes.get()));
    EXPECT_EQ(palette->noOfColors, 224);
    EXPECT_EQ(palette->swapPattern, 53);
    EXPECT_EQ(palette->useUnderOverflow, 3);
    EXPECT_EQ(palette->aboveSpanColorCb, 89);
    EXPECT_EQ(palette->belowSpanColorY, 26);
    EXPECT_EQ(palette->overflowColorCr, 216);
    EXPECT_EQ(palette->isotherm1ColorY, 100);
    EXPECT_EQ(palette->isotherm2ColorCb, 98);
    EXPECT_STREQ(palette->filename, "default");
    EXPECT_STREQ(palette->description, "default");

    const auto* colors = reinterpret_cast<const std::uint8_t*>(bytes.get()) + 112;
    EXPECT_EQ(colors[0], 16);
    EXPECT_EQ(colors[3 * 1], 16);
    EXPECT_EQ(colors[3 * 112], 16 + 112 * 55 / 56);
    EXPECT_EQ(colors[3 * 223], 235);
    for (int i = 0; i < 224; ++i) {
        ASSERT_EQ(colors[3 * i + 1], 128) << i;
        ASSERT_EQ(colors[3 * i + 2], 128) << i;
        if (i > 0) {
            ASSERT_GE(colors[3 * i], colors[3 * (i - 1)]) << i;
        }
    }
}

// The default records, as blocks of a container written by the image-file library, read back unchanged in
// either byte order of the container.
TEST(DefaultRecords, SurviveTheContainerWriterAndReader) {
    const BASIC_IMAGE_DATA_T basic = createDefaultBasicData({640, 480});
    const FUSION_DATA_T fusion = createDefaultFusionData(basic);
    auto [palette, paletteBytes] = createDefaultPalette();
    const unsigned paletteSize = static_cast<unsigned>(records::PaletteDataSize(palette->noOfColors));
    const std::vector<std::uint8_t> paletteCopy(
        reinterpret_cast<std::uint8_t*>(paletteBytes.get()),
        reinterpret_cast<std::uint8_t*>(paletteBytes.get()) + paletteSize);

    VEXO::CImageBuffer buffer;
    ASSERT_EQ(buffer.AddPart(QVZ_TAG_BASIC_IMAGE_DATA, 1, reinterpret_cast<const char*>(&basic), sizeof basic,
                             116, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(QVZ_TAG_FUSION, 1, reinterpret_cast<const char*>(&fusion), sizeof fusion, 102,
                             VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(QVZ_TAG_PALETTE, 1, paletteBytes.release(), paletteSize, 105,
                             VEXO::CResourceValue::COPY_TAKE_OVER),
              VEXO::RES_OK);
    const std::vector<test::TaggedBlock> expected{
        {QVZ_TAG_BASIC_IMAGE_DATA, 116, bytesOf(basic)},
        {QVZ_TAG_FUSION, 102, bytesOf(fusion)},
        {QVZ_TAG_PALETTE, 105, paletteCopy},
    };
    for (const bool littleEndian : {false, true}) {
        VEXO::RESULT result = 0;
        const std::vector<std::uint8_t> file = test::writeContainer(buffer, littleEndian, result);
        ASSERT_EQ(result, VEXO::RES_OK);
        EXPECT_EQ(test::readContainer(file, result), expected) << littleEndian;
        EXPECT_EQ(result, VEXO::RES_OK);
    }
}

}  // namespace
}  // namespace morva::qvz
