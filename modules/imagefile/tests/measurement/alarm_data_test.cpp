// The alarm part: the alarms Init makes, the record it writes from the active alarms, the record read back
// in either byte order, the refusal of a record that does not hold together, push and pop.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/measurement/a_humidity.h>
#include <imagefile/measurement/a_insulation.h>
#include <imagefile/measurement/a_measfunc.h>
#include <imagefile/measurement/alarm_data.h>
#include <imagefile/records/alarm_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"
#include "alarm_record_support.h"

#include <gtest/gtest.h>

namespace {

using Bytes = qvz_test::Bytes;

class AlarmData : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new image whose alarms are all inactive.
    void Fresh() {
        part = nullptr;
        images.reset();
        tree = std::make_unique<VEXO::CServerResourceTree>();
        images = std::make_unique<CSystemImageContainer>(tree.get());
        ASSERT_EQ(images->InitStandalone({}), VEXO::RES_OK);
        part = GetAlarmData(images->GetCurrentSysimg());
        ASSERT_NE(part, nullptr);
    }
    CAHumidity* Humidity(unsigned id) {
        bool active = false;
        return part->GetHumidityAlarm(id, active);
    }
    CAInsulation* Insulation(unsigned id) {
        bool active = false;
        return part->GetInsulationAlarm(id, active);
    }
    CAMeasFunc* MeasFunc(unsigned id) {
        bool active = false;
        return part->GetMeasFuncAlarm(id, active);
    }
    Bytes Extract() {
        VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
        EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::RES_OK);
        EXPECT_EQ(value.GetRevision(), records::kAlarmRevision);
        return qvz_test::PartBytes(value);
    }
    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision = records::kAlarmRevision) {
        VEXO::CResourceValue value(bytes.data(), static_cast<unsigned>(bytes.size()),
                                   VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
    // Three alarms with settings of their own (the first of each kind: a record fills the ids from 1).
    void Configure() {
        CAMeasFunc* m = MeasFunc(1);
        m->SetActive(true);
        m->SetMeasFunc(MFUNC_BOX, 3, MFR_MAX);
        m->SetThresholdTemp(320.5f);
        m->SetAlarmCondition(AM_COND_ABOVE);
        m->SetBeep(true, false);
        m->SetLabel(L"hot box");
        CAHumidity* h = Humidity(1);
        h->SetActive(true);
        h->SetAirParams(295.0f, 0.6f, 0.8f, true);
        h->SetIsoCoverage(4, 0.25f);
        h->SetDuration(12);
        h->SetHysteresis(0.5f);
        CAInsulation* i = Insulation(1);
        i->SetActive(true);
        i->SetInsulationParams(294.0f, 270.0f, 0.7f, true);
        i->SetLabel(L"");
        i->SetIsoIndicatorId(3);
    }
    void ExpectConfigured() {
        MFUNC_TYPE_T type = MFUNC_NONE;
        unsigned id = 0;
        MFRidEnum result = MFR_NONE;
        ASSERT_TRUE(MeasFunc(1)->IsActive());
        MeasFunc(1)->GetMeasFunc(type, id, result);
        EXPECT_EQ(type, MFUNC_BOX);
        EXPECT_EQ(id, 3u);
        EXPECT_EQ(result, MFR_MAX);
        EXPECT_EQ(MeasFunc(1)->GetThresholdTemp(), 320.5f);
        EXPECT_EQ(MeasFunc(1)->GetAlarmCondition(), AM_COND_ABOVE);
        bool audio = false;
        bool visual = true;
        MeasFunc(1)->GetBeep(audio, visual);
        EXPECT_TRUE(audio);
        EXPECT_FALSE(visual);
        EXPECT_EQ(std::wstring(MeasFunc(1)->GetLabel()), L"hot box");
        ASSERT_TRUE(Humidity(1)->IsActive());
        float p[3] = {};
        Humidity(1)->GetAirParams(p[0], p[1], p[2]);
        EXPECT_EQ(p[0], 295.0f);
        EXPECT_EQ(p[1], 0.6f);
        EXPECT_EQ(p[2], 0.8f);
        unsigned box = 0;
        float coverage = 0;
        Humidity(1)->GetIsoCoverage(box, coverage);
        EXPECT_EQ(box, 4u);
        EXPECT_EQ(coverage, 0.25f);
        EXPECT_EQ(Humidity(1)->GetDuration(), 12u);
        EXPECT_EQ(Humidity(1)->GetHysteresis(), 0.5f);
        ASSERT_TRUE(Insulation(1)->IsActive());
        EXPECT_FLOAT_EQ(Insulation(1)->GetInsulationTemp(), 294.0f - 0.3f * 24.0f);
        EXPECT_EQ(Insulation(1)->GetIsoIndicatorId(), 3u);
        EXPECT_EQ(std::wstring(Insulation(1)->GetLabel()), L"");
        for (CMarkerBase* m : {static_cast<CMarkerBase*>(MeasFunc(2)), static_cast<CMarkerBase*>(Humidity(2)),
                               static_cast<CMarkerBase*>(Insulation(2))}) {
            EXPECT_FALSE(m->IsActive()) << m->FuncType() << "." << m->Id();
        }
    }

    std::unique_ptr<VEXO::CServerResourceTree> tree;
    std::unique_ptr<CSystemImageContainer> images;
    CAlarmData* part = nullptr;
};

TEST_F(AlarmData, InitMakesTwoInactiveAlarmsOfEachKindBelowTheirFolders) {
    VEXO::CServerResource* node = part->GetPartNode();
    ASSERT_NE(node, nullptr);
    for (const char* path :
         {"measfunc.1", "measfunc.2", "humidity.1", "humidity.2", "insulation.1", "insulation.2"}) {
        VEXO::OpenedNode child;
        EXPECT_EQ(node->OpenChild(VEXO::CResourcePath(path), child.out()), VEXO::RES_OK) << path;
    }
    for (CMarkerBase* m = part->GetAlarmList()->GetMarkerList(); m != nullptr; m = m->GetNext()) {
        EXPECT_FALSE(m->IsActive());
    }
    EXPECT_FLOAT_EQ(Humidity(1)->GetDewpoint(), 282.419617f);
    EXPECT_FLOAT_EQ(Humidity(1)->GetThreshold(), 282.419617f);
    EXPECT_EQ(MeasFunc(3), nullptr);
    bool active = true;
    EXPECT_EQ(part->GetAlarm(ALARM_HUMIDITY, 2, active), Humidity(2));
    EXPECT_FALSE(active);

    // Nothing active: no record, and the info leaves version and presence alone.
    VEXO::CResourceValue value;
    EXPECT_EQ(part->ExtractDataBlock(value, 0, 0), VEXO::ERR_NOT_FOUND);
    unsigned version = 77;
    unsigned size = 5;
    bool present = false;
    EXPECT_EQ(part->GetDataBlockInfo(version, size, present), VEXO::RES_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(version, 77u);
    EXPECT_FALSE(present);
}

TEST_F(AlarmData, OneHumidityAlarmWritesItsItemLayout) {
    Humidity(1)->SetActive(true);
    Humidity(1)->SetLabel(L"A");
    const Bytes bytes = Extract();
    ASSERT_EQ(bytes.size(), 74u);
    const auto u16 = [&](std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    EXPECT_EQ(u16(0), 1);
    EXPECT_EQ(u16(2), 8);
    EXPECT_EQ(u16(4), 16);
    const std::size_t item = 8;
    EXPECT_EQ(u16(item + 0), 0);  // the last item
    EXPECT_EQ(u16(item + 2), 0x100);
    EXPECT_EQ(u16(item + 4), 24);
    EXPECT_EQ(u16(item + 6), 8);  // "A", its zero, padding
    EXPECT_EQ(u16(item + 8), 48);
    EXPECT_EQ(u16(item + 10), ALARM_HUMIDITY);
    EXPECT_EQ(u16(item + 12), 1);
    const std::size_t props = item + 48;
    EXPECT_EQ(u16(props), 1);
    EXPECT_EQ(u16(props + 2), 6);
    EXPECT_EQ(bytes[props + 4], 0);  // audio
    EXPECT_EQ(bytes[props + 5], 1);  // visual
    EXPECT_EQ(u16(props + 6), 2);
    EXPECT_EQ(u16(props + 8), 0);
}

TEST_F(AlarmData, RecordComesBackInEitherByteOrder) {
    Configure();
    const Bytes record = Extract();
    for (const Bytes& bytes : {record, alarm_test::SwappedAlarmRecord(record)}) {
        Fresh();
        ASSERT_EQ(Insert(bytes), VEXO::RES_OK);
        ExpectConfigured();
        EXPECT_EQ(Extract(), record);
    }
}

TEST_F(AlarmData, SurplusItemsAreSkippedAndMissingAlarmsSwitchedOff) {
    for (unsigned id : {1u, 2u}) {
        Humidity(id)->SetActive(true);
    }
    Insulation(1)->SetActive(true);
    Bytes three = Extract();
    // A third humidity item (a copy of the second) goes beyond the count of 2.
    const std::size_t itemSize = 16 + 24 + 8 + 18;
    const std::size_t second = 8 + itemSize;
    three.insert(three.begin() + static_cast<long>(second + itemSize),
                 three.begin() + static_cast<long>(second),
                 three.begin() + static_cast<long>(second + itemSize));
    Fresh();
    MeasFunc(1)->SetActive(true);
    ASSERT_EQ(Insert(three), VEXO::RES_OK);
    EXPECT_TRUE(Humidity(1)->IsActive());
    EXPECT_TRUE(Humidity(2)->IsActive());
    EXPECT_TRUE(Insulation(1)->IsActive());
    EXPECT_FALSE(MeasFunc(1)->IsActive());
}

// Corruptions of a valid record, each refused whole with the alarms as they were.
struct Corruption {
    const char* name;
    std::function<void(Bytes&)> apply;
    unsigned revision = records::kAlarmRevision;
};

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
}
void PutFloat(Bytes& b, std::size_t at, float v) {
    std::memcpy(b.data() + at, &v, 4);
}

TEST_F(AlarmData, CorruptRecordsAreRefusedWhole) {
    Humidity(1)->SetActive(true);
    MeasFunc(1)->SetActive(true);
    const Bytes good = Extract();  // measfunc 1 at 8 (58 bytes), humidity 1 at 66 (66 bytes)
    ASSERT_EQ(good.size(), 8u + 58u + 66u);
    const std::size_t m = 8;
    const std::size_t h = 66;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Corruption cases[] = {
        {"truncated", [](Bytes& b) { b.erase(b.end() - 20, b.end()); }},
        {"header only", [](Bytes& b) { b.erase(b.begin() + 6, b.end()); }},
        {"endian word", [](Bytes& b) { Put16(b, 0, 7); }},
        {"first offset", [](Bytes& b) { Put16(b, 2, 2); }},
        {"item header size", [](Bytes& b) { Put16(b, 4, 12); }},
        {"next offset loops", [&](Bytes& b) { Put16(b, m, 4); }},
        {"kind size past end", [&](Bytes& b) { Put16(b, h + 4, 4000); }},
        {"label past end", [&](Bytes& b) { Put16(b, h + 6, 0xFFF0); }},
        {"properties past end", [&](Bytes& b) { Put16(b, h + 8, 0xFFF0); }},
        {"property loops", [&](Bytes& b) { Put16(b, h + 48 + 2, 1); }},
        {"condition", [&](Bytes& b) { Put16(b, m + 16, 9); }},
        {"function type", [&](Bytes& b) { Put16(b, m + 16 + 4, 6); }},
        {"result id", [&](Bytes& b) { Put16(b, m + 16 + 8, 3); }},
        {"threshold", [&](Bytes& b) { PutFloat(b, m + 16 + 12, nan); }},
        {"humidity 0", [&](Bytes& b) { PutFloat(b, h + 16 + 8, 0.0f); }},
        {"level 0", [&](Bytes& b) { PutFloat(b, h + 16 + 12, 0.0f); }},
        {"air temperature", [&](Bytes& b) { PutFloat(b, h + 16 + 4, -5.0f); }},
        {"coverage threshold", [&](Bytes& b) { PutFloat(b, h + 16 + 20, nan); }},
        {"hysteresis", [&](Bytes& b) { PutFloat(b, h + 48 + 14, nan); }},
        {"label character", [&](Bytes& b) { PutFloat(b, h + 40, nan); }},
        {"major version", [](Bytes&) {}, 0x0200},
    };
    for (const Corruption& c : cases) {
        Fresh();
        Insulation(1)->SetActive(true);
        Bytes bytes = good;
        c.apply(bytes);
        EXPECT_EQ(Insert(bytes, c.revision), VEXO::ERR_BAD_DATA) << c.name;
        EXPECT_TRUE(Insulation(1)->IsActive()) << c.name;
        EXPECT_FALSE(Humidity(1)->IsActive()) << c.name;
    }
    Fresh();
    EXPECT_EQ(Insert(good), VEXO::RES_OK);
    EXPECT_TRUE(Humidity(1)->IsActive());
}

TEST_F(AlarmData, PopRestoresWhatPushSaved) {
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    images->GetCurrentSysimg()->SetDistrState(2);  // a push counts against a distribution state
    Humidity(2)->SetActive(true);
    Humidity(2)->SetDuration(3);
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    Humidity(2)->SetDuration(9);
    Humidity(2)->SetActive(false);
    Insulation(1)->SetActive(true);
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_TRUE(Humidity(2)->IsActive());
    EXPECT_EQ(Humidity(2)->GetDuration(), 3u);
    EXPECT_FALSE(Insulation(1)->IsActive());
    EXPECT_EQ(part->SetInvalid(), VEXO::RES_OK);
    EXPECT_FALSE(Humidity(2)->IsActive());
}

std::vector<std::string> gPrinted;

void Capture(unsigned /*indent*/, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gPrinted.emplace_back(line);
}

TEST_F(AlarmData, PrintDataNamesEveryStructureOfTheRecord) {
    gPrinted.clear();
    EXPECT_EQ(part->PrintData(0, Capture), VEXO::ERR_NOT_FOUND);
    EXPECT_TRUE(gPrinted.empty());
    Humidity(1)->SetActive(true);
    MeasFunc(2)->SetActive(true);
    EXPECT_EQ(part->PrintData(0, Capture), VEXO::RES_OK);
    for (const char* name :
         {"ALARMS_HDR_T {", "ALARM_HDR_T {", "AM_MEASFUNC_DEF_DATA_T {", "AM_HUMIDITY_DEF_DATA_T {",
          "AM_PROPERTY_T {", "AM_PROPERTY_BEEP_T {", "AM_PROPERTY_TRANSIENT_T {"}) {
        EXPECT_NE(std::find(gPrinted.begin(), gPrinted.end(), name), gPrinted.end()) << name;
    }
}

// Settings kept below the tree's registry branch reach the alarms Init makes.
TEST(AlarmDataRegistry, InitTakesTheRegistrySettings) {
    VEXO::CServerResourceTree tree;
    VEXO::CServerResource* node = tree.OpenServerRoot();
    for (const char* name : {"registry", "image", "sysimgInstances", "main", "alarms", "humidity", "1"}) {
        auto* child =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(node, child), VEXO::RES_OK);
        node->Close();
        node = child;
    }
    ASSERT_EQ(VEXO::AddChild(node, new VEXO::CServerResource("active", VEXO::CResourceValue(true),
                                                             VEXO::CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(node, new VEXO::CServerResource("atmTemp", VEXO::CResourceValue(300.0),
                                                             VEXO::CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(node, new VEXO::CServerResource("duration", VEXO::CResourceValue(9),
                                                             VEXO::CResource::RES_DEFAULT)),
              VEXO::RES_OK);
    node->Close();
    {
        CSystemImageContainer images(&tree);
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        bool active = false;
        CAHumidity* humidity = GetAlarmData(images.GetCurrentSysimg())->GetHumidityAlarm(1, active);
        ASSERT_NE(humidity, nullptr);
        EXPECT_TRUE(active);
        float p[3] = {};
        humidity->GetAirParams(p[0], p[1], p[2]);
        EXPECT_EQ(p[0], 300.0f);
        EXPECT_EQ(humidity->GetDuration(), 9u);
        EXPECT_FALSE(GetAlarmData(images.GetCurrentSysimg())->GetHumidityAlarm(2, active)->IsActive());
    }
}

}  // namespace
