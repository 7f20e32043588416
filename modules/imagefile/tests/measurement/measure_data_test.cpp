// The measurement data part on a 320 x 240 image: the functions Init makes and where, lookups by type and
// id, the tree nodes that find their function through the part, the transforms, push and pop, the grid,
// the isotherms the colouriser reads, and an image file whose measurement record survives a round trip.

#include <imagefile/measurement/measure_data.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/image_buffer.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_ellipse.h>
#include <imagefile/measurement/m_isotherm.h>
#include <imagefile/measurement/m_line.h>
#include <imagefile/measurement/m_polyline.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/measurement/m_spot.h>
#include <imagefile/radiometry/image_colorizer_source.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/measure_record_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_value.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"
#include "func_tree_support.h"

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;

constexpr std::uint16_t kWidth = 320;
constexpr std::uint16_t kHeight = 240;

std::unique_ptr<VEXO::CImageBuffer> ImageBuffer() {
    auto source = qvz_test::NewBuffer();
    qvz_test::AddTagged(*source, 32, 1, measure_fuzz::BasicRecord(kWidth, kHeight),
                        records::kBasicImageDataRevision);
    qvz_test::AddTagged(*source, 1, 1, qvz_test::PixelBlock(kWidth, kHeight));
    return source;
}

// A recalled 320 x 240 image whose measurement part was made with the counts a test sets.
class MeasureDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMeasureData::ResetProcessSettings();
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        auto source = ImageBuffer();
        ASSERT_EQ(images.RecallBuffer(*source, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        root = images.OpenTreeRoot();
        folder = new VEXO::CServerResource("mdata", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, folder), VEXO::RES_OK);
    }
    void TearDown() override {
        folder->Close();
        root->Close();
        CMeasureData::ResetProcessSettings();
    }
    // Makes the image's measurement part anew with these counts and a 320 x 240 frame.
    // handFrame false: the part is given no frame and takes the image's size.
    void MakePart(std::initializer_list<std::pair<MFUNC_TYPE_T, std::uint16_t>> counts, bool ellipse = false,
                  bool handFrame = true) {
        CMeasureData::ResetProcessSettings();  // not the stand-alone set-up's counts
        CMeasureData::SetUseEllipse(ellipse);
        for (const auto& [type, count] : counts) {
            CMeasureData::SetMFuncCount(type, count);
        }
        SYSIMG_FRAMEBUF_T frame;
        if (handFrame) {
            frame.primaryRect = VEXO::CVexoRect(kWidth, kHeight);
        }
        auto made = std::make_unique<CMeasureData>();
        part = made.get();
        CSystemImage* image = images.GetCurrentSysimg();
        ASSERT_EQ(made->Init(SYSIMG_MEASURE_DATA, folder, 0, frame, image, &images, SYSIMG_TYPE_FIRST),
                  VEXO::RES_OK);
        ASSERT_EQ(image->ReplacePart(SYSIMG_MEASURE_DATA, std::move(made)), VEXO::RES_OK);
    }
    void MakeDefaultPart() {
        MakePart({{MFUNC_SPOT, 3},
                  {MFUNC_BOX, 2},
                  {MFUNC_CIRCLE, 1},
                  {MFUNC_LINE, 1},
                  {MFUNC_ISOTHERM, 2},
                  {MFUNC_REFTEMP, 1},
                  {MFUNC_DIFF, 1}});
    }
    std::vector<int> SpotPos(unsigned id) {
        bool active = false;
        int x = -1;
        int y = -1;
        CMSpot* spot = part->GetMSpot(id, active);
        EXPECT_NE(spot, nullptr) << id;
        if (spot != nullptr) {
            spot->GetPos(x, y);
        }
        return {x, y};
    }
    std::vector<int> BoxPos(unsigned id) {
        bool active = false;
        int x = -1, y = -1, w = -1, h = -1;
        if (CMBox* box = part->GetMBox(id, active); box != nullptr) {
            box->GetPos(x, y, w, h);
        }
        return {x, y, w, h};
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
    CMeasureData* part = nullptr;
};

TEST_F(MeasureDataTest, InitPlacesEveryFunctionBelowItsTypeFolder) {
    MakeDefaultPart();
    EXPECT_EQ(SpotPos(1), (std::vector<int>{160, 120}));
    EXPECT_EQ(SpotPos(2), (std::vector<int>{96, 72}));
    EXPECT_EQ(SpotPos(3), (std::vector<int>{224, 168}));
    bool active = false;
    ASSERT_NE(part->GetMSpot(1, active), nullptr);
    EXPECT_TRUE(active);
    part->GetMSpot(2, active);
    EXPECT_FALSE(active);
    EXPECT_EQ(BoxPos(1), (std::vector<int>{106, 80, 106, 80}));
    EXPECT_EQ(BoxPos(2), (std::vector<int>{40, 30, 106, 80}));
    int x = 0, y = 0, r = 0;
    ASSERT_NE(part->GetMCircle(1, active), nullptr);
    part->GetMCircle(1, active)->GetPos(x, y, r);
    EXPECT_EQ((std::vector<int>{x, y, r}), (std::vector<int>{160, 120, 32}));
    int x2 = 0, y2 = 0;
    unsigned cursor = 0;
    ASSERT_NE(part->GetMLine(1, active), nullptr);
    part->GetMLine(1, active)->GetPos(x, y, x2, y2, cursor);
    EXPECT_EQ((std::vector<int>{x, y, x2, y2}), (std::vector<int>{0, 120, 319, 120}));
    EXPECT_NE(part->GetMIsotherm(2, active), nullptr);
    EXPECT_NE(part->GetMRef(1, active), nullptr);
    ASSERT_NE(part->GetMDiff(1, active), nullptr);
    EXPECT_FALSE(active);
    for (const char* type : {".mdata.spot.3", ".mdata.mbox.2", ".mdata.mcircle.1", ".mdata.mline.1",
                             ".mdata.isotherm.2", ".mdata.reftemp.1", ".mdata.diff.1"}) {
        VEXO::OpenedNode node;
        EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(type), node.out()), VEXO::RES_OK) << type;
    }
    VEXO::OpenedNode none;
    EXPECT_NE(tree.OpenResource(VEXO::CResourcePath(".mdata.mpolyline"), none.out()), VEXO::RES_OK);
}

TEST_F(MeasureDataTest, WithoutAFrameHandedOverDefaultsFollowTheImagesSize) {
    // The recalled image's own part took its frame from the file.
    auto* own =
        dynamic_cast<CMeasureData*>(images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetFramebufRect(), VEXO::CVexoRect(kWidth, kHeight));

    MakePart({{MFUNC_SPOT, 3}, {MFUNC_BOX, 2}}, false, false);
    EXPECT_EQ(part->GetFramebufRect(), VEXO::CVexoRect(kWidth, kHeight));
    EXPECT_EQ(SpotPos(1), (std::vector<int>{160, 120}));
    EXPECT_EQ(SpotPos(3), (std::vector<int>{224, 168}));
    EXPECT_EQ(BoxPos(1), (std::vector<int>{106, 80, 106, 80}));
    EXPECT_EQ(BoxPos(2), (std::vector<int>{40, 30, 106, 80}));
}

TEST_F(MeasureDataTest, EllipsesTakeTheCircleSlot) {
    MakePart({{MFUNC_CIRCLE, 1}}, true);
    bool active = true;
    bool flag = true;
    EXPECT_EQ(part->GetMCircle(1, active), nullptr);  // the flag is written all the same
    CMEllipse* ellipse = part->GetMEllipse(1, flag);
    ASSERT_NE(ellipse, nullptr);
    int x = 0, y = 0, rx = 0, ry = 0;
    ellipse->GetPos(x, y, rx, ry);
    EXPECT_EQ((std::vector<int>{x, y, rx, ry}), (std::vector<int>{160, 120, 32, 24}));
    VEXO::OpenedNode node;
    EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(".mdata.mellipse.1"), node.out()), VEXO::RES_OK);
}

TEST_F(MeasureDataTest, LookupsStayWithinTheCountsThePartMade) {
    MakeDefaultPart();
    struct Case {
        unsigned type;
        unsigned id;
        bool found;
    };
    const Case cases[] = {{MFUNC_SPOT, 3, true}, {MFUNC_SPOT, 0, false},         {MFUNC_SPOT, 4, false},
                          {MFUNC_BOX, 2, true},  {MFUNC_BOX, 0xFFFFFFFF, false}, {MFUNC_CURSOR, 1, false},
                          {14, 1, false},        {0xFFFFFFFF, 1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(part->GetMFunc(static_cast<MFUNC_TYPE_T>(c.type), c.id) != nullptr, c.found)
            << c.type << "/" << c.id;
    }
    bool active = true;
    EXPECT_EQ(part->GetMEllipse(1, active), nullptr);  // a circle: the flag stays
    EXPECT_TRUE(active);
    // A record never brings more functions than the part made.
    EXPECT_TRUE(CMeasureData::AcceptsCount(MFUNC_SPOT, 3));
    EXPECT_FALSE(CMeasureData::AcceptsCount(MFUNC_SPOT, 4));
    EXPECT_FALSE(CMeasureData::AcceptsCount(14, 0));
    CMeasureData::SetMFuncCount(MFUNC_SPOT, 2);  // counts never shrink
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_SPOT), 3);
}

TEST_F(MeasureDataTest, TreeNodesFindTheFunctionsThroughThePart) {
    MakeDefaultPart();
    ASSERT_EQ(func_tree::Write(tree, ".mdata.spot.2.x", VEXO::CResourceValue(50)), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(2)[0], 50);
    EXPECT_EQ(func_tree::Read(tree, ".mdata.spot.3.y").GetInt(), 168);
    EXPECT_EQ(func_tree::Read(tree, ".mdata.mbox.1.x").GetInt(), 106);
    EXPECT_TRUE(func_tree::Read(tree, ".mdata.spot.1.active").GetBool());
}

TEST_F(MeasureDataTest, TransformsMoveEveryActiveFunctionAsTheShapeItselfWould) {
    MakeDefaultPart();
    bool active = false;
    part->GetMBox(1, active)->SetActive(true);
    const auto expectAfter = [&](auto transform, auto partTransform) {
        auto spot = part->GetMSpot(1, active)->AllocCopy();
        auto box = part->GetMBox(1, active)->AllocCopy();
        const std::vector<int> idle = SpotPos(2);
        transform(*spot);
        transform(*box);
        partTransform();
        int x = 0, y = 0, w = 0, h = 0;
        static_cast<CMSpot&>(*spot).GetPos(x, y);
        EXPECT_EQ(SpotPos(1), (std::vector<int>{x, y}));
        static_cast<CMBox&>(*box).GetPos(x, y, w, h);
        EXPECT_EQ(BoxPos(1), (std::vector<int>{x, y, w, h}));
        EXPECT_EQ(SpotPos(2), idle);  // inactive functions stay
    };
    expectAfter([](CMarkerBase& f) { f.SetFlip(1); }, [&] { EXPECT_EQ(part->SetFlip(1), VEXO::RES_OK); });
    expectAfter([](CMarkerBase& f) { f.SetRescaleFactor(0.5, 2, 3); },
                [&] { EXPECT_EQ(part->SetRescaleFactor(SYSIMG_PIXEL_DATA, 0.5, 2, 3), VEXO::RES_OK); });
    const std::vector<int> before = SpotPos(1);
    EXPECT_EQ(part->SetRescaleFactor(SYSIMG_BASIC_IMAGE_DATA, 0.5, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(1), before);

    EXPECT_EQ(part->SetRotate(180), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(part->GetFramebufRect(), VEXO::CVexoRect(kWidth, kHeight));
    EXPECT_EQ(part->SetRotate(90), VEXO::RES_OK);
    VEXO::CVexoRect turned;
    turned.Set(0, 0, kHeight - 1, kWidth - 1);
    EXPECT_EQ(part->GetFramebufRect(), turned);
}

TEST_F(MeasureDataTest, CropMovesIntoTheWindowAndDropsWhatLeavesIt) {
    MakeDefaultPart();
    bool active = false;
    CMSpot* inside = part->GetMSpot(1, active);
    CMSpot* outside = part->GetMSpot(2, active);
    outside->SetActive(true);
    ASSERT_EQ(outside->SetPos(10, 10), VEXO::RES_OK);
    // 96 + 80 + 160 > 320: refused before anything moves.
    EXPECT_EQ(part->SetCrop(2.0, 2.0, 0.3, 0.0), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(part->SetCrop(0.0, 2.0, 0.0, 0.0), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(SpotPos(1), (std::vector<int>{160, 120}));
    ASSERT_EQ(part->SetCrop(2.0, 2.0, 0.0, 0.0), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(1), (std::vector<int>{80, 60}));  // window from (80, 60), 160 x 120
    EXPECT_TRUE(inside->IsActive());
    EXPECT_FALSE(outside->IsActive());
}

TEST_F(MeasureDataTest, PopBringsBackThePushedFunctionsWithTheirNodes) {
    MakeDefaultPart();
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(part->SetReferenceFunc(MFUNC_SPOT, 1), VEXO::RES_OK);
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    bool active = false;
    ASSERT_EQ(part->GetMSpot(1, active)->SetPos(5, 6), VEXO::RES_OK);
    part->SetReferenceFunc(MFUNC_NONE, 0);
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(1), (std::vector<int>{160, 120}));
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    part->GetReferenceFunc(type, id);
    EXPECT_EQ(type, MFUNC_SPOT);
    EXPECT_EQ(func_tree::Read(tree, ".mdata.spot.1.x").GetInt(), 160);

    part->SetReferenceTempDelta(VEXO::CTemperature(2.0));
    ASSERT_EQ(part->SetInvalid(), VEXO::RES_OK);
    EXPECT_FALSE(part->GetMSpot(1, active)->IsActive());
    EXPECT_DOUBLE_EQ(static_cast<double>(part->GetReferenceTempDelta()), 0.0);
}

TEST_F(MeasureDataTest, GridMapsEachPixelToItsCell) {
    MakeDefaultPart();
    const std::uint8_t mask[] = {0x20};  // cell 5 only
    ASSERT_EQ(part->SetGridDim(4, 2), VEXO::RES_OK);
    EXPECT_FALSE(part->GridValid());
    ASSERT_EQ(part->SetGridMask(mask, 1), VEXO::RES_OK);
    ASSERT_TRUE(part->GridValid());
    const std::span<const std::uint8_t> map = part->GetGridMap();
    ASSERT_EQ(map.size(), std::size_t{kWidth} * kHeight);
    // Bands of 80 x 120: (90, 140) lies in cell 4 * 1 + 1.
    EXPECT_EQ(map[140 * kWidth + 90], 1);
    EXPECT_EQ(map[140 * kWidth + 70], 0);
    EXPECT_TRUE(part->GetGridMaskVal(1, 1));
    EXPECT_FALSE(part->GetGridMaskVal(7, 7));         // beyond the mask
    ASSERT_EQ(part->SetGridDim(4, 3), VEXO::RES_OK);  // needs two bytes
    EXPECT_FALSE(part->GridValid());
    EXPECT_TRUE(part->GetGridMap().empty());
    EXPECT_EQ(part->SetGridMask(nullptr, 0), VEXO::ERR_BAD_DATA);
    // More rows than the image has pixels down: no band to map.
    const std::vector<std::uint8_t> wide(200, 0xFF);
    ASSERT_EQ(part->SetGridDim(1, kHeight + 1), VEXO::RES_OK);
    EXPECT_EQ(part->SetGridMask(wide.data(), static_cast<std::uint16_t>(wide.size())), VEXO::ERR_BAD_DATA);
    EXPECT_FALSE(part->GridValid());
}

TEST_F(MeasureDataTest, ColorizerReadsTheIsotherms) {
    MakeDefaultPart();
    VEXO::ColorizerIsotherm iso;
    ASSERT_TRUE(part->GetColorizerIsotherm(1, iso));
    EXPECT_EQ(iso.type, MFISO_ABOVE);
    bool active = false;
    EXPECT_EQ(iso.active, part->GetMIsotherm(1, active)->IsActive());
    EXPECT_FALSE(part->GetColorizerIsotherm(0, iso));
    EXPECT_FALSE(part->GetColorizerIsotherm(3, iso));
    EXPECT_TRUE(images.GetCurrentSysimg()->GetMIsotherm(1, iso));
    EXPECT_FALSE(images.GetCurrentSysimg()->GetMIsotherm(3, iso));
}

TEST(MeasureDataStandalone, HoldsEveryTypeWithTheEllipseChoice) {
    for (const bool ellipse : {false, true}) {
        SCOPED_TRACE(ellipse);
        CMeasureData::ResetProcessSettings();
        VEXO::CServerResourceTree tree;
        CSystemImageContainer images{&tree};
        ASSERT_EQ(images.InitStandalone({.useEllipse = ellipse}), VEXO::RES_OK);
        auto* part =
            dynamic_cast<CMeasureData*>(images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA));
        ASSERT_NE(part, nullptr);
        // No size before a file is read; the image's size after.
        EXPECT_TRUE(part->GetFramebufRect().IsEmpty());
        auto source = ImageBuffer();
        ASSERT_EQ(images.RecallBuffer(*source, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        EXPECT_EQ(part->GetFramebufRect(), VEXO::CVexoRect(kWidth, kHeight));

        bool active = false;
        for (const unsigned id : {1u, 14u}) {
            SCOPED_TRACE(id);
            EXPECT_NE(part->GetMSpot(id, active), nullptr);
            EXPECT_NE(part->GetMBox(id, active), nullptr);
            EXPECT_EQ(part->GetMCircle(id, active) != nullptr, !ellipse);
            EXPECT_EQ(part->GetMEllipse(id, active) != nullptr, ellipse);
            EXPECT_NE(part->GetMLine(id, active), nullptr);
            EXPECT_NE(part->GetMPolyLine(id, active), nullptr);
            EXPECT_NE(part->GetMIsotherm(id, active), nullptr);
            EXPECT_NE(part->GetMRef(id, active), nullptr);
            EXPECT_NE(part->GetMDiff(id, active), nullptr);
            EXPECT_NE(part->GetMScript(id, active), nullptr);
        }
        EXPECT_EQ(part->GetMSpot(15, active), nullptr);
        // Every calculation a box offers is on; every isotherm type is allowed.
        CMBox* box = part->GetMBox(1, active);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetCalcMask(), box->GetValidCalcMask());
        EXPECT_EQ(CMeasureData::GetAllowedIsoTypes(), 0xFFFFFFFFu);
    }
    CMeasureData::ResetProcessSettings();
}

TEST(MeasureDataFile, MeasurementRecordAndTheOtherPartsSurviveARoundTrip) {
    CMeasureData::ResetProcessSettings();
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
    ASSERT_NE(dynamic_cast<CMeasureData*>(images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA)),
              nullptr);
    auto source = ImageBuffer();
    const Bytes record = qvz_test::Record(64, 7);
    qvz_test::AddTagged(*source, 33, 1, record, 0x0105);
    const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    auto out = qvz_test::NewBuffer();
    ASSERT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    bool measure = false;
    bool basic = false;
    bool pixels = false;
    for (const auto& part : qvz_test::TaggedPartsOf(*out)) {
        measure = measure || (part.tag == 33 && part.bytes == record);
        basic = basic || part.tag == 32;
        pixels = pixels || part.tag == 1;
    }
    EXPECT_TRUE(measure);
    EXPECT_TRUE(basic);
    EXPECT_TRUE(pixels);
}

// The measurement record.

Bytes RecordOf(CMeasureData& part) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part.ExtractDataBlock(value, 0u, EXTRACT_STATE_T{0}), VEXO::RES_OK);
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned version = 0;
    value.GetTransparent(&bytes, size, version, VEXO::CResourceValue::COPY_REFERENCE);
    EXPECT_EQ(version, records::kMeasureRecordVersion);
    return bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes{};
}

VEXO::RESULT Insert(CMeasureData& part, const Bytes& bytes,
                    unsigned version = records::kMeasureRecordVersion) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    value.Set(bytes.data(), static_cast<unsigned>(bytes.size()), VEXO::CResourceValue::COPY_OWN, version);
    return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
}

class MeasureRecordTest : public MeasureDataTest {
protected:
    void TearDown() override {
        CMIsotherm::SetAllowedTypes(savedIsoTypes);
        MeasureDataTest::TearDown();
    }
    unsigned savedIsoTypes = CMIsotherm::GetAllowedTypes();
    void MakeFullPart() {
        CMIsotherm::SetAllowedTypes(~0u);
        MakePart({{MFUNC_SPOT, 3},
                  {MFUNC_BOX, 2},
                  {MFUNC_CIRCLE, 1},
                  {MFUNC_LINE, 1},
                  {MFUNC_CURSOR, 2},
                  {MFUNC_ISOTHERM, 2},
                  {MFUNC_REFTEMP, 1},
                  {MFUNC_DIFF, 1},
                  {MFUNC_POLYLINE, 1},
                  {MFUNC_FREEFORM_BOX, 2}});
    }
    // Every shape with content of its own.
    void Fill() {
        bool active = false;
        CMSpot* spot1 = part->GetMSpot(1, active);
        ASSERT_EQ(spot1->SetPos(10, 20), VEXO::RES_OK);
        spot1->SetLabel(L"AB");
        ASSERT_EQ(spot1->SetReference(true), VEXO::RES_OK);
        spot1->SetReferenceTemp(VEXO::CTemperature(300.0));
        CMSpot* spot2 = part->GetMSpot(2, active);
        spot2->SetActive(true);
        ASSERT_EQ(spot2->SetPos(30, 40), VEXO::RES_OK);
        spot2->SetLabel(L"a label longer than fifteen");
        CMBox* box = part->GetMBox(2, active);
        box->SetActive(true);
        ASSERT_EQ(box->SetPos(20, 10, 5, 3), VEXO::RES_OK);
        const unsigned char mask[2] = {0x5A, 0x3};  // 15 cells: 2 bytes, not a multiple of 4
        ASSERT_EQ(box->SetFreeFormMask(mask, 2), VEXO::RES_OK);
        part->GetMCircle(1, active)->SetActive(true);
        ASSERT_EQ(part->GetMCircle(1, active)->SetPos(100, 90, 12), VEXO::RES_OK);
        CMLine* line = part->GetMLine(1, active);
        line->SetActive(true);
        ASSERT_EQ(line->SetPos(5, 5, 50, 5, 7), VEXO::RES_OK);
        CMPolyLine* poly = part->GetMPolyLine(1, active);
        poly->SetActive(true);
        const MF_POLYPT_FUNC_DEF_DATA_T points[] = {{1, 1}, {40, 1}, {40, 30}};
        ASSERT_EQ(poly->SetPointsData(points, 3), VEXO::RES_OK);
        ASSERT_EQ(poly->SetCurPos(12), VEXO::RES_OK);
        CMIsotherm* iso = part->GetMIsotherm(1, active);
        iso->SetActive(true);
        const YCBCR_T colour{100, 110, 120};
        iso->SetIsotherm(MFISO_ABOVE, MFISO_ATTR_KEEP, MFISO_YCBCR, &colour, 900, 500, false);
        CMRef* ref = part->GetMRef(1, active);
        ref->SetActive(true);
        ref->SetRefVal(310.5f, false);
        CMDiff* diff = part->GetMDiff(1, active);
        diff->SetActive(true);
        diff->SetTerm(0, MFUNC_SPOT, 2, MFR_VALUE);
        diff->SetTerm(1, MFUNC_SPOT, 1, MFR_VALUE);
    }
};

TEST_F(MeasureRecordTest, SizesFollowTheLayout) {
    MakePart({{MFUNC_SPOT, 1}, {MFUNC_LINE, 1}, {MFUNC_CURSOR, 1}});
    unsigned version = 0, size = 7;
    bool has = false;
    EXPECT_EQ(part->GetDataBlockInfo(nullptr, version, size, has), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(part->GetDataBlockInfo(part->GetMFuncList(), version, size, has), VEXO::RES_OK);
    EXPECT_EQ(size, 56u);  // one spot with an empty label
    EXPECT_EQ(version, records::kMeasureRecordVersion);
    bool active = false;
    part->GetMSpot(1, active)->SetLabel(L"AB");
    part->SetReferenceFunc(MFUNC_SPOT, 1);
    const Bytes spot = RecordOf(*part);
    ASSERT_EQ(spot.size(), 72u);
    MEASFUNC_HDR_T header{};
    std::memcpy(&header, spot.data() + 12, sizeof header);
    EXPECT_EQ(header.propOffset, 48);
    EXPECT_EQ(header.nextFuncOffset, 0);
    part->GetMSpot(1, active)->SetActive(false);
    part->GetMLine(1, active)->SetActive(true);
    EXPECT_EQ(RecordOf(*part).size(), 100u);  // the line and its cursor record
    part->GetMLine(1, active)->SetActive(false);
    version = 0;
    EXPECT_EQ(part->GetDataBlockInfo(part->GetMFuncList(), version, size, has), VEXO::RES_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(version, 0u);
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(value, 0u, EXTRACT_STATE_T{0}), VEXO::ERR_NOT_FOUND);
}

TEST_F(MeasureRecordTest, EveryShapeRoundTripsThroughTheImage) {
    MakeFullPart();
    Fill();
    ASSERT_EQ(part->SetGridDim(4, 2), VEXO::RES_OK);
    const std::uint8_t grid = 0xA5;
    part->SetGridMask(&grid, 1);
    const Bytes written = RecordOf(*part);
    unsigned version = 0, size = 0;
    bool has = false;
    part->GetDataBlockInfo(part->GetMFuncList(), version, size, has);
    EXPECT_EQ(size, written.size());
    auto buffer = qvz_test::NewBuffer();
    ASSERT_EQ(images.GetCurrentSysimg()->ExtractToBuffer(*buffer, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);

    MakeFullPart();  // a fresh part: everything below comes from the record
    ASSERT_EQ(images.GetCurrentSysimg()->InsertBuffer(*buffer, false), VEXO::RES_OK);
    EXPECT_TRUE(part->IsInserted());
    bool active = false;
    EXPECT_EQ(SpotPos(1), (std::vector<int>{10, 20}));
    EXPECT_EQ(std::wstring(part->GetMSpot(1, active)->GetLabel()), L"AB");
    EXPECT_TRUE(part->GetMSpot(1, active)->IsReference());
    EXPECT_EQ(SpotPos(2), (std::vector<int>{30, 40}));
    EXPECT_EQ(std::wstring(part->GetMSpot(2, active)->GetLabel()), L"a label longer than fifteen");
    part->GetMSpot(3, active);
    EXPECT_FALSE(active);
    // Boxes are numbered by position: the written box 2 is now box 1, box 2 is off.
    EXPECT_EQ(BoxPos(1), (std::vector<int>{20, 10, 5, 3}));
    const unsigned char* mask = nullptr;
    unsigned length = 0;
    ASSERT_EQ(part->GetMBox(1, active)->GetFreeFormMask(&mask, length), VEXO::RES_OK);
    ASSERT_EQ(length, 2u);
    EXPECT_EQ(mask[0], 0x5A);
    EXPECT_EQ(mask[1] & 0x7F, 0x3);
    part->GetMBox(2, active);
    EXPECT_FALSE(active);
    int x = 0, y = 0, r = 0, x2 = 0, y2 = 0;
    part->GetMCircle(1, active)->GetPos(x, y, r);
    EXPECT_EQ((std::vector<int>{x, y, r}), (std::vector<int>{100, 90, 12}));
    unsigned cursor = 0;
    part->GetMLine(1, active)->GetPos(x, y, x2, y2, cursor);
    EXPECT_EQ((std::vector<int>{x, y, x2, y2, static_cast<int>(cursor)}), (std::vector<int>{5, 5, 50, 5, 7}));
    CMPolyLine* poly = part->GetMPolyLine(1, active);
    ASSERT_EQ(poly->GetNumPoints(), 3);
    EXPECT_EQ(poly->GetPoints()[2], (MF_POLYPT_FUNC_DEF_DATA_T{40, 30}));
    EXPECT_EQ(poly->GetCurPos(), 12u);
    CMIsotherm* iso = part->GetMIsotherm(1, active);
    unsigned high = 0, low = 0;
    MFIsoAttr attr{};
    MFIsoCol color{};
    YCBCR_T colour{};
    iso->GetIsoData(&high, &low, &attr, &color, &colour);
    // Not evaluated yet, the isotherm travels with the signal levels it was given.
    EXPECT_EQ((std::vector<unsigned>{colour.Y, colour.Cr}), (std::vector<unsigned>{100, 120}));
    double levelHigh = 0.0, levelLow = 0.0;
    EXPECT_TRUE(iso->GetHeldLevels(levelHigh, levelLow));
    EXPECT_EQ((std::vector<double>{levelHigh, levelLow}), (std::vector<double>{900, 500}));
    EXPECT_EQ(color, MFISO_YCBCR);
    EXPECT_FLOAT_EQ(
        static_cast<float>(part->GetMRef(1, active)->GetResult().Value(VEXO::CTemperature::TEMP_UNIT_KELVIN)),
        310.5f);
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum res = MFR_NONE;
    part->GetMDiff(1, active)->GetTerm(0, type, id, res);
    EXPECT_EQ((std::vector<unsigned>{type, id, res}), (std::vector<unsigned>{MFUNC_SPOT, 2, MFR_VALUE}));
    std::uint16_t cols = 0, rows = 0;
    part->GetGridDim(cols, rows);
    EXPECT_EQ((std::vector<unsigned>{cols, rows}), (std::vector<unsigned>{4, 2}));
    EXPECT_TRUE(part->GridValid());
}

// What a record keeps of the part's active functions, one line each: identity, settings, geometry.
std::string Describe(const CMeasureData& part) {
    std::ostringstream out;
    for (const CMarkerBase* m = part.GetMFuncList()->GetMarkerList(); m != nullptr; m = m->GetNext()) {
        const auto* f = dynamic_cast<const CMeasureFunc*>(m);
        if (f == nullptr || !f->IsActive()) {
            continue;
        }
        unsigned ownerType = 0, ownerId = 0;
        f->GetOwnerFunc(ownerType, ownerId);
        VEXO::CTemperature refTemp(0.0);
        f->GetReferenceTemp(refTemp);
        out << f->FuncType() << "/" << f->Id() << " owner " << ownerType << "/" << ownerId << " mask "
            << f->GetCalcMask() << " prio " << f->GetPrioFunc() << " local " << f->GetLocalParamMask() << " "
            << f->GetLocalEmissivity() << " " << f->GetLocalDistance() << " " << f->GetLocalTAmb() << " grid "
            << f->UsesGrid() << " ref " << f->IsReference() << " " << f->GetReferenceType() << " "
            << static_cast<double>(refTemp) << " label ";
        for (const wchar_t* c = f->GetLabel(); *c != 0; ++c) {
            out << static_cast<unsigned>(*c) << ",";
        }
        int a = 0, b = 0, c = 0, d = 0;
        unsigned cursor = 0;
        if (const auto* spot = dynamic_cast<const CMSpot*>(f)) {
            spot->GetPos(a, b);
        } else if (const auto* box = dynamic_cast<const CMBox*>(f)) {
            box->GetPos(a, b, c, d);
            const unsigned char* mask = nullptr;
            unsigned length = 0;
            if (box->GetFreeFormMask(&mask, length) == VEXO::RES_OK && mask != nullptr) {
                out << " mask " << Bytes(mask, mask + length).size() << ":" << int{mask[0]};
            }
        } else if (const auto* circle = dynamic_cast<const CMCircle*>(f)) {
            circle->GetPos(a, b, c);
        } else if (const auto* ellipse = dynamic_cast<const CMEllipse*>(f)) {
            ellipse->GetPos(a, b, c, d);
        } else if (const auto* line = dynamic_cast<const CMLine*>(f)) {
            line->GetPos(a, b, c, d, cursor);
        } else if (const auto* poly = dynamic_cast<const CMPolyLine*>(f)) {
            for (const MF_POLYPT_FUNC_DEF_DATA_T& p : poly->GetPoints()) {
                out << " (" << p.x << "," << p.y << ")";
            }
            cursor = poly->GetCurPos();
        } else if (const auto* iso = dynamic_cast<const CMIsotherm*>(f)) {
            double high = 0.0, low = 0.0;
            const bool signals = iso->GetHeldLevels(high, low);
            const YCBCR_T& colour = iso->GetYCbCr();
            out << " iso " << iso->GetType() << " " << iso->GetAttr() << " " << iso->GetColor() << " "
                << int{colour.Y} << " " << int{colour.Cb} << " " << int{colour.Cr} << " " << signals << " "
                << high << " " << low;
        } else if (const auto* ref = dynamic_cast<const CMRef*>(f)) {
            out << " value " << ref->GetResult().Value(VEXO::CTemperature::TEMP_UNIT_KELVIN);
        } else if (const auto* diff = dynamic_cast<const CMDiff*>(f)) {
            for (unsigned term = 0; term < 2; ++term) {
                MFUNC_TYPE_T type = MFUNC_NONE;
                unsigned id = 0;
                MFRidEnum res = MFR_NONE;
                diff->GetTerm(term, type, id, res);
                out << " term " << type << "/" << id << "/" << res;
            }
        }
        out << " at " << a << "," << b << "," << c << "," << d << " cursor " << cursor << "\n";
    }
    return out.str();
}

// Write, read, write, read, write: nothing the first record holds is lost, the second and third records are
// the same bytes and the functions read are the same each time.
TEST_F(MeasureRecordTest, WritingWhatWasReadGivesTheSameRecord) {
    for (const bool ellipse : {false, true}) {
        SCOPED_TRACE(ellipse ? "ellipses" : "circles");
        // Ids are positions: the one function written under the id 2 of its type is read as 1.
        std::string renumbered;
        if (ellipse) {
            MakePart({{MFUNC_SPOT, 1}, {MFUNC_CIRCLE, 2}}, true);
            bool active = false;
            CMEllipse* e = part->GetMEllipse(2, active);
            e->SetActive(true);
            ASSERT_EQ(e->SetPos(60, 50, 20, 9), VEXO::RES_OK);
            e->SetLabel(L"an ellipse labelled with 32 char");
            renumbered = "3/2 owner";
        } else {
            MakeFullPart();
            Fill();
            part->SetGridDim(3, 3);
            const std::uint8_t grid[2] = {0xFF, 0x01};
            part->SetGridMask(grid, 2);
            renumbered = "2/2 owner";
        }
        std::string original = Describe(*part);
        original.replace(original.find(renumbered), 3, renumbered.substr(0, 2) + "1");
        const Bytes first = RecordOf(*part);
        ASSERT_EQ(Insert(*part, first), VEXO::RES_OK);
        EXPECT_EQ(Describe(*part), original);
        const Bytes second = RecordOf(*part);
        EXPECT_EQ(second.size(), first.size());
        ASSERT_EQ(Insert(*part, second), VEXO::RES_OK);
        EXPECT_EQ(Describe(*part), original);
        EXPECT_EQ(RecordOf(*part), second);
    }
}

// Every result of the part's active functions after an evaluation on the image, one line per function in
// list order (without ids, which a record renumbers).
std::string EvaluateAll(CSystemImageContainer& images, CMeasureData& part) {
    CBasicImageData* basic = images.GetBasicImageData(SYSIMG_TYPE_FIRST);
    VEXO::CMeasureConv* conv = basic->GetMeasureConv();
    const auto* pixels = reinterpret_cast<const unsigned short*>(
        static_cast<const char*>(
            images.GetCurrentSysimg()->GetPart(SYSIMG_PIXEL_DATA)->GetDataBlockBasePtr()) +
        sizeof(GEOMETRIC_INFO_T));
    CMarkerBaseList* list = part.GetMFuncList();
    std::vector<CMeasureFunc*> active;
    for (CMarkerBase* m = list->GetMarkerList(); m != nullptr; m = m->GetNext()) {
        if (auto* f = dynamic_cast<CMeasureFunc*>(m); f != nullptr && f->IsActive()) {
            active.push_back(f);
        }
    }
    // Areas take the isotherm's band in their walk, which comes before the isotherm of the same pass latches
    // its levels: the second pass sees them.
    for (int pass = 0; pass < 2; ++pass) {
        for (CMeasureFunc* f : active) {
            f->PreCalc(basic, conv, pixels, list);
        }
        for (CMeasureFunc* f : active) {
            f->FinalCalc(conv, list);
        }
    }
    std::ostringstream out;
    for (const CMeasureFunc* f : active) {
        out << f->FuncType() << ":";
        for (unsigned id = MFR_VALUE; id <= MFR_DIM; ++id) {
            double value = -1.0;
            const MFR_RES_STATE_T state = f->GetResult(static_cast<MFRidEnum>(id), value, true);
            out << " " << state << "=" << value;
        }
        out << "\n";
    }
    return out.str();
}

// A record read into a fresh part on a written and read image evaluates to the results of the functions it
// was written from, also for an isotherm given signal levels and one given temperatures, neither evaluated.
TEST_F(MeasureRecordTest, FunctionsReadBackEvaluateAsTheOriginals) {
    auto source = ImageBuffer();
    const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    for (const bool evaluatedFirst : {false, true}) {
        SCOPED_TRACE(evaluatedFirst ? "written after an evaluation" : "written before any evaluation");
        MakeFullPart();
        Fill();
        bool active = false;
        CMIsotherm* iso = part->GetMIsotherm(2, active);
        iso->SetActive(true);
        iso->SetIsothermT(MFISO_INTERVAL, MFISO_ATTR_KEEP, MFISO_RED, nullptr, 300.0f, 290.0f, false);
        part->GetMBox(1, active)->SetActive(true);
        if (evaluatedFirst) {
            EvaluateAll(images, *part);
        }
        const Bytes record = RecordOf(*part);
        const std::string expected = EvaluateAll(images, *part);
        MakeFullPart();
        ASSERT_EQ(Insert(*part, record), VEXO::RES_OK);
        EXPECT_EQ(EvaluateAll(images, *part), expected);
        EXPECT_NE(expected.find("\n6: 1="), std::string::npos);  // an isotherm level came out valid
    }
}

// Found by fuzzing: a box whose geometry the image refuses left box 1 off and the next box as box 2, which
// a second read renumbered; the refused record now takes no id.
TEST_F(MeasureRecordTest, RefusedGeometryLeavesNoGapInTheIds) {
    MakePart({{MFUNC_BOX, 2}});
    bool active = false;
    for (unsigned id : {1u, 2u}) {
        part->GetMBox(id, active)->SetActive(true);
        ASSERT_EQ(part->GetMBox(id, active)->SetPos(static_cast<int>(10 * id), 10, 4, 4), VEXO::RES_OK);
    }
    Bytes record = RecordOf(*part);
    const std::int16_t outside = 30000;
    std::memcpy(record.data() + 12 + 36, &outside, sizeof outside);  // box 1's x
    MakePart({{MFUNC_BOX, 2}});
    ASSERT_EQ(Insert(*part, record), VEXO::RES_OK);
    EXPECT_EQ(BoxPos(1), (std::vector<int>{20, 10, 4, 4}));
    part->GetMBox(2, active);
    EXPECT_FALSE(active);
    const Bytes second = RecordOf(*part);
    ASSERT_EQ(Insert(*part, second), VEXO::RES_OK);
    EXPECT_EQ(RecordOf(*part), second);
}

// Turns a record of a spot with its label into the other byte order.
Bytes SwapSpotRecord(Bytes bytes) {
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    EndianSwapStruct(p, 12, records::kMetaMeasureHdr);
    MEASFUNC_HDR_T header{};
    std::memcpy(&header, p + 12, sizeof header);
    EndianSwapStruct(p + 12, 36, records::kMetaMeasFuncHdr);
    EndianSwapStruct(p + 48, 4, records::kMetaSpotDef);
    for (unsigned i = 0; i < header.labelSize; i += 2) {
        SwapShort(p + 52 + i);
    }
    return bytes;
}

TEST_F(MeasureRecordTest, OtherByteOrderReadsTheSame) {
    MakePart({{MFUNC_SPOT, 2}});
    bool active = false;
    ASSERT_EQ(part->GetMSpot(1, active)->SetPos(11, 22), VEXO::RES_OK);
    part->GetMSpot(1, active)->SetLabel(L"\u00e9t\u00e9");
    part->GetMSpot(1, active)->SetLocalEmissivity(0.5f);
    const Bytes host = RecordOf(*part);
    const Bytes swapped = SwapSpotRecord(host);
    ASSERT_NE(swapped, host);
    MakePart({{MFUNC_SPOT, 2}});
    ASSERT_EQ(Insert(*part, swapped), VEXO::RES_OK);
    EXPECT_EQ(SpotPos(1), (std::vector<int>{11, 22}));
    EXPECT_EQ(std::wstring(part->GetMSpot(1, active)->GetLabel()), L"\u00e9t\u00e9");
    EXPECT_FLOAT_EQ(part->GetMSpot(1, active)->GetLocalEmissivity(), 0.5f);
    EXPECT_EQ(RecordOf(*part), host);
    // An old version marks every function's parameters as defaults.
    ASSERT_EQ(Insert(*part, host, 0x0101), VEXO::RES_OK);
    EXPECT_NE(part->GetMSpot(1, active)->GetLocalParamMask() & MFLOP_DEFAULT, 0);
    EXPECT_EQ(Insert(*part, host, 0x0205), VEXO::ERR_BAD_DATA);
}

// Each case damages a field of a valid record so that it reaches outside it.
struct Damage {
    const char* what;
    std::size_t offset;
    std::uint16_t value;
};

TEST_F(MeasureRecordTest, RecordsReachingOutsideThemselvesAreRefusedWhole) {
    MakePart({{MFUNC_SPOT, 1}, {MFUNC_POLYLINE, 1}, {MFUNC_CURSOR, 1}});
    bool active = false;
    ASSERT_EQ(part->GetMSpot(1, active)->SetPos(3, 4), VEXO::RES_OK);
    part->GetMSpot(1, active)->SetLabel(L"x");
    CMPolyLine* poly = part->GetMPolyLine(1, active);
    poly->SetActive(true);
    const MF_POLYPT_FUNC_DEF_DATA_T points[] = {{1, 1}, {9, 9}};
    ASSERT_EQ(poly->SetPointsData(points, 2), VEXO::RES_OK);
    part->SetGridDim(2, 2);
    const std::uint8_t grid = 0xF;
    part->SetGridMask(&grid, 1);
    const Bytes good = RecordOf(*part);
    // Spot record at 12 (data 48, label 52), polyline record at 56 (data 92), its cursor at 112, grid at 152.
    ASSERT_EQ(good.size(), 168u);
    const Damage cases[] = {
        {"header cut", 1, 0},
        {"data size", 12 + 4, 0x4000},
        {"label size", 12 + 6, 0x4000},
        {"next record inside this one", 12 + 0, 8},
        {"properties past the end", 12 + 8, 8},
        {"point count", 92 + 0, 0x1000},
        {"first point offset", 92 + 2, 0x2000},
        {"grid offset", 8, 166},
        {"grid mask size", 152 + 8, 0x100},
        {"grid next property back", 152 + 2, 2},
    };
    for (const Damage& d : cases) {
        Bytes bad = good;
        if (d.offset == 1) {
            bad.resize(1);
        } else {
            std::memcpy(bad.data() + d.offset, &d.value, sizeof d.value);
        }
        MakePart({{MFUNC_SPOT, 1}, {MFUNC_POLYLINE, 1}, {MFUNC_CURSOR, 1}});
        EXPECT_EQ(Insert(*part, bad), VEXO::ERR_BAD_DATA) << d.what;
        EXPECT_EQ(SpotPos(1), (std::vector<int>{160, 120})) << d.what;
    }
    // A mask chunk announcing more bytes than the record has.
    MakePart({{MFUNC_BOX, 1}, {MFUNC_FREEFORM_BOX, 1}});
    CMBox* box = part->GetMBox(1, active);
    box->SetActive(true);
    ASSERT_EQ(box->SetPos(0, 0, 3, 3), VEXO::RES_OK);
    const unsigned char mask[2] = {0xFF, 0x1};
    ASSERT_EQ(box->SetFreeFormMask(mask, 2), VEXO::RES_OK);
    Bytes chunked = RecordOf(*part);
    const std::uint32_t huge = 0x7FFFFFFF;
    std::memcpy(chunked.data() + 12 + 36 + 8 + 4 + 36 + 4, &huge, sizeof huge);
    EXPECT_EQ(Insert(*part, chunked), VEXO::ERR_BAD_DATA);
}

TEST_F(MeasureRecordTest, DamagedRecordLeavesTheImagesOtherPartsLoadedAndIsReported) {
    MakePart({{MFUNC_SPOT, 1}});
    auto source = ImageBuffer();
    Bytes bad(20, 0);
    bad[0] = 1;
    bad[2] = 12;
    bad[4] = 36;
    bad[12] = 0x7F;  // a function header cut by the record's end
    qvz_test::AddTagged(*source, 33, 1, bad, records::kMeasureRecordVersion);
    const Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
    auto read = qvz_test::NewBuffer();
    ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
    ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
    CSystemImage* image = images.GetCurrentSysimg();
    EXPECT_FALSE(part->IsInserted());
    EXPECT_EQ(image->GetInsertResult(SYSIMG_MEASURE_DATA), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(SpotPos(1), (std::vector<int>{160, 120}));
    EXPECT_TRUE(images.GetBasicImageData(SYSIMG_TYPE_FIRST)->IsInserted());
    EXPECT_TRUE(image->GetPart(SYSIMG_PIXEL_DATA)->IsInserted());
    for (SYSIMG_PART_NAME_T slot : {SYSIMG_BASIC_IMAGE_DATA, SYSIMG_PIXEL_DATA, SYSIMG_PALETTE_DATA}) {
        EXPECT_EQ(image->GetInsertResult(slot), VEXO::RES_OK) << slot;  // inserted, or no record for it
    }
    EXPECT_EQ(image->GetInsertResult(static_cast<SYSIMG_PART_NAME_T>(SYSIMG_PART_COUNT)),
              VEXO::ERR_BAD_PARAMETER);
    // The next insert starts afresh.
    ASSERT_EQ(image->InsertBuffer(*ImageBuffer(), false), VEXO::RES_OK);
    EXPECT_EQ(image->GetInsertResult(SYSIMG_MEASURE_DATA), VEXO::RES_OK);
}

std::vector<std::string> gPrinted;
void Capture(unsigned indent, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gPrinted.push_back(std::string(indent, '\t') + line);
}

TEST_F(MeasureRecordTest, PrintDataShowsTheRecordStructureByStructure) {
    MakePart({{MFUNC_SPOT, 1}, {MFUNC_BOX, 1}});
    gPrinted.clear();
    bool active = false;
    part->GetMSpot(1, active)->SetActive(false);
    EXPECT_EQ(part->PrintData(0, Capture), VEXO::ERR_NOT_FOUND);
    EXPECT_TRUE(gPrinted.empty());
    ASSERT_EQ(part->GetMSpot(1, active)->SetPos(10, 20), VEXO::RES_OK);
    part->GetMSpot(1, active)->SetActive(true);
    part->GetMBox(1, active)->SetActive(true);
    ASSERT_EQ(part->GetMBox(1, active)->SetPos(4, 5, 6, 7), VEXO::RES_OK);
    ASSERT_EQ(part->PrintData(1, Capture), VEXO::RES_OK);
    // These lines in this order, each structure framed at the indent with its fields one deeper.
    const std::vector<std::string> expected = {
        "\tMEASURE_HDR_T {",
        "\t\tUSHORT endianTest = 1",
        "\t\tSSHORT firstFuncOffset = 12",
        "\t};",
        "\tMEASFUNC_HDR_T {",
        "\t\tUSHORT nextFuncOffset = 44",
        "\t\tSSHORT measFuncType = 1",
        "\t\tfloat tAmb = 293.149994",
        "\tMF_SPOT_FUNC_DEF_DATA_T {",
        "\t\tSSHORT x = 10",
        "\t\tSSHORT y = 20",
        "\t};",
        "\tUSHORT label data[2] = {",
        "\t49,",  // the id label "1"
        "\t0}",
        "\tMEASFUNC_HDR_T {",
        "\t\tUSHORT nextFuncOffset = 0",
        "\t\tSSHORT measFuncType = 2",
        "\tMF_BOX_FUNC_DEF_DATA_T {",
        "\t\tSSHORT x = 4",
        "\t\tSSHORT height = 7",
        "\t};",
    };
    auto at = gPrinted.begin();
    for (const std::string& line : expected) {
        at = std::find(at, gPrinted.end(), line);
        ASSERT_NE(at, gPrinted.end()) << line;
    }
    EXPECT_EQ(gPrinted.back(), "\t0}");
}

}  // namespace
