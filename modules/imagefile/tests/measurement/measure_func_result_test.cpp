// Function results kept apart from their functions: writes and reads per result id and state (refusals
// included), the state override, the area's positions, what the leaf views of the image's results part read
// and who tells their subscribers, copies and the node references they hold, and rebinding to the image's
// results part.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/measurement/measure_func_result.h>
#include <imagefile/measurement/measure_result.h>
#include <imagefile/system_image/sysimg_instr.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "func_tree_support.h"
#include "measure_settings_scope.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;
using VEXO::RESULT;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUntouched = -12345.0;

using func_tree::ChildNames;

template <typename Result>
std::vector<VEXO::CServerResource*> Nodes(const Result& result) {
    std::vector<VEXO::CServerResource*> nodes{result.GetNode()};
    for (const CMeasureFuncResult::Leaf& leaf : Result::kLeaves) {
        nodes.push_back(result.LeafNode(leaf.name));
    }
    return nodes;
}

std::vector<int> OpenCounts(const std::vector<VEXO::CServerResource*>& nodes) {
    std::vector<int> counts;
    for (const VEXO::CServerResource* node : nodes) {
        counts.push_back(node != nullptr ? node->GetOpenCount() : -1);
    }
    return counts;
}

std::vector<int> Plus(std::vector<int> counts, int delta) {
    for (int& c : counts) {
        c += delta;
    }
    return counts;
}

class MeasureFuncResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        VEXO::CResource* opened = nullptr;
        ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath("."), &opened), VEXO::RES_OK);
        root = static_cast<VEXO::CServerResource*>(opened);
        spot = AddFolder(root, "spot");
        mbox = AddFolder(root, "mbox");
    }
    void TearDown() override { root->Close(); }
    VEXO::CServerResource* AddFolder(VEXO::CServerResource* parent, const char* name) {
        auto* made =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(parent, made), VEXO::RES_OK);
        held.emplace_back(made);
        return made;
    }

    VEXO::CServerResourceTree tree;
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* spot = nullptr;
    VEXO::CServerResource* mbox = nullptr;
    std::vector<VEXO::OpenedNode> held;
};

enum class Kind { kSpot, kArea };

std::unique_ptr<CMeasureFuncResult> Make(Kind kind) {
    if (kind == Kind::kSpot) {
        return std::make_unique<CMSpotResult>(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1);
    }
    return std::make_unique<CMAreaResult>(nullptr, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
}

// One write and the read of the same id and form that follows it on a fresh result.
struct SetCase {
    const char* what;
    Kind kind;
    std::uint16_t mask;
    MFRidEnum id;
    double x;
    bool kelvin;
    unsigned state;
    RESULT set;
    bool readKelvin;
    MFR_RES_STATE_T read;
    double value;  // kUntouched: nothing written
};

constexpr std::uint16_t kAll = 0xFFFF;
constexpr MFR_RES_STATE_T kU = MFR_STATE_UNDEF;
constexpr MFR_RES_STATE_T kOk = MFR_STATE_VALID;
constexpr MFR_RES_STATE_T kOver = MFR_STATE_OVER;

const SetCase kSetCases[] = {
    // Spot.
    {"spot value in Kelvin", Kind::kSpot, kAll, MFR_VALUE, 300.5, true, 1, VEXO::RES_OK, true, kOk, 300.5},
    {"spot value as signal, truncated", Kind::kSpot, kAll, MFR_VALUE, 1234.9, false, 2, VEXO::RES_OK, false,
     kOver, 1234},
    {"spot negative signal truncates toward zero", Kind::kSpot, kAll, MFR_VALUE, -7.9, false, 1, VEXO::RES_OK,
     false, kOk, -7},
    {"spot value without its mask bit", Kind::kSpot, 0x200, MFR_VALUE, 300.5, true, 1, VEXO::ERR_WRONG_STATE,
     true, kU, kUntouched},
    {"spot raw sample", Kind::kSpot, kAll, MFR_RAW, 4096.7, false, 1, VEXO::RES_OK, false, kOk, 4096},
    {"spot raw sample stored without the mask bit is not read", Kind::kSpot, 0x2, MFR_RAW, 4096, false, 1,
     VEXO::RES_OK, false, kU, kUntouched},
    {"spot raw sample of state 5 is not valid", Kind::kSpot, kAll, MFR_RAW, 100, false, 5, VEXO::RES_OK,
     false, kU, kUntouched},
    {"spot raw sample has no temperature form", Kind::kSpot, kAll, MFR_RAW, 100, true, 1,
     VEXO::ERR_BAD_PARAMETER, false, kU, kUntouched},
    {"spot raw sample above 16 bits", Kind::kSpot, kAll, MFR_RAW, 65536, false, 1, VEXO::ERR_OUT_OF_RANGE,
     false, kU, kUntouched},
    {"spot raw sample below zero", Kind::kSpot, kAll, MFR_RAW, -1, false, 1, VEXO::ERR_OUT_OF_RANGE, false,
     kU, kUntouched},
    {"spot raw sample NaN", Kind::kSpot, kAll, MFR_RAW, kNaN, false, 1, VEXO::ERR_BAD_PARAMETER, false, kU,
     kUntouched},
    {"spot NaN temperature", Kind::kSpot, kAll, MFR_VALUE, kNaN, true, 1, VEXO::ERR_BAD_PARAMETER, true, kU,
     0.0},
    {"spot infinite signal", Kind::kSpot, kAll, MFR_VALUE, -kInf, false, 1, VEXO::ERR_BAD_PARAMETER, false,
     kU, 0.0},
    {"spot signal beyond 32 bits", Kind::kSpot, kAll, MFR_VALUE, 3e9, false, 1, VEXO::ERR_OUT_OF_RANGE, false,
     kU, 0.0},
    {"spot unknown state", Kind::kSpot, kAll, MFR_VALUE, 300, true, 9, VEXO::ERR_BAD_PARAMETER, true, kU,
     0.0},
    {"spot has no maximum", Kind::kSpot, kAll, MFR_MAX, 300, true, 1, VEXO::ERR_OUT_OF_RANGE, true, kU,
     kUntouched},
    {"spot id past every mask bit", Kind::kSpot, kAll, MFR_KEEP, 300, true, 1, VEXO::ERR_OUT_OF_RANGE, true,
     kU, kUntouched},
    {"spot id far past the table", Kind::kSpot, kAll, static_cast<MFRidEnum>(0xFFFFFFFFu), 300, true, 1,
     VEXO::ERR_OUT_OF_RANGE, true, kU, kUntouched},
    // Area.
    {"area value is a temperature whatever the flag", Kind::kArea, kAll, MFR_VALUE, 305.25, false, 1,
     VEXO::RES_OK, true, kOk, 305.25},
    {"area value keeps its signal", Kind::kArea, kAll, MFR_VALUE, 305.25, false, 1, VEXO::RES_OK, false, kOk,
     0.0},
    {"area maximum in Kelvin", Kind::kArea, kAll, MFR_MAX, 310.0, true, 2, VEXO::RES_OK, true, kOver, 310.0},
    {"area maximum as signal, truncated", Kind::kArea, kAll, MFR_MAX, 1234.8, false, 1, VEXO::RES_OK, false,
     kOk, 1234},
    {"area minimum", Kind::kArea, kAll, MFR_MIN, 250.5, true, 3, VEXO::RES_OK, true, MFR_STATE_UNDER, 250.5},
    {"area average keeps fractions of a signal", Kind::kArea, kAll, MFR_AVG, 1234.8, false, 1, VEXO::RES_OK,
     false, kOk, 1234.8},
    {"area deviation", Kind::kArea, kAll, MFR_SDEV, 2.5, true, 1, VEXO::RES_OK, true, kOk, 2.5},
    {"area deviation without its mask bit", Kind::kArea, 0xFF7F, MFR_SDEV, 2.5, true, 1,
     VEXO::ERR_WRONG_STATE, true, kU, kUntouched},
    {"area median as signal", Kind::kArea, kAll, MFR_MEDIAN, 999.9, false, 1, VEXO::RES_OK, false, kOk, 999},
    {"area raw sample of state 5 is valid", Kind::kArea, kAll, MFR_RAW, 100, false, 5, VEXO::RES_OK, false,
     kOk, 100},
    {"area raw sample as temperature: validity only", Kind::kArea, kAll, MFR_RAW, 70000, true, 1,
     VEXO::RES_OK, false, kOk, 0},
    {"area raw sample of state 0", Kind::kArea, kAll, MFR_RAW, 100, false, 0, VEXO::RES_OK, false, kU,
     kUntouched},
    {"area raw sample read as temperature", Kind::kArea, kAll, MFR_RAW, 100, false, 1, VEXO::RES_OK, true, kU,
     kUntouched},
    {"area coverage, read whatever the flag", Kind::kArea, kAll, MFR_ISO, 42.9, false, 1, VEXO::RES_OK, true,
     kOk, 42},
    {"area coverage state only with the flag", Kind::kArea, kAll, MFR_ISO, 42, true, 2, VEXO::RES_OK, false,
     kOver, 0},
    {"area coverage above 16 bits", Kind::kArea, kAll, MFR_ISO, 1e6, false, 1, VEXO::ERR_OUT_OF_RANGE, false,
     kU, 0},
    {"area signal beyond 32 bits", Kind::kArea, kAll, MFR_MIN, -1e10, false, 1, VEXO::ERR_OUT_OF_RANGE, false,
     kU, 0},
    {"area infinite average", Kind::kArea, kAll, MFR_AVG, kInf, false, 1, VEXO::ERR_BAD_PARAMETER, false, kU,
     0},
    {"area NaN median temperature", Kind::kArea, kAll, MFR_MEDIAN, kNaN, true, 1, VEXO::ERR_BAD_PARAMETER,
     true, kU, 0},
    {"area positions are not results", Kind::kArea, kAll, MFR_MAXPOS, 3, false, 1, VEXO::ERR_OUT_OF_RANGE,
     false, kU, kUntouched},
    {"area has no power", Kind::kArea, kAll, MFR_POWER, 3, false, 1, VEXO::ERR_OUT_OF_RANGE, false, kU,
     kUntouched},
    {"area id past every mask bit", Kind::kArea, kAll, static_cast<MFRidEnum>(40), 3, false, 1,
     VEXO::ERR_OUT_OF_RANGE, false, kU, kUntouched},
    {"area unknown state", Kind::kArea, kAll, MFR_MAX, 300, true, 200, VEXO::ERR_BAD_PARAMETER, true, kU,
     0.0},
};

TEST(MeasureFuncResultSet, EachIdAndStateWritesItsSlotOrIsRefused) {
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(c.what);
        const auto result = Make(c.kind);
        result->SetCalcMask(c.mask);
        EXPECT_EQ(result->SetResult(c.id, c.x, c.kelvin, static_cast<MFR_RES_STATE_T>(c.state)), c.set);
        double value = kUntouched;
        EXPECT_EQ(result->GetResult(c.id, value, c.readKelvin), c.read);
        EXPECT_EQ(value, c.value);
        // The same write again changes nothing.
        if (c.set == VEXO::RES_OK) {
            EXPECT_EQ(result->SetResult(c.id, c.x, c.kelvin, static_cast<MFR_RES_STATE_T>(c.state)),
                      VEXO::ERR_NO_CHANGE);
        }
    }
}

TEST(MeasureFuncResultSet, TemperatureReadsCopyTheSlotAndMarkTheDeviationADifference) {
    CMAreaResult area(nullptr, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
    ASSERT_EQ(area.SetResult(MFR_SDEV, 1.5, true, MFR_STATE_VALID), VEXO::RES_OK);
    ASSERT_EQ(area.SetResult(MFR_MAX, 320.0, true, MFR_STATE_VALID), VEXO::RES_OK);
    VEXO::CTemperature t(0.0);
    EXPECT_EQ(area.GetResult(MFR_SDEV, t), MFR_STATE_VALID);
    EXPECT_EQ(static_cast<double>(t), 1.5);
    EXPECT_TRUE(t.GetIsDiff());
    EXPECT_EQ(area.GetResult(MFR_MAX, t), MFR_STATE_VALID);
    EXPECT_EQ(static_cast<double>(t), 320.0);
    EXPECT_FALSE(t.GetIsDiff());
    // Ids without a temperature, and a mask without the bit, leave the caller's value.
    for (const MFRidEnum id : {MFR_RAW, MFR_ISO, MFR_MAXPOS, static_cast<MFRidEnum>(99)}) {
        VEXO::CTemperature kept(7.0);
        EXPECT_EQ(area.GetResult(id, kept), MFR_STATE_UNDEF) << id;
        EXPECT_EQ(static_cast<double>(kept), 7.0) << id;
    }
    area.SetCalcMask(0xFFFB);
    VEXO::CTemperature kept(7.0);
    EXPECT_EQ(area.GetResult(MFR_MAX, kept), MFR_STATE_UNDEF);
    EXPECT_EQ(static_cast<double>(kept), 7.0);

    CMSpotResult spot(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1);
    ASSERT_EQ(spot.SetResult(MFR_VALUE, 301.0, true, MFR_STATE_UNTRUSTED), VEXO::RES_OK);
    EXPECT_EQ(spot.GetResult(MFR_VALUE, t), MFR_STATE_UNTRUSTED);
    EXPECT_EQ(static_cast<double>(t), 301.0);
}

// The override replaces good results; "~" also replaces clipped ones; every other state stays.
TEST(MeasureFuncResultSet, OverrideRule) {
    struct OverrideCase {
        unsigned override;
        MFR_RES_STATE_T expected[9];  // for states 0 to 8
    };
    const OverrideCase cases[] = {
        {0,
         {kU, kOk, kOver, MFR_STATE_UNDER, MFR_STATE_OUTSIDE, MFR_STATE_UNTRUSTED, MFR_STATE_APPROX,
          MFR_STATE_DELTA, MFR_STATE_ERROR}},
        {6,
         {kU, MFR_STATE_APPROX, MFR_STATE_APPROX, MFR_STATE_APPROX, MFR_STATE_OUTSIDE, MFR_STATE_UNTRUSTED,
          MFR_STATE_APPROX, MFR_STATE_DELTA, MFR_STATE_ERROR}},
        {8,
         {kU, MFR_STATE_ERROR, kOver, MFR_STATE_UNDER, MFR_STATE_OUTSIDE, MFR_STATE_UNTRUSTED,
          MFR_STATE_APPROX, MFR_STATE_DELTA, MFR_STATE_ERROR}},
    };
    for (const OverrideCase& c : cases) {
        for (unsigned s = 0; s <= 8; ++s) {
            SCOPED_TRACE(testing::Message() << "override " << c.override << ", state " << s);
            const auto state = static_cast<MFR_RES_STATE_T>(s);
            CMAreaResult area(nullptr, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
            CMSpotResult spot(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1);
            area.SetMFROverride(static_cast<MFR_RES_STATE_T>(c.override));
            spot.SetMFROverride(static_cast<MFR_RES_STATE_T>(c.override));
            area.SetResult(MFR_MAX, 300.0, true, state);
            area.SetResult(MFR_ISO, 5, false, state);
            spot.SetResult(MFR_VALUE, 300.0, true, state);
            double v = 0;
            VEXO::CTemperature t(0.0);
            EXPECT_EQ(area.GetResult(MFR_MAX, v, true), c.expected[s]);
            EXPECT_EQ(area.GetResult(MFR_MAX, v, false), c.expected[s]);
            EXPECT_EQ(area.GetResult(MFR_MAX, t), c.expected[s]);
            EXPECT_EQ(area.GetResult(MFR_ISO, v, false), c.expected[s]);
            EXPECT_EQ(spot.GetResult(MFR_VALUE, v, false), c.expected[s]);
            EXPECT_EQ(spot.GetResult(MFR_VALUE, t), c.expected[s]);
        }
    }
    // A valid raw sample reads as the override whatever it is, else as valid.
    CMSpotResult spot(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1);
    spot.SetResult(MFR_RAW, 10, false, MFR_STATE_VALID);
    double v = 0;
    spot.SetMFROverride(MFR_STATE_ERROR);
    EXPECT_EQ(spot.GetResult(MFR_RAW, v, false), MFR_STATE_ERROR);
    spot.SetMFROverride(MFR_STATE_UNDEF);
    EXPECT_EQ(spot.GetResult(MFR_RAW, v, false), MFR_STATE_VALID);
    // The base holds no result: it answers the override.
    EXPECT_EQ(spot.CMeasureFuncResult::GetResult(MFR_VALUE, v, true), MFR_STATE_UNDEF);
}

TEST(MeasureFuncResultSet, PositionsOfMaximumAndMinimum) {
    CMAreaResult area(nullptr, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
    ASSERT_EQ(area.SetResult(MFR_MAX, 320.0, true, MFR_STATE_OVER), VEXO::RES_OK);
    EXPECT_EQ(area.SetMxMnPos(MFR_MAXPOS, 4, 7), VEXO::RES_OK);
    EXPECT_EQ(area.SetMxMnPos(MFR_MAXPOS, 4, 7), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(area.SetMxMnPos(MFR_MINPOS, -3, 70000), VEXO::RES_OK);
    int x = -1;
    int y = -1;
    EXPECT_TRUE(area.GetMxMnPos(MFR_MAXPOS, x, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 7);
    // The minimum has state 0: its position is written, but not valid.
    EXPECT_FALSE(area.GetMxMnPos(MFR_MINPOS, x, y));
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 70000);

    // Other ids, and a mask without the bit, write nothing.
    for (const MFRidEnum id : {MFR_MAX, MFR_VALUE, MFR_KEEP, static_cast<MFRidEnum>(1000)}) {
        x = y = -1;
        EXPECT_FALSE(area.GetMxMnPos(id, x, y)) << id;
        EXPECT_EQ(area.SetMxMnPos(id, 1, 1), VEXO::ERR_OUT_OF_RANGE) << id;
        EXPECT_EQ(x, -1);
    }
    area.SetCalcMask(0xFFF7);
    EXPECT_FALSE(area.GetMxMnPos(MFR_MAXPOS, x, y));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(area.SetMxMnPos(MFR_MAXPOS, 9, 9), VEXO::ERR_WRONG_STATE);
    area.SetCalcMask(0xFFFF);
    EXPECT_TRUE(area.GetMxMnPos(MFR_MAXPOS, x, y));
    EXPECT_EQ(x, 4);

    CMSpotResult spot(nullptr, nullptr, SYSIMG_TYPE_FIRST, 1);
    x = -1;
    EXPECT_FALSE(spot.GetMxMnPos(MFR_MAXPOS, x, y));
    EXPECT_EQ(x, -1);
}

TEST(MeasureFuncResultSet, DefaultsAndSetDefault) {
    CMSpotResult spot(nullptr, nullptr, SYSIMG_TYPE_FIRST, 17);
    EXPECT_EQ(spot.FuncType(), MFUNC_SPOT);
    EXPECT_EQ(spot.Id(), 17u);
    EXPECT_EQ(std::wstring(spot.GetLabel()), L"17");
    EXPECT_EQ(spot.GetCalcMask(), 0xFFFF);
    EXPECT_EQ(spot.GetPrioFunc(), MFR_VALUE);
    unsigned type = 9;
    unsigned id = 9;
    spot.GetOwnerFunc(type, id);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(id, 1u);
    spot.SetResult(MFR_VALUE, 300, true, MFR_STATE_VALID);
    spot.SetResult(MFR_RAW, 9, false, MFR_STATE_VALID);
    spot.SetMFROverride(MFR_STATE_APPROX);
    spot.SetPrioFunc(MFR_RAW);
    spot.SetDefault(nullptr);
    double v = -1;
    EXPECT_EQ(spot.GetResult(MFR_VALUE, v, true), MFR_STATE_UNDEF);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(spot.GetResult(MFR_RAW, v, false), MFR_STATE_UNDEF);
    EXPECT_EQ(spot.GetMFROverride(), MFR_STATE_UNDEF);
    EXPECT_EQ(spot.GetPrioFunc(), MFR_VALUE);

    CMAreaResult area(nullptr, nullptr, SYSIMG_TYPE_FIRST, MFUNC_CIRCLE, 3);
    EXPECT_EQ(area.FuncType(), MFUNC_CIRCLE);
    EXPECT_EQ(area.GetPrioFunc(), MFR_MAX);
    area.SetResult(MFR_VALUE, 290, true, MFR_STATE_VALID);
    area.SetResult(MFR_MAX, 310, true, MFR_STATE_VALID);
    area.SetResult(MFR_ISO, 12, false, MFR_STATE_VALID);
    area.SetDefault(nullptr);
    // States go, numbers and the value's state stay.
    EXPECT_EQ(area.GetResult(MFR_VALUE, v, true), MFR_STATE_VALID);
    EXPECT_EQ(area.GetResult(MFR_MAX, v, true), MFR_STATE_UNDEF);
    EXPECT_EQ(v, 310.0);
    EXPECT_EQ(area.GetResult(MFR_ISO, v, false), MFR_STATE_UNDEF);
    EXPECT_EQ(v, 12.0);

    const CMAreaResult loose;
    EXPECT_EQ(loose.FuncType(), MFUNC_NONE);
    EXPECT_EQ(std::wstring(loose.GetLabel()), L"0");
    EXPECT_EQ(loose.GetNode(), nullptr);
}

TEST_F(MeasureFuncResultTest, LeavesAreMadeInTableOrderOrBoundWhenTheyExist) {
    CMAreaResult area(mbox, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
    ASSERT_NE(area.GetNode(), nullptr);
    std::vector<std::string> expected;
    for (const CMeasureFuncResult::Leaf& leaf : CMAreaResult::kLeaves) {
        expected.emplace_back(leaf.name);
    }
    EXPECT_EQ(ChildNames(area.GetNode()), expected);
    EXPECT_EQ(ChildNames(mbox), std::vector<std::string>{"1"});

    CMSpotResult first(spot, nullptr, SYSIMG_TYPE_FIRST, 4);
    const std::vector<VEXO::CServerResource*> nodes = Nodes(first);
    const std::vector<int> alone = OpenCounts(nodes);
    EXPECT_EQ(alone, std::vector<int>(6, 1));
    {
        // A second result of the same id makes nothing and holds the existing nodes.
        CMSpotResult again(spot, nullptr, SYSIMG_TYPE_FIRST, 4);
        EXPECT_EQ(Nodes(again), nodes);
        EXPECT_EQ(OpenCounts(nodes), Plus(alone, 1));
        EXPECT_EQ(ChildNames(first.GetNode()).size(), std::size(CMSpotResult::kLeaves));
    }
    EXPECT_EQ(OpenCounts(nodes), alone);
}

// The results part of a standalone image holding spot 1 and box 1: the leaves read its results.
class MeasureFuncResultViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMeasureResult::SetMFuncCount(MFUNC_SPOT, 1);
        CMeasureResult::SetMFuncCount(MFUNC_BOX, 1);
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        part = dynamic_cast<CMeasureResult*>(
            images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_RESULT));
        ASSERT_NE(part, nullptr);
        area = dynamic_cast<CMAreaResult*>(part->GetMFunc(MFUNC_BOX, 1));
        point = dynamic_cast<CMSpotResult*>(part->GetMFunc(MFUNC_SPOT, 1));
        ASSERT_NE(area, nullptr);
        ASSERT_NE(point, nullptr);
    }
    // Every area slot with a state of its own, the maximum's position, and the spot's value and raw sample.
    void Fill() {
        for (const auto& [id, kelvin, raw, state] : {std::tuple{MFR_MAX, 310.4, 1234.6, MFR_STATE_VALID},
                                                     std::tuple{MFR_AVG, 301.5, 1100.5, MFR_STATE_UNTRUSTED},
                                                     std::tuple{MFR_SDEV, 2.0, 12.25, MFR_STATE_VALID},
                                                     std::tuple{MFR_MEDIAN, 299.0, 999.9, MFR_STATE_VALID}}) {
            ASSERT_EQ(area->SetResult(id, kelvin, true, state), VEXO::RES_OK) << id;
            ASSERT_EQ(area->SetResult(id, raw, false, state), VEXO::RES_OK) << id;
        }
        ASSERT_EQ(area->SetMxMnPos(MFR_MAXPOS, 4, 7), VEXO::RES_OK);
        ASSERT_EQ(area->SetResult(MFR_ISO, 37, false, MFR_STATE_VALID), VEXO::RES_OK);
        ASSERT_EQ(area->SetResult(MFR_RAW, 812, false, MFR_STATE_VALID), VEXO::RES_OK);
        ASSERT_EQ(point->SetResult(MFR_VALUE, 300.5, true, MFR_STATE_OVER), VEXO::RES_OK);
        ASSERT_EQ(point->SetResult(MFR_VALUE, -7.9, false, MFR_STATE_OVER), VEXO::RES_OK);
        ASSERT_EQ(point->SetResult(MFR_RAW, 4096, false, MFR_STATE_VALID), VEXO::RES_OK);
    }

    measure_test::MeasureSettingsScope settings;
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CMeasureResult* part = nullptr;
    CMAreaResult* area = nullptr;
    CMSpotResult* point = nullptr;
};

// What a leaf reads: a number, a state mark, or a refusal.
struct LeafRead {
    const char* name;
    std::variant<int, double, std::wstring, RESULT> expected;
};

void ExpectLeaves(const CMeasureFuncResult& result, std::initializer_list<LeafRead> leaves) {
    for (const LeafRead& leaf : leaves) {
        SCOPED_TRACE(leaf.name);
        VEXO::CServerResource* node = result.LeafNode(leaf.name);
        ASSERT_NE(node, nullptr);
        CResourceValue value;
        const RESULT read = node->Get(value);
        if (const RESULT* code = std::get_if<RESULT>(&leaf.expected)) {
            EXPECT_EQ(read, *code);
            continue;
        }
        ASSERT_EQ(read, VEXO::RES_OK);
        if (const int* i = std::get_if<int>(&leaf.expected)) {
            EXPECT_EQ(value.GetInt(), *i);
        } else if (const double* d = std::get_if<double>(&leaf.expected)) {
            EXPECT_EQ(value.GetDouble(), *d);
        } else {
            EXPECT_EQ(std::wstring(value.GetUnicode()), std::get<std::wstring>(leaf.expected));
        }
    }
}

TEST_F(MeasureFuncResultViewsTest, EachLeafReadsItsResultIdOfThePartsResultAtEachRead) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    // Temperatures unrounded in Kelvin; both deviation leaves in signal units; the minimum never measured.
    ExpectLeaves(*area, {{"maxValid", L"="},
                         {"maxT", 310.4},
                         {"maxS", 1234},
                         {"maxX", 4},
                         {"maxY", 7},
                         {"minValid", L"U"},
                         {"minT", 0.0},
                         {"minS", 0},
                         {"minX", VEXO::ERR_UNDEFINED_STATE},
                         {"minY", VEXO::ERR_UNDEFINED_STATE},
                         {"avgValid", L"*"},
                         {"avgT", 301.5},
                         {"avgS", 1100.5},
                         {"sdevValid", L"="},
                         {"sdevT", 12.25},
                         {"sdevS", 12.25},
                         {"medianValid", L"="},
                         {"medianT", 299.0},
                         {"medianS", 999},
                         {"rawValid", L"="},
                         {"rawS", 812},
                         {"isoValid", L"="},
                         {"isoCoverage", 37.0}});
    ExpectLeaves(
        *point,
        {{"valueValid", L">"}, {"valueT", 300.5}, {"valueS", -7}, {"rawValid", L"="}, {"rawS", 4096}});
    for (const CMeasureFuncResult::Leaf& leaf : CMAreaResult::kLeaves) {
        VEXO::CServerResource* node = area->LeafNode(leaf.name);
        EXPECT_EQ(node->GetAttr(), CMeasureFuncResult::GetDefaultResultResAttr()) << leaf.name;
        // Not in the group the image's refresh leaves out.
        EXPECT_NE(node->OwnerGID(), kMFuncResultGroup) << leaf.name;
    }

    // Override and mask change what the next read shows; nothing is written into the leaves.
    area->SetMFROverride(MFR_STATE_APPROX);
    ExpectLeaves(*area, {{"maxValid", L"~"}, {"avgValid", L"*"}});
    area->SetCalcMask(0xFFFF & ~((1u << MFR_MAX) | (1u << MFR_MAXPOS)));
    ExpectLeaves(*area,
                 {{"maxValid", L"U"}, {"maxT", 0.0}, {"maxS", 0}, {"maxX", VEXO::ERR_UNDEFINED_STATE}});

    // Read only for everybody: the tree refuses a write and the leaf keeps reading the result.
    EXPECT_EQ(point->LeafNode("valueT")->Set(CResourceValue(1.0)), VEXO::ERR_UNSUPPORTED);
    ExpectLeaves(*point, {{"valueT", 300.5}});
}

TEST_F(MeasureFuncResultViewsTest, ResultWritesNotifyNobodyTheImagesRefreshTellsTheLeafsSubscribers) {
    auto* leaf = dynamic_cast<CResSysimgBase*>(area->LeafNode("maxT"));
    ASSERT_NE(leaf, nullptr);
    int notified = 0;
    unsigned handle = 0;
    const auto count = [&notified](const VEXO::CResource::SubscrMsg&) { ++notified; };
    // The read-only word carries no subscription bit; its owner may add it.
    EXPECT_EQ(leaf->AddCallbackSubscr(count, 1, handle), VEXO::ERR_UNSUPPORTED);
    ASSERT_EQ(leaf->SetAttr(VEXO::CResource::RES_SUBSCR, VEXO::CResource::RES_NOT_RECURSIVE,
                            VEXO::CResource::RES_OP_ADD),
              VEXO::RES_OK);
    ASSERT_EQ(leaf->AddCallbackSubscr(count, 1, handle), VEXO::RES_OK);

    CSystemImage* image = images.GetSystemImage(SYSIMG_TYPE_FIRST);
    ASSERT_NE(image, nullptr);
    // The refresh compares what the leaf read before the change with what it reads after.
    const struct {
        double kelvin;
        int told;
    } changes[] = {{320.0, 1}, {320.0, 0}, {321.0, 1}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.kelvin);
        const int before = notified;
        ASSERT_EQ(image->PrepareDiffRefresh(SYSIMG_MEASURE_RESULT), VEXO::RES_OK);
        area->SetResult(MFR_MAX, change.kelvin, true, MFR_STATE_VALID);
        EXPECT_EQ(notified, before) << "the result itself tells nobody";
        ASSERT_EQ(image->RefreshSubscribers(SYSIMG_MEASURE_RESULT, 0, 0, 0), VEXO::RES_OK);
        EXPECT_EQ(notified, before + change.told);
    }
}

TEST_F(MeasureFuncResultViewsTest, GoingInactiveResetsTheValidityLeavesQuietly) {
    ASSERT_NO_FATAL_FAILURE(Fill());
    ASSERT_EQ(area->SetResult(MFR_MIN, 250, true, MFR_STATE_VALID), VEXO::RES_OK);
    EXPECT_TRUE(area->SetActive(true));
    EXPECT_TRUE(point->SetActive(true));

    EXPECT_TRUE(area->SetActive(false));
    EXPECT_TRUE(point->SetActive(false, nullptr));
    // The mark of state 0 is written with the subscription bit off and the bit put on again; a read-only
    // view refuses the mark, so the leaves go on reading their results.
    for (const CMeasureFuncResult::Leaf& leaf : CMAreaResult::kLeaves) {
        const bool subscribable = (area->LeafNode(leaf.name)->GetAttr() & VEXO::CResource::RES_SUBSCR) != 0;
        EXPECT_EQ(subscribable, leaf.kind == CMeasureFuncResult::LeafKind::kState) << leaf.name;
    }
    ExpectLeaves(*area, {{"maxValid", L"="}, {"minValid", L"="}, {"avgValid", L"*"}, {"maxS", 1234}});
    // A spot resets its value's validity only.
    EXPECT_NE(point->LeafNode("valueValid")->GetAttr() & VEXO::CResource::RES_SUBSCR, 0u);
    EXPECT_EQ(point->LeafNode("rawValid")->GetAttr() & VEXO::CResource::RES_SUBSCR, 0u);
    ExpectLeaves(*point, {{"valueValid", L">"}, {"rawValid", L"="}});
    EXPECT_FALSE(point->SetActive(false));
}

TEST_F(MeasureFuncResultTest, LeavesOfAResultWithoutImageAnswerBadPointer) {
    CMAreaResult area(mbox, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
    ASSERT_EQ(area.SetResult(MFR_MAX, 300.0, true, MFR_STATE_VALID), VEXO::RES_OK);
    for (const CMeasureFuncResult::Leaf& leaf : CMAreaResult::kLeaves) {
        CResourceValue value;
        EXPECT_EQ(area.LeafNode(leaf.name)->Get(value), VEXO::ERR_BAD_POINTER) << leaf.name;
    }
    // Deactivating touches only the bound leaves' attributes.
    EXPECT_FALSE(area.SetActive(false));
}

TEST_F(MeasureFuncResultTest, CopiesHoldOneReferencePerNode) {
    CMAreaResult area(mbox, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1);
    CMAreaResult other(mbox, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 2);
    area.SetCalcMask(0x1FF);
    area.SetMFROverride(MFR_STATE_APPROX);
    area.SetActive(true);
    area.SetLabel(L"hot");
    area.SetResult(MFR_MAX, 320.0, true, MFR_STATE_OVER);
    area.SetResult(MFR_SDEV, 1.5, true, MFR_STATE_VALID);
    area.SetMxMnPos(MFR_MAXPOS, 5, 6);
    const std::vector<VEXO::CServerResource*> nodes = Nodes(area);
    const std::vector<VEXO::CServerResource*> otherNodes = Nodes(other);
    const std::vector<int> alone = OpenCounts(nodes);
    const std::vector<int> otherAlone = OpenCounts(otherNodes);

    {
        const std::unique_ptr<CMarkerBase> copy = area.AllocCopy();
        const auto& same = dynamic_cast<const CMAreaResult&>(*copy);
        EXPECT_EQ(Nodes(same), nodes);
        EXPECT_EQ(OpenCounts(nodes), Plus(alone, 1));
        EXPECT_EQ(copy->GetNext(), nullptr);
        EXPECT_EQ(std::wstring(copy->GetLabel()), L"hot");
        EXPECT_TRUE(copy->IsActive());
        EXPECT_EQ(same.GetCalcMask(), 0x1FF);
        for (unsigned id = 0; id <= 16; ++id) {
            double a = -1;
            double b = -1;
            EXPECT_EQ(same.GetResult(static_cast<MFRidEnum>(id), b, true),
                      area.GetResult(static_cast<MFRidEnum>(id), a, true))
                << id;
            EXPECT_EQ(a, b) << id;
        }
        int x = 0;
        int y = 0;
        EXPECT_TRUE(same.GetMxMnPos(MFR_MAXPOS, x, y));
        EXPECT_EQ(x, 5);
        VEXO::CTemperature t(0.0);
        same.GetResult(MFR_SDEV, t);
        EXPECT_TRUE(t.GetIsDiff());

        // Copying into a result bound elsewhere hands its nodes back and takes the source's.
        other.CopyContent(&area);
        EXPECT_EQ(Nodes(other), nodes);
        EXPECT_EQ(OpenCounts(nodes), Plus(alone, 2));
        EXPECT_EQ(OpenCounts(otherNodes), Plus(otherAlone, -1));
        // Again: nothing moves.
        other.CopyContent(&area);
        other.CopyContent(&other);
        EXPECT_EQ(OpenCounts(nodes), Plus(alone, 2));
    }
    EXPECT_EQ(OpenCounts(nodes), Plus(alone, 1));

    // A result of another kind passes only the own node.
    CMSpotResult point(spot, nullptr, SYSIMG_TYPE_FIRST, 1);
    const std::vector<VEXO::CServerResource*> spotNodes = Nodes(point);
    const std::vector<int> spotAlone = OpenCounts(spotNodes);
    point.PassResources(&area);
    EXPECT_EQ(area.GetNode()->GetOpenCount(), alone[0] + 2);
    EXPECT_EQ(spotNodes[0]->GetOpenCount(), spotAlone[0] - 1);
    EXPECT_EQ(OpenCounts({spotNodes.begin() + 1, spotNodes.end()}), std::vector<int>(5, 1));
    // Of another kind the copy does nothing; the reference passed is given back for the test's balance.
    point.CopyContent(&area);
    EXPECT_EQ(point.Id(), 1u);
    EXPECT_EQ(point.LeafNode("valueT"), spotNodes[2]);
    area.GetNode()->Close();
}

TEST_F(MeasureFuncResultTest, ListCopiesKeepTheirReferencesThroughSyncActive) {
    CMarkerBaseList live;
    live.InsertMarker(std::make_unique<CMSpotResult>(spot, nullptr, SYSIMG_TYPE_FIRST, 1));
    live.InsertMarker(std::make_unique<CMAreaResult>(mbox, nullptr, SYSIMG_TYPE_FIRST, MFUNC_BOX, 1));
    const auto* area = dynamic_cast<const CMAreaResult*>(live.GetNextMarker(live.GetMarkerList()));
    ASSERT_NE(area, nullptr);
    const std::vector<VEXO::CServerResource*> nodes = Nodes(*area);
    const std::vector<int> alone = OpenCounts(nodes);
    {
        CMarkerBaseList pushed;
        ASSERT_EQ(pushed.SyncActive(&live), VEXO::RES_OK);
        ASSERT_EQ(pushed.SyncActive(&live), VEXO::RES_OK);
        EXPECT_EQ(OpenCounts(nodes), Plus(alone, 1));
    }
    EXPECT_EQ(OpenCounts(nodes), alone);
}

TEST(MeasureFuncResultImage, SysimgTypeChangedRebindsBelowTheResultsPart) {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    CSystemImagePart* part = images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_RESULT);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(part->GetPartNode(), nullptr);
    std::vector<VEXO::OpenedNode> held;
    const auto folder = [&](VEXO::CServerResource* parent, const char* name) {
        auto* made =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(parent, made), VEXO::RES_OK);
        held.emplace_back(made);
        return made;
    };
    VEXO::CServerResource* elsewhere = folder(part->GetPartNode(), "elsewhere");

    struct RebindCase {
        MFUNC_TYPE_T type;
        const char* folder;
    };
    for (const RebindCase c :
         {RebindCase{MFUNC_BOX, "mbox"}, RebindCase{MFUNC_CIRCLE, "mcircle"}, RebindCase{MFUNC_LINE, "mline"},
          RebindCase{MFUNC_POLYLINE, "mpolyline"}, RebindCase{MFUNC_NONE, "spot"}}) {
        SCOPED_TRACE(c.folder);
        VEXO::OpenedNode existing;
        VEXO::CServerResource* home = nullptr;
        if (part->GetPartNode()->OpenChild(VEXO::CResourcePath(c.folder), existing.out()) == VEXO::RES_OK) {
            home = static_cast<VEXO::CServerResource*>(existing.get());
        } else {
            home = folder(part->GetPartNode(), c.folder);
        }
        CMAreaResult own(home, &images, SYSIMG_TYPE_FIRST, c.type, 1);
        CMAreaResult moved(elsewhere, &images, SYSIMG_TYPE_FIRST, c.type, 1);
        const std::vector<VEXO::CServerResource*> former = Nodes(moved);
        const std::vector<int> ownCounts = OpenCounts(Nodes(own));

        ASSERT_EQ(moved.SysimgTypeChanged(), VEXO::RES_OK);
        std::vector<VEXO::CServerResource*> expected = Nodes(own);
        expected[0] = former[0];  // the own node stays
        EXPECT_EQ(Nodes(moved), expected);
        EXPECT_EQ(former[1]->GetOpenCount(), 0);
        std::vector<int> expectedCounts = Plus(ownCounts, 1);
        expectedCounts[0] = ownCounts[0];
        EXPECT_EQ(OpenCounts(Nodes(own)), expectedCounts);
    }

    // No node of that id: the tree's failure, the bindings kept.
    CMSpotResult lost(elsewhere, &images, SYSIMG_TYPE_FIRST, 9);
    const std::vector<VEXO::CServerResource*> kept = Nodes(lost);
    EXPECT_EQ(lost.SysimgTypeChanged(), VEXO::ERR_RES_NO_KEY_MATCH);
    EXPECT_EQ(Nodes(lost), kept);
    // Without a container there is no part to look in.
    CMSpotResult loose;
    EXPECT_EQ(loose.SysimgTypeChanged(), VEXO::ERR_NOT_FOUND);
}

}  // namespace
