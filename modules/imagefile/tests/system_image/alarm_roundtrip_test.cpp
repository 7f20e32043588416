// The alarm record through the container: written by a standalone image, stored in either byte order, read
// into another image by a recall and extracted again unchanged; a corrupt alarm record is refused while the
// image's other records load.

#include <cstring>
#include <string>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/records/alarm_data.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <tkv_testing/seed_corpus.h>

#include "../measurement/alarm_record_support.h"
#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
constexpr int kAlarmTag = 41;

Bytes BasicRecord() {
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = VEXO::MakeGeometricInfo(8, 6, 2);
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// The record of a humidity alarm and a measurement-function alarm, in host order.
Bytes AlarmRecord() {
    CSystemImageContainerTreeless images;
    EXPECT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    CAlarmData* part = GetAlarmData(images.GetCurrentSysimg());
    bool active = false;
    CAMeasFunc* m = part->GetMeasFuncAlarm(1, active);
    m->SetActive(true);
    m->SetMeasFunc(MFUNC_SPOT, 2, MFR_VALUE);
    m->SetThresholdTemp(310.0f);
    m->SetLabel(L"spot hot");
    CAHumidity* h = part->GetHumidityAlarm(1, active);
    h->SetActive(true);
    h->SetAirParams(296.0f, 0.55f, 0.9f, true);
    h->SetHysteresis(2.0f);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
    return qvz_test::PartBytes(value);
}

struct Recalled {
    CSystemImageContainerTreeless images;
    Bytes alarms;  // the alarm record extracted again; empty when there is none
};

void Recall(const Bytes& container, Recalled& out) {
    auto buffer = qvz_test::NewBuffer();
    ASSERT_EQ(buffer->ReadBuffer(container.data(), static_cast<unsigned>(container.size())), VEXO::RES_OK);
    ASSERT_EQ(out.images.InitStandalone({}), VEXO::RES_OK);
    ASSERT_EQ(out.images.RecallBuffer(*buffer, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    auto extracted = qvz_test::NewBuffer();
    ASSERT_EQ(out.images.GetCurrentSysimg()->ExtractToBuffer(*extracted, EXTRACT_RADIOMETRIC, 0),
              VEXO::RES_OK);
    VEXO::CResourceValue* value = nullptr;
    if (extracted->GetPartValue(static_cast<QVZ_TAG_MAIN_T>(kAlarmTag), value) == VEXO::RES_OK) {
        out.alarms = qvz_test::PartBytes(*value);
    }
}

class AlarmRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(AlarmRoundTrip, RecordComesBackInHostOrder) {
    const Bytes record = AlarmRecord();
    const bool hostOrder = GetParam();
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, kAlarmTag, 1, hostOrder ? record : alarm_test::SwappedAlarmRecord(record),
                        records::kAlarmRevision);
    const Bytes container = qvz_test::WriteImage(*source, {.littleEndian = hostOrder});
    Recalled recalled;
    Recall(container, recalled);
    EXPECT_EQ(recalled.alarms, record);
    CAlarmData* part = GetAlarmData(recalled.images.GetCurrentSysimg());
    bool active = false;
    ASSERT_NE(part->GetHumidityAlarm(1, active), nullptr);
    EXPECT_TRUE(active);
    EXPECT_EQ(part->GetHumidityAlarm(1, active)->GetHysteresis(), 2.0f);
    EXPECT_EQ(std::wstring(part->GetMeasFuncAlarm(1, active)->GetLabel()), L"spot hot");
    tkv_test::ExpectStoredSeed("system_image_roundtrip",
                               std::string("alarms_") + (hostOrder ? "le" : "be") + ".qvz", container, 4096);
}

TEST_P(AlarmRoundTrip, CorruptAlarmRecordIsRefusedWhileTheImageLoads) {
    const Bytes full = AlarmRecord();
    Bytes record = GetParam() ? full : alarm_test::SwappedAlarmRecord(full);
    record.resize(record.size() - 30);  // the second item runs past the end
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, kAlarmTag, 1, record, records::kAlarmRevision);
    const Bytes container = qvz_test::WriteImage(*source, {.littleEndian = true});
    Recalled recalled;
    Recall(container, recalled);
    CSystemImage* image = recalled.images.GetCurrentSysimg();
    EXPECT_EQ(image->GetInsertResult(SYSIMG_ALARM_DATA), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(image->GetInsertResult(SYSIMG_BASIC_IMAGE_DATA), VEXO::RES_OK);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, AlarmRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "HostOrder" : "OtherOrder"; });

}  // namespace
