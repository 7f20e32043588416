// The leaves of the visual markers through the tree: reads come from the marker, writes go through the
// node's limits and the marker's SetPos, refusals answer their codes and leave the marker as it was.

#include <string>
#include <vector>

#include <imagefile/measurement/v_spot.h>
#include <imagefile/system_image/visual_marker_instr.h>

#include "visual_marker_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace vmarker_test;
using VEXO::CResourceValue;

// One write (or a plain read without a value) to a leaf, its answer and what the leaf reads afterwards.
struct Case {
    const char* path;
    CResourceValue write;
    VEXO::RESULT answer;
    CResourceValue readBack;
};

// Same type and value, for the value types of the leaves.
bool Same(const CResourceValue& a, const CResourceValue& b) {
    return a.Type() == b.Type() && a.GetBool() == b.GetBool() && a.GetInt() == b.GetInt() &&
           std::wstring(a.GetUnicode()) == b.GetUnicode();
}

CResourceValue None() {
    return CResourceValue();
}

TEST(VisualMarkerLeaves, ReadAndWriteTheMarkersWithTheirCodes) {
    const MarkerImage fixture(3, 1, 1);
    const std::wstring long40(40, L'w');
    const Case cases[] = {
        {"spot.1.x", None(), VEXO::RES_OK, CResourceValue(320)},
        {"spot.1.x", CResourceValue(700), VEXO::ERR_OUT_OF_RANGE, CResourceValue(320)},  // node limits
        {"spot.1.y", CResourceValue(240), VEXO::RES_OK, CResourceValue(240)},            // no change: 0
        {"spot.1.x", CResourceValue(100), VEXO::RES_OK, CResourceValue(100)},
        {"spot.2.colorG", CResourceValue(300), VEXO::RES_OK, CResourceValue(44)},
        {"spot.2.colorR", None(), VEXO::RES_OK, CResourceValue(0)},
        {"spot.3.active", CResourceValue(true), VEXO::RES_OK, CResourceValue(true)},
        {"spot.3.label", None(), VEXO::RES_OK, CResourceValue(L"3")},
        {"spot.3.label", CResourceValue(long40.c_str()), VEXO::RES_OK,
         CResourceValue(std::wstring(32, L'w').c_str())},
        {"arrow.1.end1", None(), VEXO::RES_OK, CResourceValue(true)},
        {"arrow.1.end2", None(), VEXO::RES_OK, CResourceValue(false)},
        {"arrow.1.end2", CResourceValue(true), VEXO::RES_OK, CResourceValue(true)},
        {"arrow.1.x2", CResourceValue(639), VEXO::RES_OK, CResourceValue(639)},
        {"arrow.1.y1", None(), VEXO::RES_OK, CResourceValue(240)},
        // Box 213, 160, 213 x 160: the width may reach the frame's right coordinate, not pass it.
        {"box.1.width", CResourceValue(427), VEXO::ERR_OUT_OF_RANGE, CResourceValue(213)},
        {"box.1.width", CResourceValue(426), VEXO::RES_OK, CResourceValue(426)},
        {"box.1.height", CResourceValue(0), VEXO::ERR_OUT_OF_RANGE, CResourceValue(160)},
        {"box.1.x", CResourceValue(0), VEXO::RES_OK, CResourceValue(0)},
        {"box.1.y", CResourceValue(319), VEXO::RES_OK, CResourceValue(319)},
        {"box.1.y", CResourceValue(320), VEXO::ERR_OUT_OF_RANGE, CResourceValue(319)},
    };
    for (const Case& c : cases) {
        const VEXO::OpenedNode leaf = fixture.Open(c.path);
        ASSERT_TRUE(leaf) << c.path;
        if (c.write.Type() != CResourceValue::RES_VAL_NONE) {
            EXPECT_EQ(leaf->Set(c.write), c.answer) << c.path;
        }
        CResourceValue value;
        ASSERT_EQ(leaf->Get(value), VEXO::RES_OK) << c.path;
        EXPECT_TRUE(Same(value, c.readBack)) << c.path << " reads " << value.GetInt();
    }
}

TEST(VisualMarkerLeaves, ARefusedWriteStillMarksThePartAndWrongTypesAreRefused) {
    const MarkerImage fixture(1, 0, 1);
    const unsigned before = fixture.part->GetChangeCounter();
    EXPECT_EQ(fixture.Open("box.1.width")->Set(CResourceValue(600)), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_GT(fixture.part->GetChangeCounter(), before);
    EXPECT_NE(fixture.Open("spot.1.label")->Set(CResourceValue(5)), VEXO::RES_OK);
    EXPECT_NE(fixture.Open("spot.1.x")->Set(CResourceValue("10")), VEXO::RES_OK);
    bool active = false;
    unsigned short x = 0;
    unsigned short y = 0;
    fixture.part->GetVSpot(1, active)->GetPos(x, y);
    EXPECT_EQ(x, 320);
}

// A leaf whose marker the part does not hold (a folder the part never filled) answers not found.
TEST(VisualMarkerLeaves, ALeafWithoutItsMarkerAnswersNotFound) {
    MarkerImage fixture(1, 0, 0);
    AddVMarkerLeaves(static_cast<VEXO::CServerResource*>(fixture.Open("spot").get()), VMARKER_SPOT, 7,
                     &fixture.container, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, Rect(640, 480));
    VEXO::CResourceValue value;
    for (const char* path : {"spot.x", "spot.active", "spot.label", "spot.colorB"}) {
        const VEXO::OpenedNode leaf = fixture.Open(path);
        ASSERT_TRUE(leaf) << path;
        EXPECT_EQ(leaf->Get(value), VEXO::ERR_NOT_FOUND) << path;
    }
    EXPECT_EQ(fixture.Open("spot.y")->Set(CResourceValue(3)), VEXO::ERR_NOT_FOUND);
}

}  // namespace
