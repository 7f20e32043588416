// The definition and control nodes of a function: they find the function through the record on each
// access, read and write its fields, refuse what the function must not take, and feed "preCalc" only a
// pixel block that covers the whole frame.

#include <cstring>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"
#include "func_tree_support.h"
#include "measure_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

constexpr std::uint16_t kWidth = 12;
constexpr std::uint16_t kHeight = 8;

// The whole frame is valid, with no warning limits.
Bytes BasicRecord() {
    BASIC_IMAGE_DATA_T record = measure_image::BasicImageData(kWidth, kHeight);
    record.geometricInfo = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    record.calibParams.TMaxWarn = 0.0f;
    record.calibParams.TMinWarn = 0.0f;
    return measure_image::RecordBytes(record);
}

const char* const kAllDefNodes[] = {
    "x",        "y",       "active", "rawActive",   "emissivity",    "objectDistance", "ambTemp", "parMask",
    "calcMask", "prioRes", "label",  "isReference", "referenceType", "referenceTemp",  "usesGrid"};

class FuncNodeTest : public measure_image::ImageFixture {
protected:
    void SetUp() override {
        MakeImage(BasicRecord(), kWidth, kHeight, {"nodes"});
        record.funcs = {&spot, &other};
        const MFuncNodeRef ref{MFUNC_SPOT, 1, &record, &images, SYSIMG_TYPE_FIRST};
        ASSERT_EQ(AddMFuncDefNodes(folder, ref, kAllDefNodes, std::size(kAllDefNodes)), VEXO::RES_OK);
        ASSERT_EQ(AddMFuncControlNodes(folder, ref), VEXO::RES_OK);
        ASSERT_EQ(AddMFuncRectNodes(folder, ref), VEXO::RES_OK);
    }

    func_tree::TestRecord record{true};
    CMSpot spot{nullptr, &images, SYSIMG_TYPE_FIRST, &record, 1, 3, 4, nullptr};
    CMSpot other{nullptr, &images, SYSIMG_TYPE_FIRST, &record, 2, 5, 5, nullptr};
};

TEST_F(FuncNodeTest, NodesReadAndWriteTheirFunction) {
    EXPECT_EQ(Read(".nodes.x").GetInt(), 3);
    EXPECT_EQ(Read(".nodes.y").GetInt(), 4);
    ASSERT_EQ(Write(".nodes.x", CResourceValue(7)), VEXO::RES_OK);
    int x = 0;
    int y = 0;
    spot.GetPos(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 4);

    struct Case {
        const char* node;
        CResourceValue written;
    };
    const Case cases[] = {
        {"active", CResourceValue(false)},           {"rawActive", CResourceValue(true)},
        {"emissivity", CResourceValue(0.5)},         {"objectDistance", CResourceValue(2.5)},
        {"ambTemp", CResourceValue(280.0)},          {"parMask", CResourceValue(0x107)},
        {"calcMask", CResourceValue(0x202)},         {"label", CResourceValue(L"hot spot")},
        {"referenceType", CResourceValue("valueT")}, {"referenceTemp", CResourceValue(305.5)},
        {"usesGrid", CResourceValue(true)},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(".nodes.") + c.node;
        ASSERT_EQ(Write(path, c.written), VEXO::RES_OK) << c.node;
        EXPECT_EQ(Read(path).GetAsAscii().View(), c.written.GetAsAscii().View()) << c.node;
    }
    EXPECT_FALSE(spot.IsActive());
    EXPECT_FLOAT_EQ(spot.GetLocalEmissivity(), 0.5f);
    EXPECT_EQ(spot.GetCalcMask(), 0x202);
    EXPECT_STREQ(spot.GetLabel(), L"hot spot");
    EXPECT_TRUE(spot.UsesGrid());
    EXPECT_GT(record.updates, 0);
}

TEST_F(FuncNodeTest, RefusalsLeaveTheFunctionUnchanged) {
    struct Case {
        const char* node;
        CResourceValue written;
        VEXO::RESULT expected;
    };
    const Case cases[] = {
        {"calcMask", CResourceValue(0x4), VEXO::ERR_BAD_DATA},
        {"parMask", CResourceValue(0x400), VEXO::ERR_BAD_DATA},
        {"referenceType", CResourceValue("max"), VEXO::ERR_BAD_DATA},
        {"x", CResourceValue(kWidth), VEXO::ERR_OUT_OF_RANGE},
        {"emissivity", CResourceValue(1.5), VEXO::ERR_OUT_OF_RANGE},
        // Unchanged or ignored values are no failure.
        {"x", CResourceValue(3), VEXO::RES_OK},
        {"prioRes", CResourceValue("max"), VEXO::RES_OK},
    };
    const MFRidEnum prio = spot.GetPrioFunc();
    for (const Case& c : cases) {
        EXPECT_EQ(Write(std::string(".nodes.") + c.node, c.written), c.expected) << c.node;
    }
    EXPECT_EQ(spot.GetCalcMask(), CMSpot::kDefaultCalcMask);
    EXPECT_EQ(spot.GetLocalParamMask(), 0x40);
    EXPECT_EQ(spot.GetReferenceType(), MFR_VALUE);
    EXPECT_EQ(spot.GetPrioFunc(), prio);
    EXPECT_FLOAT_EQ(spot.GetLocalEmissivity(), 0.0f);

    // Once the function has left the record its nodes find nothing.
    record.funcs = {&other};
    EXPECT_EQ(Write(".nodes.active", CResourceValue(false)), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(Write(".nodes.commitResult", CResourceValue(true)), VEXO::ERR_NOT_FOUND);
    VEXO::OpenedNode node;
    ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath(".nodes.calcMask"), node.out()), VEXO::RES_OK);
    CResourceValue value;
    EXPECT_EQ(node->Get(value), VEXO::ERR_NOT_FOUND);
}

TEST_F(FuncNodeTest, IsReferenceMovesTheReferenceAndClearsTheDelta) {
    record.SetReferenceFunc(MFUNC_SPOT, 2);
    record.SetReferenceTempDelta(VEXO::CTemperature(1.5));
    EXPECT_DOUBLE_EQ(Read(".nodes.referenceTempDelta").GetDouble(), 1.5);
    ASSERT_EQ(Write(".nodes.isReference", CResourceValue(true)), VEXO::RES_OK);
    EXPECT_TRUE(spot.IsReference());
    EXPECT_FALSE(other.IsReference());
    EXPECT_DOUBLE_EQ(Read(".nodes.referenceTempDelta").GetDouble(), 0.0);
    ASSERT_EQ(Write(".nodes.isReference", CResourceValue(false)), VEXO::RES_OK);
    MFUNC_TYPE_T type = MFUNC_SPOT;
    unsigned id = 1;
    record.GetReferenceFunc(type, id);
    EXPECT_EQ(type, MFUNC_NONE);
}

TEST_F(FuncNodeTest, PreCalcTakesOnlyABlockCoveringTheFrame) {
    spot.SetActive(true);
    VEXO::CServerResource* blocks = AddFolder("blocks");
    const std::vector<std::uint16_t> pixels(kWidth * kHeight, 12345);
    struct Case {
        const char* name;
        unsigned bytes;
        VEXO::RESULT expected;
    };
    const Case cases[] = {
        {"short", kWidth * kHeight * 2 - 2, VEXO::ERR_BAD_DATA},
        {"tiny", 2, VEXO::ERR_BAD_DATA},
        {"whole", kWidth * kHeight * 2, VEXO::RES_OK},
    };
    for (const Case& c : cases) {
        CResourceValue block(CResourceValue::RES_VAL_TRANSPARENT);
        ASSERT_EQ(
            block.Set(reinterpret_cast<const char*>(pixels.data()), c.bytes, CResourceValue::COPY_OWN, 1),
            VEXO::RES_OK);
        ASSERT_EQ(
            VEXO::AddChild(blocks, new VEXO::CServerResource(c.name, block, VEXO::CResource::RES_DEFAULT)),
            VEXO::RES_OK);
        EXPECT_EQ(Write(".nodes.preCalc", CResourceValue((std::string(".blocks.") + c.name).c_str())),
                  c.expected)
            << c.name;
    }
    EXPECT_EQ(Write(".nodes.preCalc", CResourceValue("")), VEXO::ERR_BAD_DATA);
    EXPECT_NE(Write(".nodes.preCalc", CResourceValue(".blocks.missing")), VEXO::RES_OK);
    EXPECT_EQ(Write(".nodes.finalCalc", CResourceValue(true)), VEXO::RES_OK);
    EXPECT_EQ(spot.GetSignal(), 12345);
    EXPECT_EQ(Write(".nodes.commitResult", CResourceValue(true)), VEXO::RES_OK);

    // An inactive function is not evaluated.
    ASSERT_EQ(Write(".nodes.active", CResourceValue(false)), VEXO::RES_OK);
    EXPECT_EQ(Write(".nodes.preCalc", CResourceValue(".blocks.whole")), VEXO::ERR_NOT_FOUND);
    EXPECT_EQ(Write(".nodes.finalCalc", CResourceValue(true)), VEXO::ERR_NOT_FOUND);
}

TEST_F(FuncNodeTest, MinRectReadsTheFunctionsRectangle) {
    EXPECT_EQ(Read(".nodes.minRect.x1").GetInt(), 3);
    EXPECT_EQ(Read(".nodes.minRect.y1").GetInt(), 4);
    EXPECT_EQ(Read(".nodes.minRect.x2").GetInt(), 3);
    EXPECT_EQ(Read(".nodes.minRect.y2").GetInt(), 4);
}

TEST_F(FuncNodeTest, OnlyAPublishedSpotHasControlNodes) {
    // Ids beyond the spots of the container's image.
    VEXO::CServerResource* spots = AddFolder("spot");
    CMSpot published(spots, &images, SYSIMG_TYPE_FIRST, nullptr, 15, 1, 1, nullptr);
    CMSpot embedded(spots, &images, SYSIMG_TYPE_FIRST, &record, 16, 1, 1, nullptr);
    const auto has = [this](const std::string& path) {
        VEXO::OpenedNode node;
        return tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()) == VEXO::RES_OK;
    };
    for (const char* name : {"x", "active", "calcMask", "label", "isReference", "referenceTemp"}) {
        EXPECT_TRUE(has(std::string(".spot.15.") + name)) << name;
        EXPECT_TRUE(has(std::string(".spot.16.") + name)) << name;
    }
    for (const char* name :
         {"preCalc", "finalCalc", "commitResult", "valueT", "referenceTempDelta", "minRect.x1"}) {
        EXPECT_TRUE(has(std::string(".spot.15.") + name)) << name;
        EXPECT_FALSE(has(std::string(".spot.16.") + name)) << name;
    }
    // Without a record the container's image has none: the function is not found.
    EXPECT_EQ(Write(".spot.15.active", CResourceValue(false)), VEXO::ERR_NOT_FOUND);
}
}  // namespace
