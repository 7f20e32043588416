// The external-sensor part: its readings, the record in both byte orders, crafted records and the leaves.

#include <imagefile/system_image/ext_sensor_data.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <imagefile/system_image/ext_sensor_instr.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "../../src/system_image/record_walk.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;
using Bytes = std::vector<char>;

// Writes little records of a chosen byte order.
struct RecordBuilder {
    bool swap = false;
    Bytes bytes;
    template <typename T>
    void Put(std::size_t offset, T value) {
        if (bytes.size() < offset + sizeof value) {
            bytes.resize(offset + sizeof value);
        }
        if (swap) {
            value = sysimg::RecordReader::Swap(value);
        }
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
};

struct SensorEntry {
    std::uint16_t revision = 0x0101;
    std::uint16_t type = 1;
    std::uint16_t id = 1;
    std::uint16_t state = 1;
    std::uint16_t quantity = 13;
    std::uint16_t aux = 0;
    std::uint16_t meas = 0;
    double value = 21.5;
    std::u32string label = U"Temp";
};

// A record with the given entries; next fields chain them, the last one 0.
Bytes SensorRecord(const std::vector<SensorEntry>& entries, bool swap = false) {
    RecordBuilder b{swap, {}};
    b.Put<std::uint16_t>(0, 1);
    b.Put<std::uint16_t>(2, 8);
    b.Put<std::uint16_t>(4, 16);
    b.Put<std::uint16_t>(6, 0);
    std::size_t pos = 8;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SensorEntry& e = entries[i];
        const unsigned labelSize = (static_cast<unsigned>(e.label.size()) * 4 + 8) & ~7u;
        const unsigned dataSize = 80;
        const unsigned next = i + 1 == entries.size() ? 0 : 16 + dataSize + labelSize;
        b.Put<std::uint16_t>(pos, static_cast<std::uint16_t>(next));
        b.Put<std::uint16_t>(pos + 2, e.revision);
        b.Put<std::uint16_t>(pos + 4, dataSize);
        b.Put<std::uint16_t>(pos + 6, static_cast<std::uint16_t>(labelSize));
        b.Put<std::uint16_t>(pos + 10, e.type);
        b.Put<std::uint16_t>(pos + 12, e.id);
        const std::size_t data = pos + 16;
        b.bytes.resize(data + dataSize + labelSize);
        b.Put<std::uint16_t>(data, e.state);
        b.Put<std::uint16_t>(data + 2, e.quantity);
        b.Put<std::uint16_t>(data + 4, e.aux);
        b.Put<std::uint16_t>(data + 6, e.meas);
        std::memcpy(b.bytes.data() + data + 8, "probe", 5);
        b.Put<std::uint64_t>(data + 24, 0x0102030405060708ull);
        b.Put<std::uint32_t>(data + 32, 1700000000u);
        b.Put<std::uint16_t>(data + 44, 12);
        b.Put<std::uint16_t>(data + 46, 34);
        b.Put<std::uint16_t>(data + 52, 3);
        b.Put<std::uint16_t>(data + 54, 2);
        b.Put<std::uint16_t>(data + 58, 1);
        b.Put<std::int16_t>(data + 62, -3);
        b.Put<std::uint32_t>(data + 68, 8);
        b.Put<std::uint64_t>(data + 72, std::bit_cast<std::uint64_t>(e.value));
        for (std::size_t c = 0; c < e.label.size(); ++c) {
            b.Put<std::uint32_t>(data + dataSize + 4 * c, e.label[c]);
        }
        pos = data + dataSize + labelSize;
        b.bytes.resize(pos);
    }
    return b.bytes;
}

class ExtSensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        part = dynamic_cast<CExternalSensorData*>(
            container.GetCurrentSysimg()->GetPart(SYSIMG_EXTERNAL_SENSOR_DATA));
        ASSERT_NE(part, nullptr);
    }
    VEXO::RESULT Insert(const Bytes& record, unsigned revision = 0x0100) {
        CResourceValue value(record.data(), static_cast<unsigned>(record.size()), CResourceValue::COPY_OWN,
                             CResourceValue::HINT_NONE, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
    CEGeneral* Sensor(unsigned id) const {
        bool active = false;
        return part->GetGeneralExtSens(id, active);
    }
    VEXO::OpenedNode Leaf(const std::string& path) const {
        VEXO::OpenedNode node;
        EXPECT_EQ(part->GetPartNode()->OpenChild(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK)
            << path;
        return node;
    }
    std::pair<VEXO::RESULT, CResourceValue> Get(const std::string& path) const {
        return VEXO::GetResourceValue(Leaf(path).get());
    }
    VEXO::RESULT Set(const std::string& path, const CResourceValue& value) const {
        return Leaf(path)->Set(value);
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CExternalSensorData* part = nullptr;
};

TEST_F(ExtSensorTest, InitMakesEightInactiveReadingsLabelledBySlot) {
    ASSERT_NE(part->GetExtSensorList(), nullptr);
    ASSERT_EQ(part->GetExtSensorList()->size(), 8u);
    for (unsigned id = 1; id <= 8; ++id) {
        bool active = true;
        const CEGeneral* sensor = part->GetGeneralExtSens(id, active);
        ASSERT_NE(sensor, nullptr);
        EXPECT_FALSE(active);
        EXPECT_EQ(sensor->GetLabel(), std::to_wstring(id));
    }
    EXPECT_EQ(Sensor(9), nullptr);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::ERR_NOT_FOUND);
}

TEST_F(ExtSensorTest, OneActiveReadingMakesA128ByteRecord) {
    CEGeneral* sensor = Sensor(2);
    sensor->SetActive(true);
    sensor->SetLabel(L"Temp");
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(out.GetSize(), 128u);
    EXPECT_EQ(out.GetRevision(), 0x0100u);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(out.GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    const sysimg::RecordReader in(bytes, size, false);
    EXPECT_EQ(in.Get<std::uint16_t>(8), 0u);  // next of the last entry
    EXPECT_EQ(in.Get<std::uint16_t>(10), 0x0101u);
    EXPECT_EQ(in.Get<std::uint16_t>(20), 2u);  // id
}

class ExtSensorByteOrder : public ExtSensorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExtSensorByteOrder, ThreeEntriesFillSlotsOneToThreeAsRecalledReadings) {
    std::vector<SensorEntry> entries(3);
    entries[0].id = 7;
    entries[1].id = 5;
    entries[1].state = 2;
    entries[2].id = 1;
    entries[2].value = -4.25;
    Sensor(6)->SetActive(true);
    ASSERT_EQ(Insert(SensorRecord(entries, GetParam())), VEXO::RES_OK);
    for (unsigned id = 1; id <= 8; ++id) {
        EXPECT_EQ(Sensor(id)->IsActive(), id <= 3) << id;
    }
    const CEGeneral& first = *Sensor(1);
    EXPECT_EQ(first.GetState(), ES_STATE_RECALL_LIVE);
    EXPECT_EQ(Sensor(2)->GetState(), ES_STATE_RECALL_GRABBED);
    EXPECT_EQ(first.GetQuantity(), 13u);
    EXPECT_EQ(first.GetLabel(), L"Temp");
    EXPECT_EQ(first.GetFields().name, "probe");
    EXPECT_EQ(first.GetFields().sensorId, 0x0102030405060708ull);
    EXPECT_EQ(first.GetFields().time, 1700000000u);
    EXPECT_EQ(first.GetFields().x, 12);
    EXPECT_EQ(first.GetFields().y, 34);
    EXPECT_EQ(first.GetValuePrec(), 2);
    EXPECT_TRUE(first.GetValueValid());
    EXPECT_EQ(first.GetUnitPrefix(), -3);
    EXPECT_EQ(first.Value().GetDouble(), 21.5);
    EXPECT_EQ(Sensor(3)->Value().GetDouble(), -4.25);

    // What the part writes reads back the same, in host order.
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    ASSERT_EQ(part->InsertDataBlock(out, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->Value().GetDouble(), -4.25);
    EXPECT_EQ(Sensor(1)->GetFields().sensorId, 0x0102030405060708ull);
    EXPECT_FALSE(Sensor(4)->IsActive());
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExtSensorByteOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Swapped" : "Host"; });

TEST_F(ExtSensorTest, NineEntriesFillEightSlotsAndOtherKindsAreSkipped) {
    std::vector<SensorEntry> entries(9);
    entries.insert(entries.begin(), SensorEntry{.type = 0});
    entries.insert(entries.begin() + 2, SensorEntry{.revision = 0x0201});
    ASSERT_EQ(Insert(SensorRecord(entries)), VEXO::RES_OK);
    for (unsigned id = 1; id <= 8; ++id) {
        EXPECT_TRUE(Sensor(id)->IsActive()) << id;
    }
}

TEST_F(ExtSensorTest, MinorRevisionZeroKeepsThePeakKindInTheAuxInfo) {
    ASSERT_EQ(Insert(SensorRecord({{.revision = 0x0100, .aux = 6, .meas = 9},
                                   {.revision = 0x0101, .aux = 6, .meas = 9},
                                   {.revision = 0x0100, .aux = 5},
                                   {.revision = 0x0100, .aux = 2, .meas = 9}})),
              VEXO::RES_OK);
    EXPECT_EQ(Sensor(1)->GetAuxInfo(), 0u);
    EXPECT_EQ(Sensor(1)->GetMeasInfo(), 4u);
    EXPECT_EQ(Sensor(2)->GetAuxInfo(), 6u);
    EXPECT_EQ(Sensor(2)->GetMeasInfo(), 9u);
    EXPECT_EQ(Sensor(3)->GetMeasInfo(), 3u);
    EXPECT_EQ(Sensor(4)->GetAuxInfo(), 2u);
    EXPECT_EQ(Sensor(4)->GetMeasInfo(), 0u);
}

TEST_F(ExtSensorTest, ShortAndCraftedRecordsAreRefusedWithoutChange) {
    Sensor(5)->SetActive(true);
    const Bytes good = SensorRecord({{}, {}});
    Bytes longData = good;
    longData[8 + 4] = static_cast<char>(0xF0);  // data size past the block
    Bytes longHeader = good;
    longHeader[4] = static_cast<char>(0xF0);  // entry header length past the block
    Bytes cut = good;
    cut.resize(good.size() - 3);
    const std::vector<Bytes> refused = {Bytes(4, 0), longData, longHeader, cut};
    for (const Bytes& record : refused) {
        EXPECT_EQ(Insert(record), VEXO::ERR_BAD_DATA);
        EXPECT_TRUE(Sensor(5)->IsActive());
        EXPECT_FALSE(Sensor(1)->IsActive());
    }
    EXPECT_EQ(Insert(good, 0x0200), VEXO::ERR_BAD_DATA);

    // A first offset past the block holds no entry; every slot goes inactive.
    Bytes farHeader = good;
    farHeader[2] = static_cast<char>(0xFF);
    EXPECT_EQ(Insert(farHeader), VEXO::RES_OK);
    EXPECT_FALSE(Sensor(5)->IsActive());
}

TEST_F(ExtSensorTest, NameTablesCompareExactly) {
    EXPECT_EQ(CExtSensor::ESStringToQuantity("TEMPERATURE"), 13u);
    EXPECT_EQ(CExtSensor::ESStringToQuantity("temperature"), 0u);
    EXPECT_STREQ(CExtSensor::ESQuantityToString(93), "");
    EXPECT_STREQ(CExtSensor::ESQuantityToString(92), "ALTITUDE");
    EXPECT_STREQ(CExtSensor::ESAuxToString(19), "WGBT");
    EXPECT_EQ(CExtSensor::ESStringToMeasInfo("ERROR"), 11u);
    EXPECT_EQ(Sensor(1)->SetState(ES_STATE_LIVE), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(Sensor(1)->SetState(ES_STATE_GRABBED), VEXO::RES_OK);
}

TEST_F(ExtSensorTest, PopWithoutPushAndPushRestoresTheReadings) {
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    Sensor(2)->SetActive(true);
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    Sensor(2)->SetActive(false);
    Sensor(2)->SetQuantity(27);
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_TRUE(Sensor(2)->IsActive());
    EXPECT_EQ(Sensor(2)->GetQuantity(), 0u);
    EXPECT_EQ(Get("general.2.active").second.GetBool(), true);  // the leaves serve the restored reading
}

TEST_F(ExtSensorTest, LeavesConvertAndCompare) {
    Sensor(3)->SetQuantity(13);
    const unsigned before = part->GetChangeCounter();
    EXPECT_EQ(Set("general.3.quantity", CResourceValue("TEMPERATURE")), VEXO::RES_OK);
    EXPECT_EQ(Set("general.3.quantity", CResourceValue("temperature")), VEXO::RES_OK);
    EXPECT_EQ(Set("general.3.quantity", CResourceValue("")), VEXO::RES_OK);
    EXPECT_EQ(part->GetChangeCounter(), before);  // nothing changed, nothing marked
    EXPECT_EQ(Sensor(3)->GetQuantity(), 13u);

    Sensor(3)->SetAuxInfo(2);
    EXPECT_EQ(Set("general.3.auxInfo", CResourceValue("nonsense")), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->GetAuxInfo(), 0u);
    EXPECT_STREQ(Get("general.3.auxInfo").second.GetAscii(), "");

    EXPECT_EQ(Set("general.3.state", CResourceValue("RECALL_LIVE")), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->GetState(), ES_STATE_LIVE);
    Sensor(3)->SetState(static_cast<ES_GENERAL_STATE>(0));
    EXPECT_STREQ(Get("general.3.state").second.GetAscii(), "(error)");

    EXPECT_EQ(Set("general.3.id", CResourceValue("0A:1B:2C:3D:4E:5F:60:71")), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->GetFields().sensorId, 0x0A1B2C3D4E5F6071ull);
    EXPECT_STREQ(Get("general.3.id").second.GetAscii(), "0a:1b:2c:3d:4e:5f:60:71");
    EXPECT_EQ(Set("general.3.id", CResourceValue("0A:1B:2C")), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Set("general.3.id", CResourceValue("1:2:3:4:5:6:7:8")), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->GetFields().sensorId, 0x0102030405060708ull);

    EXPECT_EQ(Set("general.3.name", CResourceValue("abcdefghijklmnopqrst")), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->GetFields().name, "abcdefghijklmno");
    EXPECT_EQ(Sensor(3)->GetFields().sensorId, 0x0102030405060708ull);

    EXPECT_EQ(Set("general.3.time", CResourceValue(12.5)), VEXO::RES_OK);
    EXPECT_EQ(Get("general.3.time").second.GetDouble(), 12.5);
    EXPECT_EQ(Set("general.3.time", CResourceValue(1700000000.123)), VEXO::RES_OK);
    EXPECT_NEAR(Get("general.3.time").second.GetDouble(), 1700000000.122, 1e-6);

    EXPECT_EQ(Set("general.3.x", CResourceValue(70000)), VEXO::RES_OK);
    EXPECT_EQ(Get("general.3.x").second.GetInt(), 4464);
    EXPECT_EQ(Get("general.3.y").second.GetInt(), 0);

    EXPECT_EQ(Set("general.3.measFuncId", CResourceValue(5)), VEXO::RES_OK);
    EXPECT_EQ(Set("general.3.measFuncType", CResourceValue("mbox")), VEXO::RES_OK);
    unsigned type = 0;
    unsigned id = 0;
    Sensor(3)->GetMeasFunc(type, id);
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(Set("general.3.measFuncType", CResourceValue("script")), VEXO::RES_OK);
    EXPECT_STREQ(Get("general.3.measFuncType").second.GetAscii(), "none");

    const unsigned beforeValue = part->GetChangeCounter();
    EXPECT_EQ(Set("general.3.dValue", CResourceValue(0.0)), VEXO::RES_OK);
    EXPECT_EQ(part->GetChangeCounter(), beforeValue);
    EXPECT_EQ(Set("general.3.dValue", CResourceValue(std::nan(""))), VEXO::RES_OK);
    EXPECT_NE(part->GetChangeCounter(), beforeValue);

    EXPECT_EQ(Set("general.3.label", CResourceValue(L"Probe")), VEXO::RES_OK);
    EXPECT_EQ(Sensor(3)->GetLabel(), L"Probe");
    EXPECT_EQ(Set("general.3.active", CResourceValue(true)), VEXO::RES_OK);
    EXPECT_TRUE(Sensor(3)->IsActive());
}

TEST_F(ExtSensorTest, LeafOfAMissingReadingAnswersNotFound) {
    VEXO::OpenedNode leaf = Leaf("general.4.count");
    // The part forgets its readings; the leaf stays in the tree.
    ASSERT_EQ(part->Unload(), VEXO::RES_OK);
    CResourceValue out(7);
    EXPECT_EQ(leaf->Get(out), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(leaf->Set(CResourceValue(3)), VEXO::ERR_NOT_FOUND);
}

}  // namespace
