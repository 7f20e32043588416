// The visual-marker part: default places, the record in both byte orders, refusal of records that do not hold
// together (the markers keep their content), entries passed over, the record area, push/pop and crop.

#include <string>
#include <vector>

#include <imagefile/measurement/v_arrow.h>
#include <imagefile/measurement/v_box.h>
#include <imagefile/measurement/v_spot.h>
#include <tkv_testing/seed_corpus.h>

#include "visual_marker_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace vmarker_test;

std::vector<unsigned> SpotPos(const CVisualMarkerData& part, unsigned id) {
    bool active = false;
    const CVSpot* spot = part.GetVSpot(id, active);
    if (spot == nullptr) {
        return {};
    }
    unsigned short x = 0;
    unsigned short y = 0;
    spot->GetPos(x, y);
    return {x, y, active ? 1u : 0u};
}

// The record of one active spot, id 3, at (10, 20), labelled "A", red 255, as the part writes it.
const Bytes kSpotRecord = {1,    0, 8,  0,    16,
                           0,    0, 0,  // record header
                           0,    0, 0,  1,    4,
                           0,    8, 0,  0x1C, 0,
                           1,    0, 3,  0,    0,
                           0,               // entry header
                           10,   0, 20, 0,  // x, y
                           0x41, 0, 0,  0,    0,
                           0,    0, 0,  // label "A"
                           1,    0, 0,  0,    static_cast<char>(0xFF),
                           0,    0, 0};  // colour

TEST(VisualMarkerData, InitPlacesMarkersAndMakesFoldersOnlyForKindsWithMarkers) {
    const MarkerImage fixture(3, 0, 1);
    EXPECT_EQ(SpotPos(*fixture.part, 1), (std::vector<unsigned>{320, 240, 0}));
    EXPECT_EQ(SpotPos(*fixture.part, 2), (std::vector<unsigned>{192, 144, 0}));
    EXPECT_EQ(SpotPos(*fixture.part, 3), (std::vector<unsigned>{448, 336, 0}));
    bool active = true;
    unsigned short box[4] = {};
    fixture.part->GetVBox(1, active)->GetPos(box[0], box[1], box[2], box[3]);
    EXPECT_EQ(std::vector<unsigned short>(box, box + 4), (std::vector<unsigned short>{213, 160, 213, 160}));
    EXPECT_FALSE(active);
    EXPECT_FALSE(fixture.Open("arrow"));
    EXPECT_TRUE(fixture.Open("spot.3.colorB"));
    EXPECT_TRUE(fixture.Open("box.1.height"));
    EXPECT_EQ(fixture.part->GetVSpot(4, active), nullptr);
    // Nothing active: no record.
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(fixture.part->ExtractDataBlock(value, 0, EXTRACT_STATE_T{}), VEXO::ERR_NOT_FOUND);
}

TEST(VisualMarkerData, WritesOneSpotAsTheLayoutSays) {
    const MarkerImage fixture(3, 0, 1);
    bool active = false;
    CVSpot* spot = fixture.part->GetVSpot(3, active);
    spot->SetActive(true);
    spot->SetPos(10, 20);
    spot->SetLabel(L"A");
    spot->SetColor(255, 0, 0);
    unsigned revision = 0;
    unsigned size = 0;
    bool present = false;
    EXPECT_EQ(fixture.part->GetDataBlockInfo(revision, size, present), VEXO::RES_OK);
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(revision, 0x100u);
    EXPECT_EQ(fixture.Extract(), kSpotRecord);
}

// Reading numbers the entries of a kind by their order: the record's spot 3 becomes spot 1, the others go
// inactive; the same in the other byte order.
TEST(VisualMarkerData, ReadsEntriesByOrderInEitherByteOrder) {
    for (const bool swapped : {false, true}) {
        const MarkerImage fixture(3, 0, 1);
        bool active = false;
        fixture.part->GetVSpot(3, active)->SetActive(true);
        fixture.part->GetVBox(1, active)->SetActive(true);
        ASSERT_EQ(fixture.Insert(swapped ? Swapped(kSpotRecord) : kSpotRecord), VEXO::RES_OK) << swapped;
        EXPECT_EQ(SpotPos(*fixture.part, 1), (std::vector<unsigned>{10, 20, 1}));
        EXPECT_EQ(SpotPos(*fixture.part, 3)[2], 0u);
        EXPECT_FALSE(fixture.part->GetVBox(1, active)->IsActive());
        const CVSpot* spot = fixture.part->GetVSpot(1, active);
        EXPECT_EQ(std::wstring(spot->GetLabel()), L"A");
        unsigned char rgb[3] = {};
        spot->GetColor(rgb[0], rgb[1], rgb[2]);
        EXPECT_EQ(rgb[0], 255);
        // Written back in host order with the id it now has.
        Bytes expected = kSpotRecord;
        expected[20] = 1;
        EXPECT_EQ(fixture.Extract(), expected);
    }
}

// A fuzz input: the revision (little-endian), then the record.
Bytes SeedInput(const Bytes& record, std::uint16_t revision = 0x100) {
    Bytes input{static_cast<char>(revision & 0xFF), static_cast<char>(revision >> 8)};
    input.insert(input.end(), record.begin(), record.end());
    return input;
}

// A record of every kind, with a 32-character label and a box.
Bytes AllKinds() {
    Bytes b = Header();
    for (const Bytes& e :
         {Entry(1, 1, {5, 6}, L"", 1, false), Entry(2, 1, {1, 2, 300, 400, 1, 0}, L"arrow", 2, false),
          Entry(3, 1, {10, 20, 30, 40}, std::wstring(32, L'x'), 3, true)}) {
        b.insert(b.end(), e.begin(), e.end());
    }
    return b;
}

TEST(VisualMarkerData, RecordsOfEveryKindComeBackUnchanged) {
    const MarkerImage fixture(2, 2, 2);
    ASSERT_EQ(fixture.Insert(Swapped(AllKinds())), VEXO::RES_OK);
    EXPECT_EQ(fixture.Extract(), AllKinds());
    tkv_test::ExpectStoredSeed("vmarker_record_read", "all_kinds_swapped.bin", SeedInput(Swapped(AllKinds())),
                               4096);
    tkv_test::ExpectStoredSeed("vmarker_record_read", "spot.bin", SeedInput(kSpotRecord), 4096);
    tkv_test::ExpectStoredSeed("vmarker_record_read", "all_kinds.bin", SeedInput(AllKinds()), 4096);
}

// Each breaks the structure of an otherwise good record: refused whole, the markers keep their content.
TEST(VisualMarkerData, RefusesRecordsThatDoNotHoldTogetherAndKeepsItsMarkers) {
    const auto patched = [](std::size_t at, std::vector<char> bytes) {
        Bytes b = AllKinds();
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const Bytes all = AllKinds();
    const std::size_t box = 8 + 36 + 60;  // the box entry's start
    const struct {
        const char* what;
        Bytes record;
        unsigned revision;
    } cases[] = {
        {"empty", {}, 0x100},
        {"revision 0x200", all, 0x200},
        {"header cut", Bytes(all.begin(), all.begin() + 6), 0x100},
        {"header size 4", patched(2, {4, 0}), 0x100},
        {"entry header size 8", patched(4, {8, 0}), 0x100},
        {"entry header cut", Bytes(all.begin(), all.begin() + 8 + 32 + 10), 0x100},
        {"entry size below header", patched(8, {4, 0}), 0x100},
        {"entry size past end", patched(8, {static_cast<char>(0xF0), 0x7F}), 0x100},
        {"data size past entry", patched(8 + 4, {static_cast<char>(0xF0), 0}), 0x100},
        {"label size past entry", patched(8 + 6, {64, 0}), 0x100},
        {"property offset past entry", patched(8 + 8, {static_cast<char>(0xF0), 0}), 0x100},
        {"property offset inside header", patched(8 + 8, {4, 0}), 0x100},
        {"property size past entry", patched(box + 16 + 8 + 136 + 2, {64, 0}), 0x100},
        {"property cut by the end", Bytes(all.begin(), all.end() - 2), 0x100},
        {"label not a character", patched(box + 16 + 8, {0, static_cast<char>(0xD8), 0, 0}), 0x100},
    };
    for (const auto& c : cases) {
        const MarkerImage fixture(2, 2, 2);
        bool active = false;
        CVSpot* spot = fixture.part->GetVSpot(2, active);
        spot->SetActive(true);
        spot->SetLabel(L"kept");
        const Bytes before = fixture.Extract();
        EXPECT_EQ(fixture.Insert(c.record, c.revision), VEXO::ERR_BAD_DATA) << c.what;
        EXPECT_EQ(fixture.Extract(), before) << c.what;
    }
}

TEST(VisualMarkerData, PassesOverEntriesOfOtherKindsRevisionsAndBeyondTheMarkers) {
    const MarkerImage fixture(3, 1, 0);
    Bytes b = Header();
    for (const Bytes& e : {Entry(2, 1, {1, 1, 2, 2, 0, 0}, L"", 0, false, 0x200),
                           Entry(9, 1, {1, 1}, L"", 0, false), Entry(3, 1, {1, 1, 2, 2}, L"", 0, false),
                           Entry(1, 1, {1, 1}, L"", 0, false), Entry(1, 2, {2, 2}, L"", 0, false),
                           Entry(1, 3, {3, 3}, L"", 0, false), Entry(1, 4, {4, 4}, L"", 0, true)}) {
        b.insert(b.end(), e.begin(), e.end());
    }
    ASSERT_EQ(fixture.Insert(b), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(*fixture.part, 3), (std::vector<unsigned>{3, 3, 1}));
    tkv_test::ExpectStoredSeed("vmarker_record_read", "passed_over.bin", SeedInput(b), 4096);
    bool active = true;
    EXPECT_FALSE(fixture.part->GetVArrow(1, active)->IsActive());
    // A position outside the frame leaves that marker out, the others keep their numbers.
    Bytes outside = Header();
    for (const Bytes& e : {Entry(1, 1, {700, 1}, L"", 0, false), Entry(1, 2, {2, 2}, L"", 0, true)}) {
        outside.insert(outside.end(), e.begin(), e.end());
    }
    ASSERT_EQ(fixture.Insert(outside), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(*fixture.part, 1)[2], 0u);
    EXPECT_EQ(SpotPos(*fixture.part, 2), (std::vector<unsigned>{2, 2, 1}));
}

// A visual frame twice the reference, rescaled by 2 with a shift: record coordinates are the shifted ones
// halved, markers outside the
// shifted area get no entry, an arrow with one end inside is written with the other end clamped.
TEST(VisualMarkerData, WritesInReferenceCoordinatesAndLeavesOutMarkersOutsideTheArea) {
    const MarkerImage fixture(2, 1, 0, Rect(640, 480), Rect(320, 240));
    ASSERT_EQ(fixture.part->SetRescaleFactor(SYSIMG_PIXEL_DATA, 3.0, 5, 5), VEXO::RES_OK);  // not the visual
    bool active = false;
    CVSpot* inside = fixture.part->GetVSpot(1, active);
    inside->SetActive(true);
    inside->SetPos(0, 0);
    ASSERT_EQ(fixture.part->SetRescaleFactor(SYSIMG_VISUAL_PIXEL_DATA, 2.0, 20, 10), VEXO::RES_OK);
    unsigned short x = 0;
    unsigned short y = 0;
    inside->GetPos(x, y);
    EXPECT_EQ(x, 20);  // moved by the shift
    inside->SetPos(120, 50);
    CVSpot* outside = fixture.part->GetVSpot(2, active);
    outside->SetActive(true);
    outside->SetPos(640 - 20, 10);
    CVArrow* arrow = fixture.part->GetVArrow(1, active);
    arrow->SetActive(true);
    arrow->SetPos(30, 20, 639, 470, 1, 1);
    Bytes expected = Header();
    for (const Bytes& e :
         {Entry(1, 1, {50, 20}, L"1", 0, false), Entry(2, 1, {5, 5, 300, 230, 1, 1}, L"1", 0, true)}) {
        expected.insert(expected.end(), e.begin(), e.end());
    }
    EXPECT_EQ(fixture.Extract(), expected);
}

TEST(VisualMarkerData, PopRestoresThePushedMarkersAndASecondPopLeavesNone) {
    const MarkerImage fixture(1, 0, 0);
    EXPECT_EQ(fixture.part->Pop(), VEXO::ERR_WRONG_STATE);
    bool active = false;
    fixture.part->GetVSpot(1, active)->SetPos(5, 6);
    ASSERT_EQ(fixture.part->Push(), VEXO::RES_OK);
    fixture.part->GetVSpot(1, active)->SetPos(7, 8);
    ASSERT_EQ(fixture.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(*fixture.part, 1), (std::vector<unsigned>{5, 6, 0}));
    // The restored marker is the one the leaves find.
    VEXO::CResourceValue value;
    ASSERT_EQ(fixture.Open("spot.1.x")->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 5);
    ASSERT_EQ(fixture.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(fixture.part->GetVMarkerList(), nullptr);
    unsigned revision = 0;
    unsigned size = 0;
    bool present = false;
    EXPECT_EQ(fixture.part->GetDataBlockInfo(revision, size, present), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(fixture.Insert(kSpotRecord), VEXO::RES_OK);
    EXPECT_EQ(fixture.Open("spot.1.x")->Get(value), VEXO::ERR_NOT_FOUND);
}

TEST(VisualMarkerData, CropKeepsACentreInsideTheFrame) {
    const MarkerImage fixture(1, 0, 0);
    EXPECT_EQ(fixture.part->SetCrop(2.0, 2.0, 0.5, 0.0), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(fixture.part->SetCrop(0.0, 2.0, 0.0, 0.0), VEXO::ERR_BAD_DATA);
    ASSERT_EQ(fixture.part->SetCrop(2.0, 2.0, 0.0, 0.0), VEXO::RES_OK);
    VEXO::CVexoRect frame;
    fixture.part->GetFramebufRect(frame);
    EXPECT_EQ(frame, Rect(320, 240));
    EXPECT_EQ(SpotPos(*fixture.part, 1), (std::vector<unsigned>{320, 240, 0}));
}

}  // namespace
