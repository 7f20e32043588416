#include <imagefile/measurement/v_arrow.h>
#include <imagefile/measurement/v_box.h>
#include <imagefile/measurement/v_spot.h>
#include <imagefile/measurement/visual_marker.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <imagefile/vexo_rect.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

namespace {

using VEXO::CResourcePath;
using VEXO::CServerResource;
using VEXO::CVexoRect;
using VEXO::RESULT;

constexpr unsigned K = CVisualMarker::kKeep;
// Up to six position values: spot x, y; arrow x1, y1, x2, y2, end1, end2; box x, y, width, height.
using Pos = std::array<unsigned, 6>;

CVexoRect Frame() {
    CVexoRect frame;
    frame.Set(0, 0, 639, 479);
    return frame;
}

// A marker of the kind at its usual start: spot (10, 20), arrow (10, 20)-(30, 40) with end1 set, box 10, 20,
// 30 x 40.
std::unique_ptr<CVisualMarker> Make(VMARKER_TYPE_T kind, CServerResource* folder = nullptr, unsigned id = 1,
                                    const CVexoRect& frame = Frame()) {
    switch (kind) {
        case VMARKER_SPOT:
            return std::make_unique<CVSpot>(folder, nullptr, SYSIMG_VISUAL_MARKER_DATA, SYSIMG_TYPE_FIRST, id,
                                            10, 20, frame);
        case VMARKER_ARROW:
            return std::make_unique<CVArrow>(folder, nullptr, SYSIMG_VISUAL_MARKER_DATA, SYSIMG_TYPE_FIRST,
                                             id, 10, 20, 30, 40, true, false, frame);
        case VMARKER_BOX:
            return std::make_unique<CVBox>(folder, nullptr, SYSIMG_VISUAL_MARKER_DATA, SYSIMG_TYPE_FIRST, id,
                                           10, 20, 30, 40, frame);
    }
    return nullptr;
}

RESULT SetPos(CVisualMarker& m, const Pos& p) {
    switch (m.FuncType()) {
        case VMARKER_SPOT:
            return static_cast<CVSpot&>(m).SetPos(p[0], p[1]);
        case VMARKER_ARROW:
            return static_cast<CVArrow&>(m).SetPos(p[0], p[1], p[2], p[3], p[4], p[5]);
        default:
            return static_cast<CVBox&>(m).SetPos(p[0], p[1], p[2], p[3]);
    }
}

Pos GetPos(const CVisualMarker& m) {
    unsigned short a = 0, b = 0, c = 0, d = 0;
    bool e1 = false, e2 = false;
    switch (m.FuncType()) {
        case VMARKER_SPOT:
            static_cast<const CVSpot&>(m).GetPos(a, b);
            return {a, b, 0, 0, 0, 0};
        case VMARKER_ARROW:
            static_cast<const CVArrow&>(m).GetPos(a, b, c, d, e1, e2);
            return {a, b, c, d, e1, e2};
        default:
            static_cast<const CVBox&>(m).GetPos(a, b, c, d);
            return {a, b, c, d, 0, 0};
    }
}

struct PosCase {
    const char* name;
    VMARKER_TYPE_T kind;
    Pos args;
    RESULT answer;
    Pos expected;
};

// Frame 0-639 x 0-479. A refused value is never stored and its refusal is the answer even when a later
// value is stored.
const PosCase kPosCases[] = {
    {"SpotMoves", VMARKER_SPOT, {639, 479}, VEXO::RES_OK, {639, 479}},
    {"SpotToOrigin", VMARKER_SPOT, {0, 0}, VEXO::RES_OK, {0, 0}},
    {"SpotOneKept", VMARKER_SPOT, {K, 7}, VEXO::RES_OK, {10, 7}},
    {"SpotBothKept", VMARKER_SPOT, {K, K}, VEXO::ERR_NO_CHANGE, {10, 20}},
    {"SpotSameValues", VMARKER_SPOT, {10, 20}, VEXO::ERR_NO_CHANGE, {10, 20}},
    {"SpotXPastRightYetYStored", VMARKER_SPOT, {640, 100}, VEXO::ERR_OUT_OF_RANGE, {10, 100}},
    {"SpotXPastRightAlone", VMARKER_SPOT, {640, K}, VEXO::ERR_OUT_OF_RANGE, {10, 20}},
    {"SpotYPastBottom", VMARKER_SPOT, {100, 480}, VEXO::ERR_OUT_OF_RANGE, {100, 20}},
    {"SpotFarPastRight", VMARKER_SPOT, {65546, 20}, VEXO::ERR_OUT_OF_RANGE, {10, 20}},
    {"ArrowMoves", VMARKER_ARROW, {1, 2, 639, 479, K, K}, VEXO::RES_OK, {1, 2, 639, 479, 1, 0}},
    {"ArrowEndsOnlyAreNoChange",
     VMARKER_ARROW,
     {K, K, K, K, 0, 5},
     VEXO::ERR_NO_CHANGE,
     {10, 20, 30, 40, 0, 1}},
    {"ArrowFirstRefused", VMARKER_ARROW, {640, 2, 3, 4, K, K}, VEXO::ERR_OUT_OF_RANGE, {10, 2, 3, 4, 1, 0}},
    {"ArrowLastRefused", VMARKER_ARROW, {1, 2, 3, 480, K, K}, VEXO::ERR_OUT_OF_RANGE, {1, 2, 3, 40, 1, 0}},
    {"ArrowRefusedStillSetsEnds",
     VMARKER_ARROW,
     {K, K, 700, K, 0, 1},
     VEXO::ERR_OUT_OF_RANGE,
     {10, 20, 30, 40, 0, 1}},
    {"BoxMovesToRightEdge", VMARKER_BOX, {609, K, K, K}, VEXO::RES_OK, {609, 20, 30, 40}},
    {"BoxPastRightEdge", VMARKER_BOX, {610, K, K, K}, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxMovesToBottomEdge", VMARKER_BOX, {K, 439, K, K}, VEXO::RES_OK, {10, 439, 30, 40}},
    {"BoxPastBottomEdge", VMARKER_BOX, {K, 440, K, K}, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxZeroWidth", VMARKER_BOX, {K, K, 0, K}, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxZeroHeight", VMARKER_BOX, {K, K, K, 0}, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxWidestFromLeft", VMARKER_BOX, {K, K, 629, K}, VEXO::RES_OK, {10, 20, 629, 40}},
    {"BoxTooWide", VMARKER_BOX, {K, K, 630, K}, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxTooHigh", VMARKER_BOX, {K, K, K, 460}, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxAllChange", VMARKER_BOX, {100, 200, 5, 6}, VEXO::RES_OK, {100, 200, 5, 6}},
    {"BoxSameValues", VMARKER_BOX, {10, 20, 30, 40}, VEXO::ERR_NO_CHANGE, {10, 20, 30, 40}},
    // x is checked with the old width, so it is refused before the narrower width is stored.
    {"BoxXRefusedThenResized", VMARKER_BOX, {620, 30, 10, K}, VEXO::ERR_OUT_OF_RANGE, {10, 30, 10, 40}},
    {"BoxHeightRefusedAfterMove", VMARKER_BOX, {300, K, K, 470}, VEXO::ERR_OUT_OF_RANGE, {300, 20, 30, 40}},
};

class VisualMarkerSetPosTest : public ::testing::TestWithParam<PosCase> {};

TEST_P(VisualMarkerSetPosTest, StoresWhatFitsAndAnswersTheFirstRefusal) {
    const PosCase& c = GetParam();
    std::unique_ptr<CVisualMarker> m = Make(c.kind);
    EXPECT_EQ(SetPos(*m, c.args), c.answer);
    EXPECT_EQ(GetPos(*m), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, VisualMarkerSetPosTest, ::testing::ValuesIn(kPosCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VisualMarkerTest, ConstructorsCheckPositionsAsSetPosDoes) {
    const CVBox box(nullptr, nullptr, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 4, 10, 20, 30, 40, Frame());
    EXPECT_EQ(GetPos(box), (Pos{10, 20, 30, 40, 0, 0}));
    CVexoRect corners;
    corners.Set(10, 20, 39, 59);
    EXPECT_EQ(box.GetBox(), corners);
    EXPECT_EQ(box.FuncType(), VMARKER_BOX);
    EXPECT_EQ(box.Id(), 4u);
    EXPECT_FALSE(box.IsActive());

    // Positions from a file may lie outside the frame: those values are refused and stay zero.
    const CVSpot spot(nullptr, nullptr, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 1, 700, 20, Frame());
    EXPECT_EQ(GetPos(spot), (Pos{0, 20, 0, 0, 0, 0}));
    const CVArrow arrow(nullptr, nullptr, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 1, 5, 500, 640, 6, false,
                        true, Frame());
    EXPECT_EQ(GetPos(arrow), (Pos{5, 0, 0, 6, 0, 1}));
    const CVBox wide(nullptr, nullptr, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 1, 620, 20, 30, 40, Frame());
    EXPECT_EQ(GetPos(wide), (Pos{620, 20, 0, 40, 0, 0}));

    // Default markers have an empty frame, so no position fits.
    CVSpot empty;
    EXPECT_EQ(empty.Id(), 0u);
    EXPECT_TRUE(empty.GetFrame().IsEmpty());
    EXPECT_EQ(empty.GetFolder(), nullptr);
    EXPECT_EQ(empty.SetPos(0, 0), VEXO::ERR_NO_CHANGE);
    EXPECT_EQ(empty.SetPos(1, K), VEXO::ERR_OUT_OF_RANGE);
    CVBox emptyBox;
    EXPECT_EQ(GetPos(emptyBox), (Pos{0, 0, 0, 0, 0, 0}));
}

TEST(VisualMarkerTest, ColourChannelsTakeTheirLowByteUnlessKept) {
    std::unique_ptr<CVisualMarker> m = Make(VMARKER_SPOT);
    unsigned char r = 1, g = 1, b = 1;
    m->GetColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(m->SetColor(255, 128, 0), VEXO::RES_OK);
    EXPECT_EQ(m->SetColor(K, 7, 300), VEXO::RES_OK);
    m->GetColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 7, 44}));
    EXPECT_EQ(m->SetColor(K + 1, 256, K), VEXO::RES_OK);  // only the exact keep value keeps
    m->GetColor(r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0xA1, 0, 44}));
}

TEST(VisualMarkerTest, LabelsStopAtTheirCapacity) {
    std::unique_ptr<CVisualMarker> m = Make(VMARKER_ARROW, nullptr, 42);
    EXPECT_EQ(std::wstring(m->GetLabel()), L"42");
    // The id label keeps at most nine digits.
    std::unique_ptr<CVisualMarker> big = Make(VMARKER_SPOT, nullptr, std::numeric_limits<unsigned>::max());
    EXPECT_EQ(std::wstring(big->GetLabel()), L"429496729");

    const std::wstring full(CMarkerBase::kMaxLabel, L'x');
    m->SetLabel(full.c_str());
    EXPECT_EQ(std::wstring(m->GetLabel()), full);
    const std::wstring longer = full + L"yz";
    m->SetLabel(longer.c_str());
    EXPECT_EQ(std::wstring(m->GetLabel()), full);
    // A full label travels whole with a copy, terminated.
    std::unique_ptr<CMarkerBase> copy = m->AllocCopy();
    EXPECT_EQ(std::wstring(copy->GetLabel()), full);
    EXPECT_EQ(copy->GetLabel()[CMarkerBase::kMaxLabel], L'\0');
}

struct TransformCase {
    const char* name;
    VMARKER_TYPE_T kind;
    double factor;
    int dx;
    int dy;
    RESULT answer;
    Pos expected;
};

// From the usual starts, frame 0-639 x 0-479.
const TransformCase kRescaleCases[] = {
    {"SpotHalfShifted", VMARKER_SPOT, 0.5, 7, 3, VEXO::RES_OK, {12, 13}},
    {"SpotTruncates", VMARKER_SPOT, 0.33, 0, 0, VEXO::RES_OK, {3, 6}},
    {"SpotToLastColumn", VMARKER_SPOT, 1.0, 629, 0, VEXO::RES_OK, {639, 20}},
    {"SpotPastRight", VMARKER_SPOT, 1.0, 630, 0, VEXO::ERR_OUT_OF_RANGE, {10, 20}},
    {"SpotBelowZero", VMARKER_SPOT, 1.0, 0, -21, VEXO::ERR_OUT_OF_RANGE, {10, 20}},
    {"SpotNaN", VMARKER_SPOT, std::nan(""), 0, 0, VEXO::ERR_OUT_OF_RANGE, {10, 20}},
    {"ArrowDoubled", VMARKER_ARROW, 2.0, 1, 2, VEXO::RES_OK, {21, 42, 61, 82, 1, 0}},
    {"ArrowSecondEndPastBottom", VMARKER_ARROW, 12.0, 0, 0, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40, 1, 0}},
    {"ArrowHugeFactor", VMARKER_ARROW, 1e300, 0, 0, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40, 1, 0}},
    {"BoxDoubled", VMARKER_BOX, 2.0, 0, 0, VEXO::RES_OK, {20, 40, 60, 80}},
    {"BoxHalfShifted", VMARKER_BOX, 0.5, 100, 7, VEXO::RES_OK, {105, 17, 15, 20}},
    {"BoxToRightEdge", VMARKER_BOX, 1.0, 599, 0, VEXO::RES_OK, {609, 20, 30, 40}},
    {"BoxPastRightEdge", VMARKER_BOX, 1.0, 600, 0, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxShrunkToNothing", VMARKER_BOX, 0.01, 0, 0, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
    {"BoxNegativeFactor", VMARKER_BOX, -1.0, 100, 100, VEXO::ERR_OUT_OF_RANGE, {10, 20, 30, 40}},
};

class VisualMarkerRescaleTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(VisualMarkerRescaleTest, MovesOnlyWithinTheFrame) {
    const TransformCase& c = GetParam();
    std::unique_ptr<CVisualMarker> m = Make(c.kind);
    EXPECT_EQ(m->SetRescaleFactor(c.factor, c.dx, c.dy), c.answer);
    EXPECT_EQ(GetPos(*m), c.expected);
    EXPECT_EQ(m->GetFrame(), Frame());
}

INSTANTIATE_TEST_SUITE_P(Cases, VisualMarkerRescaleTest, ::testing::ValuesIn(kRescaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VisualMarkerTest, RescaleMatchesWorkedExamples) {
    CVSpot spot(nullptr, nullptr, SYSIMG_VISUAL_MARKER_DATA, SYSIMG_TYPE_FIRST, 1, 100, 50, Frame());
    EXPECT_EQ(spot.SetRescaleFactor(0.5, 10, 20), VEXO::RES_OK);
    EXPECT_EQ(GetPos(spot), (Pos{60, 45, 0, 0, 0, 0}));
    std::unique_ptr<CVisualMarker> box = Make(VMARKER_BOX);
    EXPECT_EQ(box->SetRescaleFactor(2.0, 0, 0), VEXO::RES_OK);
    CVexoRect expected;
    expected.Set(20, 40, 79, 119);
    EXPECT_EQ(static_cast<CVBox&>(*box).GetBox(), expected);
}

TEST(VisualMarkerTest, CropRotateAndFlipLeaveEveryKindUnchanged) {
    CVexoRect crop;
    crop.Set(5, 5, 100, 100);
    for (const VMARKER_TYPE_T kind : {VMARKER_SPOT, VMARKER_ARROW, VMARKER_BOX}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CVisualMarker> m = Make(kind);
        const Pos before = GetPos(*m);
        EXPECT_EQ(m->SetCrop(crop), VEXO::ERR_UNSUPPORTED);
        EXPECT_EQ(m->SetRotate(90), VEXO::ERR_UNSUPPORTED);
        EXPECT_EQ(m->SetFlip(1), VEXO::ERR_UNSUPPORTED);
        EXPECT_EQ(GetPos(*m), before);
        EXPECT_EQ(m->GetFrame(), Frame());
    }
}

class VisualMarkerTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = tree.OpenServerRoot();
        ASSERT_NE(root, nullptr);
        kindFolder = new CServerResource(CResourcePath("spot"), VEXO::CResource::RES_ENTRY,
                                         VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, kindFolder), VEXO::RES_OK);
    }
    void TearDown() override {
        VEXO::CloseServerResource(kindFolder);
        VEXO::CloseServerResource(root);
    }
    CServerResource* Child(const char* name) {
        VEXO::CResource* child = nullptr;
        if (kindFolder->OpenChild(CResourcePath(name), &child) != VEXO::RES_OK) {
            return nullptr;
        }
        child->Close();
        return static_cast<CServerResource*>(child);
    }

    VEXO::CServerResourceTree tree;
    CServerResource* root = nullptr;
    CServerResource* kindFolder = nullptr;
};

TEST_F(VisualMarkerTreeTest, InitFuncMakesOrFindsTheIdFolder) {
    CSystemImageContainer* const noContainer = nullptr;
    CVSpot bare;
    CServerResource* folder = kindFolder;
    ASSERT_EQ(bare.InitFunc(VMARKER_SPOT, &folder, noContainer, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 7,
                            Frame()),
              VEXO::RES_OK);
    ASSERT_NE(folder, nullptr);  // made now: leaves go below it
    EXPECT_EQ(folder, bare.GetFolder());
    EXPECT_EQ(folder, Child("7"));
    EXPECT_EQ(folder->Type(), VEXO::CResource::RES_INDEX);
    EXPECT_EQ(folder->GetAttr() & 0x44000u, 0x44000u);
    EXPECT_EQ(folder->GetOpenCount(), 1);

    // A second marker of the same id finds the folder and needs no leaves.
    CVArrow second;
    CServerResource* again = kindFolder;
    ASSERT_EQ(second.InitFunc(VMARKER_ARROW, &again, noContainer, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 7,
                              Frame()),
              VEXO::RES_OK);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(second.GetFolder(), folder);
    EXPECT_EQ(folder->GetOpenCount(), 2);

    // Initialising again drops the old folder and clears the marker.
    bare.SetActive(true);
    bare.SetColor(1, 2, 3);
    CServerResource* none = nullptr;
    ASSERT_EQ(
        bare.InitFunc(VMARKER_SPOT, &none, noContainer, SYSIMG_IR_MARKER_DATA, SYSIMG_TYPE_FIRST, 8, Frame()),
        VEXO::RES_OK);
    EXPECT_EQ(bare.GetFolder(), nullptr);
    EXPECT_FALSE(bare.IsActive());
    EXPECT_EQ(std::wstring(bare.GetLabel()), L"8");
    unsigned char r = 0, g = 0, b = 0;
    bare.GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(folder->GetOpenCount(), 1);
}

TEST_F(VisualMarkerTreeTest, CopiesTakeEverythingAndHoldTheirOwnReference) {
    for (const VMARKER_TYPE_T kind : {VMARKER_SPOT, VMARKER_ARROW, VMARKER_BOX}) {
        SCOPED_TRACE(kind);
        const unsigned id = 10 + kind;
        std::unique_ptr<CVisualMarker> original = Make(kind, kindFolder, id);
        CServerResource* folder = original->GetFolder();
        ASSERT_NE(folder, nullptr);
        original->SetActive(true);
        original->SetColor(9, 8, 7);
        original->SetLabel(L"note");
        original->SetOwnerFunc(3, 4);
        Pos moved = GetPos(*original);
        moved[0] += 1;
        ASSERT_EQ(SetPos(*original, moved), VEXO::RES_OK);
        CVSpot linkTarget;
        original->SetNext(&linkTarget);

        std::unique_ptr<CMarkerBase> copy = original->AllocCopy();
        auto& c = static_cast<CVisualMarker&>(*copy);
        EXPECT_EQ(c.FuncType(), static_cast<unsigned>(kind));
        EXPECT_EQ(c.Id(), id);
        EXPECT_TRUE(c.IsActive());
        EXPECT_EQ(std::wstring(c.GetLabel()), L"note");
        unsigned owner = 0, ownerId = 0;
        c.GetOwnerFunc(owner, ownerId);
        EXPECT_EQ(owner + ownerId, 7u);
        unsigned char r = 0, g = 0, b = 0;
        c.GetColor(r, g, b);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{9, 8, 7}));
        EXPECT_EQ(c.GetFrame(), Frame());
        EXPECT_EQ(GetPos(c), moved);
        EXPECT_EQ(c.GetNext(), nullptr);
        EXPECT_EQ(c.GetFolder(), folder);
        EXPECT_EQ(folder->GetOpenCount(), 2);

        // Copying onto a marker of another folder moves its reference; a repeat or a self copy adds none.
        std::unique_ptr<CVisualMarker> other = Make(kind, kindFolder, id + 100);
        CServerResource* otherFolder = other->GetFolder();
        other->CopyContent(original.get());
        other->CopyContent(copy.get());
        other->CopyContent(other.get());
        EXPECT_EQ(otherFolder->GetOpenCount(), 0);
        EXPECT_EQ(folder->GetOpenCount(), 3);
        EXPECT_EQ(GetPos(*other), moved);

        copy.reset();
        other.reset();
        original->SetNext(nullptr);
        original.reset();
        EXPECT_EQ(folder->GetOpenCount(), 0);
    }
}

TEST_F(VisualMarkerTreeTest, CopyFromAnotherKindChangesNothing) {
    std::unique_ptr<CVisualMarker> spot = Make(VMARKER_SPOT, kindFolder, 1);
    std::unique_ptr<CVisualMarker> box = Make(VMARKER_BOX, kindFolder, 2);
    box->SetActive(true);
    box->SetColor(1, 2, 3);
    spot->CopyContent(box.get());
    spot->CopyContent(nullptr);
    EXPECT_EQ(spot->FuncType(), VMARKER_SPOT);
    EXPECT_EQ(spot->Id(), 1u);
    EXPECT_FALSE(spot->IsActive());
    EXPECT_EQ(GetPos(*spot), (Pos{10, 20, 0, 0, 0, 0}));
    EXPECT_EQ(spot->GetFolder(), Child("1"));
    EXPECT_EQ(Child("1")->GetOpenCount(), 1);
    EXPECT_EQ(Child("2")->GetOpenCount(), 1);
}

TEST_F(VisualMarkerTreeTest, SavedListsKeepOneReferencePerMarker) {
    CMarkerBaseList live;
    for (const VMARKER_TYPE_T kind : {VMARKER_SPOT, VMARKER_ARROW, VMARKER_BOX}) {
        live.InsertMarker(Make(kind, kindFolder, kind));
    }
    CServerResource* arrowFolder = Child("2");
    {
        CMarkerBaseList saved;
        ASSERT_EQ(saved.SyncActive(&live), VEXO::RES_OK);
        EXPECT_EQ(arrowFolder->GetOpenCount(), 2);
        ASSERT_EQ(saved.SyncActive(&live), VEXO::RES_OK);
        EXPECT_EQ(arrowFolder->GetOpenCount(), 2);
        ASSERT_EQ(live.SyncActive(&saved), VEXO::RES_OK);
        EXPECT_EQ(arrowFolder->GetOpenCount(), 2);
    }
    EXPECT_EQ(arrowFolder->GetOpenCount(), 1);
}

}  // namespace
