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
#include <imagefile/system_image/system_image_container.h>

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

// Reads the container into a standalone image and writes what the image extracts with mask 1.
Bytes RecallAndWrite(const Bytes& container) {
    auto buffer = qvz_test::NewBuffer();
    EXPECT_EQ(buffer->ReadBuffer(container.data(), static_cast<unsigned>(container.size())), VEXO::RES_OK);
    CSystemImageContainerTreeless images;
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    EXPECT_EQ(images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    auto out = qvz_test::NewBuffer();
    EXPECT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(out->WriteBuffer(&block, size), VEXO::RES_OK);
    Bytes bytes(block, block + size);
    delete[] block;
    return bytes;
}

class SystemImageRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(SystemImageRoundTrip, SecondAndThirdContainerAreIdentical) {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(8, 6), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(8, 6));
    qvz_test::AddTagged(*source, 34, 1, qvz_test::Record(64, 3), 104);
    qvz_test::AddTagged(*source, 35, 1, qvz_test::Record(20, 4), 100);
    qvz_test::AddTagged(*source, 61, 2, qvz_test::Record(16, 5), 7);
    const Bytes first = qvz_test::WriteImage(*source, {.littleEndian = GetParam()});
    ASSERT_FALSE(first.empty());

    const Bytes second = RecallAndWrite(first);
    const Bytes third = RecallAndWrite(second);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second, third);

    // Nothing was lost: every record of the first container is in the second.
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(second.data(), static_cast<unsigned>(second.size())), VEXO::RES_OK);
    for (int tag : {32, 1, 34, 35, 61}) {
        VEXO::CResourceValue* value = nullptr;
        EXPECT_EQ(read->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(tag), value), VEXO::RES_OK) << tag;
    }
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

INSTANTIATE_TEST_SUITE_P(ByteOrders, SystemImageRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "LittleEndian" : "BigEndian"; });

}  // namespace
