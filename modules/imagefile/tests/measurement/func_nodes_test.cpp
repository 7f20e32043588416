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

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

constexpr std::uint16_t kWidth = 12;
constexpr std::uint16_t kHeight = 8;

Bytes BasicRecord() {
    BASIC_IMAGE_DATA_T record{};
    record.geometricInfo = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    record.objectParams.emissivity = 0.9f;
    record.objectParams.ambTemp = 293.15f;
    record.objectParams.atmTemp = 293.15f;
    record.objectParams.extOptTemp = 293.15f;
    record.objectParams.extOptTransm = 1.0f;
    record.calibParams.R = 16000.0f;
    record.calibParams.B = 1400.0f;
    record.calibParams.F = 1.0f;
    record.calibParams.TMaxClip = 600.0f;
    record.calibParams.TMinClip = 200.0f;
    record.adjustParams.normGain = 1.0f;
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// A record holding the functions the test places in it.
class TestRecord : public CMeasureRecordState {
public:
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        for (CMeasureFunc* func : funcs) {
            if (func->GetFuncType() == type && func->Id() == id) {
                return func;
            }
        }
        return nullptr;
    }
    CMarkerBaseList* GetMFuncList() override { return &list; }
    void MarkUpdated() override { ++updates; }

    std::vector<CMeasureFunc*> funcs;
    CMarkerBaseList list;
    int updates = 0;
};

const char* const kAllDefNodes[] = {
    "x",        "y",       "active", "rawActive",   "emissivity",    "objectDistance", "ambTemp", "parMask",
    "calcMask", "prioRes", "label",  "isReference", "referenceType", "referenceTemp",  "usesGrid"};

class FuncNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        auto source = qvz_test::NewBuffer();
        qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
        qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(kWidth, kHeight));
        const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
        auto read = qvz_test::NewBuffer();
        ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
        ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        root = images.OpenTreeRoot();
        folder = Folder("nodes");
        record.funcs = {&spot, &other};
        const MFuncNodeRef ref{MFUNC_SPOT, 1, &record, &images, SYSIMG_TYPE_FIRST};
        ASSERT_EQ(AddMFuncDefNodes(folder, ref, kAllDefNodes, std::size(kAllDefNodes)), VEXO::RES_OK);
        ASSERT_EQ(AddMFuncControlNodes(folder, ref), VEXO::RES_OK);
        ASSERT_EQ(AddMFuncRectNodes(folder, ref), VEXO::RES_OK);
    }
    void TearDown() override {
        for (VEXO::CServerResource* node : folders) {
            node->Close();
        }
        root->Close();
    }
    VEXO::CServerResource* Folder(const char* name) {
        auto* node =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(root, node), VEXO::RES_OK);
        folders.push_back(node);
        return node;
    }
    VEXO::RESULT Write(const std::string& path, const CResourceValue& value) {
        VEXO::OpenedNode node;
        const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Set(value);
    }
    CResourceValue Read(const std::string& path) {
        VEXO::OpenedNode node;
        CResourceValue value;
        EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK) << path;
        if (node) {
            EXPECT_EQ(node->Get(value), VEXO::RES_OK) << path;
        }
        return value;
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
    std::vector<VEXO::CServerResource*> folders;
    TestRecord record;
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
    VEXO::CServerResource* blocks = Folder("blocks");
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
    VEXO::CServerResource* spots = Folder("spot");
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
