// A container read into a standalone system image and extracted again: from the second writing on, the
// container bytes no longer change, whatever the byte order of the first.

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/records/palette_data.h>
#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/ext_sensor_data.h>
#include <imagefile/system_image/gps_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <tkv_testing/seed_corpus.h>

#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;

Bytes BasicRecord(std::uint16_t width, std::uint16_t height) {
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = VEXO::MakeGeometricInfo(width, height, 2);
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A record as its bytes, in host order or swapped.
template <typename T>
Bytes RecordBytes(T record, bool swapped, void (*swap)(T&)) {
    if (swapped) {
        swap(record);
    }
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A palette record of three colours, revision 104 as files hold it.
Bytes PaletteRecord(bool swapped) {
    PALETTE_DATA_T header{};
    header.noOfColors = 3;
    header.reversed = 1;
    header.swapPattern = 0x0035;
    header.useUnderOverflow = 2;
    std::memcpy(header.filename, "iron", 5);
    Bytes bytes = RecordBytes(header, swapped, records::SwapPaletteData);
    for (char color : {16, 1, 2, 100, 3, 4, 235, 5, 6}) {
        bytes.push_back(color);
    }
    return bytes;
}

Bytes FusionRecord(bool swapped) {
    FUSION_DATA_T record{};
    record.zoomFactor = 1.25f;
    record.xpanVal = -3;
    record.lastFusionX = 7;
    record.lastFusionY = 5;
    record.swapPattern = 53;
    record.fusionLevel = 30000;
    record.fusionSpan = 1000;
    record.fusionMode = 3;
    record.originalMode = 3;
    record.validModes = 31;
    record.hcfAlpha = 2.0f;
    return RecordBytes(record, swapped, records::SwapFusionData);
}

// The GPS test record, in host order or swapped to the other order.
Bytes GpsRecord(bool swapped) {
    CGpsData part;
    part.GenerateTestData();
    return RecordBytes(*part.GetGpsData(), swapped, records::SwapGpsData);
}

// Reads the container into a standalone image and writes what the image extracts with mask 1 (the fusion
// record too, which images write only when asked).
Bytes RecallAndWrite(const Bytes& container) {
    auto buffer = qvz_test::NewBuffer();
    EXPECT_EQ(buffer->ReadBuffer(container.data(), static_cast<unsigned>(container.size())), VEXO::RES_OK);
    CSystemImageContainerTreeless images;
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    EXPECT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    unsigned old = 0;
    images.GetCurrentSysimg()->SetVisibility(SYSIMG_FUSION_DATA, 0x31, old);
    auto out = qvz_test::NewBuffer();
    EXPECT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(out->WriteBuffer(&block, size), VEXO::RES_OK);
    Bytes bytes(block, block + size);
    delete[] block;
    return bytes;
}

// The infrared block as a big-endian system stores it: header words and 16-bit pixels swapped.
Bytes BigEndianPixels(Bytes block) {
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, block.data(), sizeof info);
    VEXO::SwapGeometricInfo(info);
    std::memcpy(block.data(), &info, sizeof info);
    VEXO::SwapSamples16(block.data() + sizeof info, (block.size() - sizeof info) / 2);
    return block;
}

class SystemImageRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(SystemImageRoundTrip, SecondAndThirdContainerAreIdentical) {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    // The pixel part takes the block in its writer's byte order and keeps it in host order.
    const Bytes pixels = qvz_test::PixelBlock(8, 6);
    qvz_test::AddTagged(*source, 1, 1, GetParam() ? pixels : BigEndianPixels(pixels));
    // Camera records in the container's byte order: the big-endian ones come back in host order.
    const bool swapped = !GetParam();
    qvz_test::AddTagged(*source, 34, 1, PaletteRecord(swapped), 104);
    qvz_test::AddTagged(*source, 42, 1, FusionRecord(swapped), 103);
    qvz_test::AddTagged(*source, 35, 1, qvz_test::Record(20, 4), 100);
    qvz_test::AddTagged(*source, 61, 2, qvz_test::Record(16, 5), 7);
    qvz_test::AddTagged(*source, 43, 1, GpsRecord(!GetParam()), records::kGpsDataRevision);
    const Bytes first = qvz_test::WriteImage(*source, {.littleEndian = GetParam()});
    ASSERT_FALSE(first.empty());

    const Bytes second = RecallAndWrite(first);
    const Bytes third = RecallAndWrite(second);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second, third);

    // Nothing was lost: every record of the first container is in the second.
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(second.data(), static_cast<unsigned>(second.size())), VEXO::RES_OK);
    for (int tag : {32, 1, 34, 35, 42, 43, 61}) {
        VEXO::CResourceValue* value = nullptr;
        EXPECT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value), VEXO::RES_OK) << tag;
    }
    VEXO::CResourceValue* ir = nullptr;
    ASSERT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(1), ir), VEXO::RES_OK);
    EXPECT_EQ(qvz_test::PartBytes(*ir), pixels);
    // The palette and fusion records are what was put in, in host order.
    const std::pair<int, Bytes> expected[] = {{34, PaletteRecord(false)}, {42, FusionRecord(false)}};
    for (const auto& [tag, bytes] : expected) {
        VEXO::CResourceValue* value = nullptr;
        ASSERT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value), VEXO::RES_OK) << tag;
        EXPECT_EQ(qvz_test::PartBytes(*value), bytes) << tag;
    }
    tkv_test::ExpectStoredSeed("system_image_roundtrip",
                               std::string("palette_fusion_") + (GetParam() ? "le" : "be") + ".qvz", first,
                               4096);
}

// The records of the sensor and distance parts, as a standalone image writes them with one reading, one
// scalar and one map of 2 x 3 values active (the first of each: a read record fills the slots from 1).
std::vector<Bytes> SensorAndDistanceRecords() {
    CSystemImageContainerTreeless images;
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    CSystemImage* image = images.GetCurrentSysimg();
    auto* sensors = dynamic_cast<CExternalSensorData*>(image->GetPart(SYSIMG_EXTERNAL_SENSOR_DATA));
    auto* distances = dynamic_cast<CDistanceInfoData*>(image->GetPart(SYSIMG_DISTANCE_INFO_DATA));
    bool active = false;
    CEGeneral* reading = sensors->GetGeneralExtSens(1, active);
    reading->SetActive(true);
    reading->SetQuantity(27);
    reading->SetValue(VEXO::CResourceValue(55.5));
    reading->SetLabel(L"RH");
    distances->GetDISourceScalar(1, active)->SetActive(true);
    CDISourceMap* map = distances->GetDISourceMap(1, active);
    map->SetDistance(new float[6]{1, 2, 3, 4, 5, 6}, 1, 2, 30, 40, 2, 3);
    map->SetActive(true);
    std::vector<Bytes> records;
    for (CSystemImagePart* part :
         {static_cast<CSystemImagePart*>(sensors), static_cast<CSystemImagePart*>(distances)}) {
        VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
        records.push_back(qvz_test::PartBytes(value));
    }
    return records;
}

TEST_P(SystemImageRoundTrip, SensorAndDistanceRecordsComeBackUnchanged) {
    const std::vector<Bytes> records = SensorAndDistanceRecords();
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 44, 1, records[0], 0x0100);
    qvz_test::AddTagged(*source, 50, 1, records[1], 0x0100);
    const Bytes first = qvz_test::WriteImage(*source, {.littleEndian = GetParam()});
    const Bytes second = RecallAndWrite(first);
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(second.data(), static_cast<unsigned>(second.size())), VEXO::RES_OK);
    for (int index : {0, 1}) {
        VEXO::CResourceValue* value = nullptr;
        ASSERT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(index == 0 ? 44 : 50), value), VEXO::RES_OK);
        EXPECT_EQ(qvz_test::PartBytes(*value), records[static_cast<std::size_t>(index)]) << index;
    }
    EXPECT_EQ(RecallAndWrite(second), second);
}

// The gimbal, voice-comment and visible-parameter records come back as they were put in; the voice comment's
// header in host order whatever order it was written in.
TEST_P(SystemImageRoundTrip, GimbalVoiceAndVisibleParameterRecordsSurvive) {
    const bool littleEndian = GetParam();
    const bool hostLittle = std::endian::native == std::endian::little;
    const Bytes gimbal = qvz_test::Record(40, 7);
    Bytes voice = {0x35, 0, 2, 0, 0, 0, 0, 0, 11, 12, 13};
    Bytes voiceHost = voice;
    if (!hostLittle) {
        std::swap(voiceHost[0], voiceHost[1]);
        std::swap(voiceHost[2], voiceHost[3]);
    }
    if (!littleEndian) {
        std::swap(voice[0], voice[1]);
        std::swap(voice[2], voice[3]);
    }
    const std::string text = "0 index\r\n0.param text \"gimbal.gimbalData.rtkFlag\"\r\n";
    Bytes visible = {
        littleEndian ? '\x35' : '\0', littleEndian ? '\0' : '\x35', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    visible.insert(visible.end(), text.begin(), text.end());

    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 52, 1, gimbal, 100);
    qvz_test::AddTagged(*source, 36, 1, voice, 100);
    qvz_test::AddTagged(*source, 46, 1, visible, 100);
    const Bytes first = qvz_test::WriteImage(*source, {.littleEndian = littleEndian});
    const Bytes second = RecallAndWrite(first);
    EXPECT_EQ(RecallAndWrite(second), second);

    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(second.data(), static_cast<unsigned>(second.size())), VEXO::RES_OK);
    for (const auto& [tag, expected] :
         {std::pair{52, gimbal}, std::pair{36, voiceHost}, std::pair{46, visible}}) {
        VEXO::CResourceValue* value = nullptr;
        ASSERT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value), VEXO::RES_OK) << tag;
        EXPECT_EQ(qvz_test::PartBytes(*value), expected) << tag;
        EXPECT_EQ(value->GetRevision(), 100u) << tag;
    }
}

TEST_P(SystemImageRoundTrip, GpsRecordOfEitherOrderIsRecalledInHostOrder) {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 43, 1, GpsRecord(GetParam()), records::kGpsDataRevision);
    const Bytes container = qvz_test::WriteImage(*source, {.littleEndian = true});
    auto buffer = qvz_test::NewBuffer();
    ASSERT_EQ(buffer->ReadBuffer(container.data(), static_cast<unsigned>(container.size())), VEXO::RES_OK);
    CSystemImageContainerTreeless images;
    ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    const auto* gps = dynamic_cast<CGpsData*>(images.GetCurrentSysimg()->GetPart(SYSIMG_GPS_DATA));
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->GetGpsData()->latitude, 11.1);
    EXPECT_EQ(gps->GetGpsData()->swapPattern, 0x35);
    EXPECT_STREQ(gps->GetGpsData()->mapDatum, "Kelvasby");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SystemImageRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LittleEndian" : "BigEndian"; });

}  // namespace
