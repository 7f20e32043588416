// The distance-information part: its sources, the record in both byte orders, crafted records, the size limit
// of a stored map and the leaves of the sources.

#include <imagefile/system_image/distance_info_data.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "../../src/system_image/record_walk.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;
using Bytes = std::vector<char>;

struct Writer {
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
    void PutFloat(std::size_t offset, float value) {
        Put<std::uint32_t>(offset, std::bit_cast<std::uint32_t>(value));
    }
};

struct Source {
    std::uint16_t type = 0;
    std::uint16_t id = 1;
    float distance = 2.5f;
    std::int16_t x = 10;
    std::int16_t y = -20;
    std::uint16_t height = 0;  // map grid
    std::uint16_t width = 0;
    std::uint16_t revision = 0x0100;
};

Bytes DistanceRecord(const std::vector<Source>& sources, bool swap = false) {
    Writer w{swap, {}};
    w.Put<std::uint16_t>(0, 1);
    w.Put<std::uint16_t>(2, 8);
    w.Put<std::uint16_t>(4, 12);
    std::size_t pos = 8;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        const unsigned values = static_cast<unsigned>(s.height) * s.width;
        const unsigned dataSize = s.type == 0 ? 12 : 16 + 4 * values;
        w.Put<std::uint16_t>(pos, static_cast<std::uint16_t>(i + 1 == sources.size() ? 0 : 12 + dataSize));
        w.Put<std::uint16_t>(pos + 2, s.revision);
        w.Put<std::uint16_t>(pos + 4, static_cast<std::uint16_t>(dataSize));
        w.Put<std::uint16_t>(pos + 6, s.type);
        w.Put<std::uint16_t>(pos + 8, s.id);
        const std::size_t data = pos + 12;
        if (s.type == 0) {
            w.PutFloat(data, s.distance);
            w.Put<std::int16_t>(data + 4, s.x);
            w.Put<std::int16_t>(data + 6, s.y);
            w.Put<std::uint16_t>(data + 8, 1);
            w.Put<std::uint16_t>(data + 10, 7);
        } else {
            w.Put<std::int16_t>(data, s.x);
            w.Put<std::int16_t>(data + 2, s.y);
            w.Put<std::uint16_t>(data + 4, 240);
            w.Put<std::uint16_t>(data + 6, 320);
            w.Put<std::uint16_t>(data + 8, s.height);
            w.Put<std::uint16_t>(data + 10, s.width);
            w.Put<std::uint16_t>(data + 12, 1);
            for (unsigned v = 0; v < values; ++v) {
                w.PutFloat(data + 16 + 4 * v, 1.0f + static_cast<float>(v));
            }
        }
        pos = data + dataSize;
        w.bytes.resize(pos);
    }
    return w.bytes;
}

class DistanceInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        part = dynamic_cast<CDistanceInfoData*>(
            container.GetCurrentSysimg()->GetPart(SYSIMG_DISTANCE_INFO_DATA));
        ASSERT_NE(part, nullptr);
    }
    VEXO::RESULT Insert(const Bytes& record, unsigned revision = 0x0100) {
        CResourceValue value(record.data(), static_cast<unsigned>(record.size()), CResourceValue::COPY_OWN,
                             CResourceValue::HINT_NONE, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
    CDISourceScalar* Scalar(unsigned id) const {
        bool active = false;
        return part->GetDISourceScalar(id, active);
    }
    CDISourceMap* Map(unsigned id) const {
        bool active = false;
        return part->GetDISourceMap(id, active);
    }
    VEXO::OpenedNode Leaf(const std::string& path) const {
        VEXO::OpenedNode node;
        EXPECT_EQ(part->GetPartNode()->OpenChild(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK)
            << path;
        return node;
    }
    CResourceValue Get(const std::string& path) const {
        return VEXO::GetResourceValue(Leaf(path).get()).second;
    }
    VEXO::RESULT Set(const std::string& path, const CResourceValue& value) const {
        return Leaf(path)->Set(value);
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CDistanceInfoData* part = nullptr;
};

TEST_F(DistanceInfoTest, StandaloneImageHasTwoSourcesOfEachKind) {
    EXPECT_NE(Scalar(2), nullptr);
    EXPECT_EQ(Scalar(3), nullptr);
    EXPECT_NE(Map(2), nullptr);
    EXPECT_EQ(Get("scalar.1.x").GetInt(), -1);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::ERR_NOT_FOUND);
}

class DistanceInfoByteOrder : public DistanceInfoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DistanceInfoByteOrder, RecordFillsSourcesInOrderAndTooManyAreSkipped) {
    const Bytes record = DistanceRecord({{.id = 7, .distance = 3.5f},
                                         {.id = 2, .distance = 9.0f, .x = 1},
                                         {.id = 3},
                                         {.type = 1, .id = 9, .x = -5, .height = 3, .width = 4},
                                         {.type = 4}},
                                        GetParam());
    ASSERT_EQ(Insert(record), VEXO::RES_OK);
    float distance = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    Scalar(1)->GetDistance(distance, x, y);
    EXPECT_EQ(distance, 3.5f);  // the stored id 7 became 1
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -20);
    Scalar(2)->GetDistance(distance, x, y);
    EXPECT_EQ(distance, 9.0f);
    std::uint16_t radius = 0;
    Scalar(2)->GetValidRadius(radius);
    EXPECT_EQ(radius, 7);
    ASSERT_TRUE(Map(1)->IsActive());
    EXPECT_FALSE(Map(2)->IsActive());
    EXPECT_EQ(Map(1)->GetDimension(0), -5);
    EXPECT_EQ(Map(1)->GetDimension(3), 320);
    EXPECT_EQ(Map(1)->ValueAt(11), 12.0f);

    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(out.GetSize(), 8u + 2 * 24 + 12 + 16 + 48);
    part->SetInvalid();
    ASSERT_EQ(part->InsertDataBlock(out, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_TRUE(Scalar(2)->IsActive());
    EXPECT_EQ(Map(1)->ValueAt(0), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, DistanceInfoByteOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Swapped" : "Host"; });

TEST_F(DistanceInfoTest, CraftedRecordsAreRefusedWithoutChange) {
    ASSERT_EQ(Insert(DistanceRecord({{}})), VEXO::RES_OK);
    const Bytes map = DistanceRecord({{.type = 1, .height = 2, .width = 2}});
    Bytes bigGrid = map;
    bigGrid[8 + 12 + 8] = static_cast<char>(0x7F);  // a grid larger than the entry's data
    Bytes longData = map;
    longData[8 + 5] = static_cast<char>(0x7F);
    Bytes cut = map;
    cut.resize(cut.size() - 1);
    for (const Bytes& record : {Bytes(6, 0), bigGrid, longData, cut}) {
        EXPECT_EQ(Insert(record), VEXO::ERR_BAD_DATA);
        EXPECT_TRUE(Scalar(1)->IsActive());
    }
    EXPECT_EQ(Insert(map, 0x0200), VEXO::ERR_BAD_DATA);
    // Unknown kinds and other major revisions are passed over.
    ASSERT_EQ(Insert(DistanceRecord({{.type = 9}, {.revision = 0x0200}})), VEXO::RES_OK);
    EXPECT_FALSE(Scalar(1)->IsActive());
}

TEST_F(DistanceInfoTest, MapTooLargeForTheRecordIsRefused) {
    Map(1)->SetActive(true);
    EXPECT_EQ(Set("map.1.heightNbr", CResourceValue(200)), VEXO::RES_OK);
    EXPECT_EQ(Set("map.1.widthNbr", CResourceValue(200)), VEXO::RES_OK);
    std::vector<char> values(200 * 200 * 4, 0);
    CResourceValue big(values.data(), static_cast<unsigned>(values.size()), CResourceValue::COPY_OWN,
                       CResourceValue::HINT_NONE, 0);
    EXPECT_EQ(Set("map.1.mapData", big), VEXO::ERR_BAD_DATA);
    Map(1)->SetDistance(new float[200 * 200](), 0, 0, 0, 0, 200, 200);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::ERR_BAD_DATA);
    // The largest grid that fits is written.
    Map(1)->SetDistance(new float[CDISourceMap::kMaxValues](), 0, 0, 0, 0, 1,
                        static_cast<std::uint16_t>(CDISourceMap::kMaxValues));
    EXPECT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
}

TEST_F(DistanceInfoTest, LeavesClampAndMapDataMustMatchTheGrid) {
    EXPECT_EQ(Set("scalar.1.distance", CResourceValue(-5.0)), VEXO::RES_OK);
    EXPECT_EQ(static_cast<float>(Get("scalar.1.distance").GetDouble()), FLT_MIN);
    EXPECT_EQ(Set("scalar.1.x", CResourceValue(-40000)), VEXO::RES_OK);
    EXPECT_EQ(Get("scalar.1.x").GetInt(), -32767);
    EXPECT_EQ(Set("scalar.1.validRadius", CResourceValue(70000)), VEXO::RES_OK);
    EXPECT_EQ(Get("scalar.1.validRadius").GetInt(), 65535);
    EXPECT_EQ(Set("scalar.2.valid", CResourceValue(-3)), VEXO::RES_OK);
    EXPECT_EQ(Get("scalar.2.valid").GetInt(), 0);

    EXPECT_EQ(Set("map.2.heightNbr", CResourceValue(2)), VEXO::RES_OK);
    EXPECT_EQ(Set("map.2.widthNbr", CResourceValue(3)), VEXO::RES_OK);
    const float values[6] = {1, 2, 3, 4, 5, 6};
    CResourceValue data(reinterpret_cast<const char*>(values), sizeof values, CResourceValue::COPY_OWN,
                        CResourceValue::HINT_NONE, 0);
    EXPECT_EQ(Set("map.2.mapData", data), VEXO::RES_OK);
    CResourceValue shorter(reinterpret_cast<const char*>(values), sizeof values - 1, CResourceValue::COPY_OWN,
                           CResourceValue::HINT_NONE, 0);
    EXPECT_EQ(Set("map.2.mapData", shorter), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Map(2)->ValueAt(5), 6.0f);
    EXPECT_EQ(Get("map.2.mapData").GetSize(), sizeof values);

    // A grid change keeps the old values; reading beyond them gives zeros, never past the array.
    EXPECT_EQ(Set("map.2.widthNbr", CResourceValue(4)), VEXO::RES_OK);
    EXPECT_EQ(Get("map.2.widthNbr").GetInt(), 4);
    EXPECT_EQ(Map(2)->ValueAt(0), 1.0f);
    EXPECT_EQ(Get("map.2.mapData").GetSize(), 32u);
    EXPECT_EQ(Map(2)->ValueAt(7), 0.0f);
    Map(2)->SetActive(true);
    CResourceValue out(CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(out, 0, 0), VEXO::RES_OK);
}

TEST_F(DistanceInfoTest, PushDeactivatePopRestores) {
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    Scalar(1)->SetActive(true);
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    EXPECT_EQ(Set("scalar.1.active", CResourceValue(false)), VEXO::RES_OK);
    EXPECT_FALSE(Scalar(1)->IsActive());
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_TRUE(Scalar(1)->IsActive());
    EXPECT_TRUE(Get("scalar.1.active").GetBool());
}

TEST(DistanceMapSource, CopiesOwnTheirValues) {
    CDISourceMap map(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1, 1, 2, 30, 40, 3, 4, new float[12](), 1);
    map.SetActive(true);
    auto copy = map.AllocCopy();
    auto* copied = dynamic_cast<CDISourceMap*>(copy.get());
    ASSERT_NE(copied, nullptr);
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t sizes[4] = {};
    copied->GetDistance(x, y, sizes[0], sizes[1], sizes[2], sizes[3])[5] = 9.0f;
    EXPECT_EQ(map.ValueAt(5), 0.0f);

    CDISourceScalar scalar(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1, 1.0f, 0, 0, 0, 0);
    copied->CopyContent(&scalar);
    EXPECT_EQ(copied->ValueAt(5), 9.0f);  // a scalar gives a map nothing

    CDISourceMap empty(nullptr, nullptr, SYSIMG_TYPE_FIRST, 2, 5, 6, 7, 8, 0, 3, nullptr, 4);
    copied->CopyContent(&empty);
    EXPECT_FALSE(copied->HasMap());
    EXPECT_EQ(copied->GetDimension(0), 5);
    EXPECT_FALSE(copied->IsActive());
    EXPECT_EQ(copied->GetDistance(x, y, sizes[0], sizes[1], sizes[2], sizes[3]), nullptr);
}

}  // namespace
