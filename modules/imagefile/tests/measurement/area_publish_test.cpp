// Publishing of an area shape's results into its nodes (values, states, aggregate texts, quiet and notified
// writes), going inactive, rebinding to the image's own nodes, the node references that copies hold, and the
// choices and limits the shapes' definition nodes publish.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/m_func_nodes.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>
#include <vexo/text.h>

#include "../qvz_test_support.h"
#include "measure_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

constexpr std::uint16_t kWidth = 20;
constexpr std::uint16_t kHeight = 16;
constexpr int kDecimals = 2;

// The whole frame is valid; temperatures are shown with kDecimals decimals.
Bytes BasicRecord() {
    BASIC_IMAGE_DATA_T record = measure_image::BasicImageData(kWidth, kHeight);
    record.geometricInfo = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
    record.calibParams.R = 1.0e6f;  // the signals below lie well inside the calibrated range
    record.calibParams.presPrec = kDecimals;
    return measure_image::RecordBytes(record);
}

// Signals with a repeated maximum and an undefined pixel.
std::vector<std::uint16_t> Signals() {
    std::vector<std::uint16_t> signals(kWidth * kHeight);
    std::uint32_t state = 777;
    for (std::uint16_t& s : signals) {
        state = state * 1103515245u + 12345u;
        s = static_cast<std::uint16_t>(9000 + (state >> 16) % 3000);
    }
    signals[3 * kWidth + 5] = signals[4 * kWidth + 9] = 13000;
    signals[5 * kWidth + 7] = 8000;
    signals[6 * kWidth + 6] = 0;
    return signals;
}

// The power and dimension nodes a box holds besides the statistics set.
constexpr CMArea::AreaNode kBoxExtras[] = {CMArea::kPowerValid, CMArea::kPowerLossValid, CMArea::kPower,
                                           CMArea::kPowerLoss,  CMArea::kDimArea,        CMArea::kDimWidth,
                                           CMArea::kDimHeight,  CMArea::kDimValid};

// A box whose result nodes the test adds, and whose results it may set.
class TestBox : public CMBox {
public:
    using CMBox::CMBox;
    // An embedded box has no result nodes of its own: the test gives it some.
    void AddNodes(std::span<const AreaNode> names) { AddAreaNodes(GetNode(), names, PlainNodes::kSysimg); }
    VEXO::MAreaResults& Res() { return mStats.Results(); }
    void SetInImage(bool in) { mInImage = in; }
};

// The smallest type-3 area: enough to see which folder it rebinds to.
class TestCircle : public CMArea {
public:
    TestCircle(VEXO::CServerResource* parent, CSystemImageContainer* container, IMeasureRecord* record,
               unsigned id) {
        VEXO::CServerResource* node = parent;
        InitFunc(MFUNC_CIRCLE, &node, container, SYSIMG_TYPE_FIRST, record, id);
        AddAreaNodes(GetNode(), StatisticsSet(), PlainNodes::kSysimg);
    }
    void CopyContent(const CMarkerBase* other) override { CopyArea(dynamic_cast<const CMArea&>(*other)); }
    std::unique_ptr<CMarkerBase> AllocCopy() const override { return nullptr; }
    int PreCalc(CBasicImageData*, VEXO::CMeasureConv*, const unsigned short*,
                const CMarkerBaseList*) override {
        return 2;
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& /*rect*/) const override { return VEXO::RES_OK; }
};

// A record that knows one function, for the definition nodes.
class OneFuncRecord : public CMeasureRecordState {
public:
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        return func != nullptr && func->GetFuncType() == type && func->Id() == id ? func : nullptr;
    }
    CMeasureFunc* func = nullptr;
};

CResourceValue ValueOf(VEXO::CServerResource* node) {
    CResourceValue value;
    EXPECT_NE(node, nullptr);
    if (node != nullptr) {
        EXPECT_EQ(node->Get(value), VEXO::RES_OK);
    }
    return value;
}

std::string Text(VEXO::CServerResource* node) {
    return ValueOf(node).GetAscii();
}

std::wstring State(VEXO::CServerResource* node) {
    return ValueOf(node).GetUnicode();
}

class AreaPublishTest : public measure_image::ImageFixture {
protected:
    void SetUp() override {
        signals = Signals();
        MakeImage(BasicRecord(), kWidth, kHeight, {"area"});
    }
    CMeasureData* Part() {
        auto* part =
            dynamic_cast<CMeasureData*>(images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_MEASURE_DATA));
        EXPECT_NE(part, nullptr);
        return part;
    }
    // The folder of this name below the image's measurement part node: the part's own when it made one.
    VEXO::CServerResource* PartFolder(const char* name) {
        CMeasureData* part = Part();
        VEXO::CServerResource* partNode = part != nullptr ? part->GetPartNode() : nullptr;
        EXPECT_NE(partNode, nullptr);
        if (partNode == nullptr) {
            return nullptr;
        }
        VEXO::OpenedNode existing;
        if (partNode->OpenChild(VEXO::CResourcePath(name), existing.out()) == VEXO::RES_OK) {
            auto* folder = static_cast<VEXO::CServerResource*>(existing.get());
            held.push_back(std::move(existing));
            return folder;
        }
        auto* made =
            new VEXO::CServerResource(name, VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        EXPECT_EQ(VEXO::AddChildAndOpen(partNode, made), VEXO::RES_OK);
        held.emplace_back(made);
        return made;
    }
    static std::string Aggregate(int x, int y, double kelvin, const char* mark) {
        char text[128];
        std::snprintf(text, sizeof text, R"({"x":%d, "y":%d, "T":%.8g, "valid":"%s"})", x, y, kelvin, mark);
        return text;
    }

    std::vector<VEXO::OpenedNode> held;
};

TEST_F(AreaPublishTest, CommitResultPublishesWhatTheQueriesAnswer) {
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 10, 6, basic);
    Evaluate(box);
    ASSERT_EQ(box.CommitResult(false), VEXO::RES_OK);
    const auto node = [&](CMArea::AreaNode which) { return box.AreaNodeHandle(which); };
    const VEXO::MAreaResults& res = box.Stats().Results();

    // The maximum against a plain loop in visiting order: the first of the repeated 13000 keeps the position.
    int loopMax = 0, maxX = -1, maxY = -1;
    for (int y = 2; y <= 7; ++y) {
        for (int x = 2; x <= 11; ++x) {
            if (signals[y * kWidth + x] > loopMax) {
                loopMax = signals[y * kWidth + x];
                maxX = x;
                maxY = y;
            }
        }
    }
    EXPECT_EQ(ValueOf(node(CMArea::kMaxS)).GetInt(), loopMax);
    EXPECT_EQ(ValueOf(node(CMArea::kMaxX)).GetInt(), maxX);
    EXPECT_EQ(ValueOf(node(CMArea::kMaxY)).GetInt(), maxY);

    struct Temp {
        MFRidEnum id;
        CMArea::AreaNode valid, t;
    };
    const Temp temps[] = {{MFR_MAX, CMArea::kMaxValid, CMArea::kMaxT},
                          {MFR_MIN, CMArea::kMinValid, CMArea::kMinT},
                          {MFR_AVG, CMArea::kAvgValid, CMArea::kAvgT},
                          {MFR_SDEV, CMArea::kSdevValid, CMArea::kSdevT},
                          {MFR_MEDIAN, CMArea::kMedianValid, CMArea::kMedianT}};
    for (const Temp& c : temps) {
        SCOPED_TRACE(c.id);
        VEXO::CTemperature t(0.0);
        const MFR_RES_STATE_T state = box.GetResult(c.id, t);
        EXPECT_EQ(state, MFR_STATE_VALID);
        EXPECT_EQ(State(node(c.valid)), CMeasureFunc::GetStatusWChar(state));
        EXPECT_NEAR(ValueOf(node(c.t)).GetDouble(), RoundToDecimals(static_cast<double>(t), kDecimals), 1e-9);
    }
    EXPECT_EQ(ValueOf(node(CMArea::kMinS)).GetInt(), res.minSignal);
    EXPECT_EQ(ValueOf(node(CMArea::kAvgS)).GetDouble(), res.avgSignal);
    EXPECT_EQ(ValueOf(node(CMArea::kSdevS)).GetDouble(), res.sdevSignal);
    EXPECT_EQ(ValueOf(node(CMArea::kMedianS)).GetInt(), res.medianSignal);
    int x = 0, y = 0;
    ASSERT_TRUE(box.GetMxMnPos(MFR_MINPOS, x, y));
    EXPECT_EQ(ValueOf(node(CMArea::kMinX)).GetInt(), x);
    EXPECT_EQ(ValueOf(node(CMArea::kMinY)).GetInt(), y);
    VEXO::CTemperature t(0.0);
    box.GetResult(MFR_MAX, t);
    EXPECT_EQ(Text(node(CMArea::kMaxAggregate)), Aggregate(maxX, maxY, static_cast<double>(t), "="));
    box.GetResult(MFR_MIN, t);
    EXPECT_EQ(Text(node(CMArea::kMinAggregate)), Aggregate(x, y, static_cast<double>(t), "="));

    // Never set by the area: raw "U" and 0. No isotherm 1: "U", every counted pixel covered. No power yet.
    EXPECT_EQ(State(node(CMArea::kRawValid)), L"U");
    EXPECT_EQ(ValueOf(node(CMArea::kRawS)).GetInt(), 0);
    EXPECT_EQ(State(node(CMArea::kIsoValid)), L"U");
    EXPECT_EQ(ValueOf(node(CMArea::kIsoCoverage)).GetDouble(), 100.0);
    EXPECT_EQ(State(node(CMArea::kPowerValid)), L"U");
    EXPECT_EQ(ValueOf(node(CMArea::kPower)).GetDouble(), 0.0);
}

TEST_F(AreaPublishTest, AggregateTextsFollowStateAndPosition) {
    OneFuncRecord record;
    record.SetFramebufRect(VEXO::CVexoRect(kWidth, kHeight));
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, 2, 2, 4, 4, basic);
    box.AddNodes(box.StatisticsSet());
    box.SetInImage(true);
    VEXO::MAreaResults& res = box.Res();
    res.maxTemp = 300.15;
    res.maxX = 12;
    res.maxY = 34;
    res.sdevTemp = 1.5;
    res.sdevState = MFR_STATE_VALID;
    const std::uint16_t all = box.GetCalcMask();
    const auto noPos = static_cast<std::uint16_t>(all & ~(1u << MFR_MAXPOS));
    struct Case {
        MFR_RES_STATE_T state;
        std::uint16_t mask;
        double delta;
        const char* aggregate;
        const wchar_t* valid;
        double maxT;
    };
    const Case cases[] = {
        {MFR_STATE_VALID, all, 0.0, R"({"x":12, "y":34, "T":300.15, "valid":"="})", L"=", 300.15},
        {MFR_STATE_VALID, noPos, 0.0, R"({"T":300.15, "valid":"="})", L"=", 300.15},
        {MFR_STATE_UNTRUSTED, noPos, 0.0, R"({"T":300.15, "valid":"*"})", L"*", 300.15},
        {MFR_STATE_UNDEF, all, 0.0, R"({"valid":"U"})", L"U", 300.15},
        // A reference delta shifts the temperature and marks it; the standard deviation stays.
        {MFR_STATE_VALID, all, 2.0, R"({"valid":"d"})", L"\u0394", 302.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aggregate);
        res.maxState = c.state;
        box.SetCalcMask(c.mask);
        record.SetReferenceTempDelta(VEXO::CTemperature(c.delta));
        ASSERT_EQ(box.CommitResult(false), VEXO::RES_OK);
        EXPECT_EQ(Text(box.AreaNodeHandle(CMArea::kMaxAggregate)), c.aggregate);
        EXPECT_EQ(State(box.AreaNodeHandle(CMArea::kMaxValid)), c.valid);
        EXPECT_NEAR(ValueOf(box.AreaNodeHandle(CMArea::kMaxT)).GetDouble(), c.maxT, 1e-4);
        EXPECT_NEAR(ValueOf(box.AreaNodeHandle(CMArea::kSdevT)).GetDouble(), 1.5, 1e-4);
    }
}

TEST_F(AreaPublishTest, DimensionStateMarks) {
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 4, 4, basic);
    struct Case {
        std::uint16_t flags;
        bool inImage;
        const wchar_t* valid;
    };
    const Case cases[] = {{0, true, L"U"}, {1, true, L"~"}, {3, true, L"="}, {3, false, L"O"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        box.SetInImage(c.inImage);
        box.Res().dimFlags = c.flags;
        box.Res().dimArea = 12.5;
        box.Res().dimWidth = 4.0;
        box.Res().dimHeight = 2.5;
        ASSERT_EQ(box.CommitResult(false), VEXO::RES_OK);
        EXPECT_EQ(State(box.AreaNodeHandle(CMArea::kDimValid)), c.valid);
        EXPECT_EQ(ValueOf(box.AreaNodeHandle(CMArea::kDimArea)).GetDouble(), 12.5);
        EXPECT_EQ(ValueOf(box.AreaNodeHandle(CMArea::kDimWidth)).GetDouble(), 4.0);
        EXPECT_EQ(ValueOf(box.AreaNodeHandle(CMArea::kDimHeight)).GetDouble(), 2.5);
    }
    // Without the dimension bit nothing is available: "U" and 0.
    box.SetInImage(true);
    box.SetCalcMask(static_cast<std::uint16_t>(box.GetCalcMask() & ~(1u << MFR_DIM)));
    ASSERT_EQ(box.CommitResult(false), VEXO::RES_OK);
    EXPECT_EQ(State(box.AreaNodeHandle(CMArea::kDimValid)), L"U");
    EXPECT_EQ(ValueOf(box.AreaNodeHandle(CMArea::kDimArea)).GetDouble(), 0.0);
}

TEST_F(AreaPublishTest, NotifyOnlyWhenAskedAndInactiveMarksQuietly) {
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 10, 6, basic);
    int notified = 0;
    for (const CMArea::AreaNode which :
         {CMArea::kMaxValid, CMArea::kMinValid, CMArea::kMaxT, CMArea::kDimValid}) {
        unsigned handle = 0;
        ASSERT_EQ(box.AreaNodeHandle(which)->AddCallbackSubscr(
                      [&notified](const VEXO::CResource::SubscrMsg&) { ++notified; }, 1, handle),
                  VEXO::RES_OK);
    }
    Evaluate(box);
    ASSERT_EQ(box.CommitResult(false), VEXO::RES_OK);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(State(box.AreaNodeHandle(CMArea::kMaxValid)), L"=");
    EXPECT_NE(ValueOf(box.AreaNodeHandle(CMArea::kAvgS)).GetDouble(), 0.0);

    ASSERT_EQ(box.CommitInactive(), VEXO::RES_OK);
    EXPECT_EQ(notified, 0);
    for (const CMArea::AreaNode which : {CMArea::kMaxValid, CMArea::kMinValid, CMArea::kAvgValid,
                                         CMArea::kSdevValid, CMArea::kMedianValid, CMArea::kPowerValid}) {
        EXPECT_EQ(State(box.AreaNodeHandle(which)), L"U") << CMArea::kAreaNodeNames[which];
    }
    // Values and aggregates stay; the subscription bit is back.
    EXPECT_NE(ValueOf(box.AreaNodeHandle(CMArea::kMaxT)).GetDouble(), 0.0);
    EXPECT_NE(Text(box.AreaNodeHandle(CMArea::kMaxAggregate)), R"({"valid":"U"})");
    EXPECT_NE(box.AreaNodeHandle(CMArea::kMaxValid)->GetAttr() & VEXO::CResource::RES_SUBSCR, 0u);

    // Notified writes tell only the nodes whose value changed: "maxValid" and "minValid" go back to "=".
    ASSERT_EQ(box.CommitResult(true), VEXO::RES_OK);
    EXPECT_EQ(notified, 2);
    ASSERT_EQ(box.CommitResult(true), VEXO::RES_OK);
    EXPECT_EQ(notified, 2);
}

TEST_F(AreaPublishTest, SysimgTypeChangedRebindsToTheImagesNode) {
    // The image's own box 1 holds the nodes a box of that id rebinds to.
    bool active = false;
    CMBox* own = Part()->GetMBox(1, active);
    ASSERT_NE(own, nullptr);
    TestBox moved(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 4, 4, basic);
    VEXO::CServerResource* formerMax = moved.AreaNodeHandle(CMArea::kMaxValid);
    const int formerCount = formerMax->GetOpenCount();
    const int ownCount = own->AreaNodeHandle(CMArea::kMaxValid)->GetOpenCount();

    ASSERT_EQ(moved.CMArea::SysimgTypeChanged(), VEXO::RES_OK);
    for (const CMArea::AreaNode which : CMArea::StatisticsSet()) {
        EXPECT_EQ(moved.AreaNodeHandle(which), own->AreaNodeHandle(which)) << CMArea::kAreaNodeNames[which];
    }
    EXPECT_EQ(moved.AreaNodeHandle(CMArea::kDimValid), own->AreaNodeHandle(CMArea::kDimValid));
    EXPECT_EQ(formerMax->GetOpenCount(), formerCount - 1);
    EXPECT_EQ(own->AreaNodeHandle(CMArea::kMaxValid)->GetOpenCount(), ownCount + 1);

    // No node of that id in the image: its failure, the handles as they were.
    const unsigned beyond = CMeasureData::GetMFuncCount(MFUNC_BOX) + 1u;
    TestBox lost(folder, &images, SYSIMG_TYPE_FIRST, nullptr, beyond, 2, 2, 4, 4, basic);
    VEXO::CServerResource* kept = lost.AreaNodeHandle(CMArea::kMaxT);
    EXPECT_NE(lost.CMArea::SysimgTypeChanged(), VEXO::RES_OK);
    EXPECT_EQ(lost.AreaNodeHandle(CMArea::kMaxT), kept);
    EXPECT_EQ(lost.AreaNodeHandle(CMArea::kDimValid)->GetOpenCount(), 1);
}

TEST_F(AreaPublishTest, CirclesOfAnEllipseRecordRebindBelowMellipse) {
    // The stand-alone image holds circles; the test adds an ellipse folder beside them.
    bool active = false;
    CMCircle* circle = Part()->GetMCircle(1, active);
    ASSERT_NE(circle, nullptr);
    TestCircle ellipse(PartFolder("mellipse"), &images, nullptr, 1);
    for (const bool useEllipse : {false, true}) {
        OneFuncRecord record;
        record.SetUseEllipse(useEllipse);
        TestCircle moved(folder, &images, &record, 1);
        ASSERT_EQ(moved.SysimgTypeChanged(), VEXO::RES_OK);
        EXPECT_EQ(moved.AreaNodeHandle(CMArea::kAvgT),
                  (useEllipse ? static_cast<const CMArea&>(ellipse) : *circle).AreaNodeHandle(CMArea::kAvgT));
    }
}

TEST_F(AreaPublishTest, CopiesHoldOneReferencePerNode) {
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 10, 6, basic);
    Evaluate(box);
    std::vector<VEXO::CServerResource*> nodes;
    for (unsigned i = 0; i < CMArea::kAreaNodeCount; ++i) {
        if (box.AreaNodeHandle(static_cast<CMArea::AreaNode>(i)) != nullptr) {
            nodes.push_back(box.AreaNodeHandle(static_cast<CMArea::AreaNode>(i)));
        }
    }
    ASSERT_EQ(nodes.size(), box.StatisticsSet().size() + std::size(kBoxExtras));
    const auto counts = [&] {
        std::vector<int> c;
        for (VEXO::CServerResource* n : nodes) {
            c.push_back(n->GetOpenCount());
        }
        return c;
    };
    const std::vector<int> alone = counts();
    std::vector<int> twice = alone;
    for (int& c : twice) {
        ++c;
    }
    {
        const std::unique_ptr<CMarkerBase> copy = box.AllocCopy();
        EXPECT_EQ(counts(), twice);
        const auto& copied = dynamic_cast<const CMBox&>(*copy);
        EXPECT_EQ(copied.AreaNodeHandle(CMArea::kMaxT), box.AreaNodeHandle(CMArea::kMaxT));
        EXPECT_EQ(copied.Stats().Results().maxSignal, box.Stats().Results().maxSignal);

        // Copying over a box with nodes of its own lets those go.
        TestBox other(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 2, 2, 2, 4, 4, basic);
        VEXO::CServerResource* otherMax = other.AreaNodeHandle(CMArea::kMaxValid);
        const int otherCount = otherMax->GetOpenCount();
        other.CopyContent(&box);
        EXPECT_EQ(otherMax->GetOpenCount(), otherCount - 1);
        EXPECT_EQ(other.AreaNodeHandle(CMArea::kMaxValid), box.AreaNodeHandle(CMArea::kMaxValid));
        other.CopyContent(&box);  // the same nodes again: nothing moves
        for (int& c : twice) {
            ++c;
        }
        EXPECT_EQ(counts(), twice);
    }
    EXPECT_EQ(counts(), alone);
}

TEST_F(AreaPublishTest, InitialisingAnAreaResetsItsResults) {
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 2, 2, 10, 6, basic);
    EXPECT_EQ(box.GetReferenceType(), MFR_MEDIAN);
    const VEXO::MAreaResults& res = box.Stats().Results();
    EXPECT_EQ(res.maxSignal, 0);
    EXPECT_EQ(static_cast<double>(res.avgTemp), 0.0);
    EXPECT_EQ(res.dimFlags, 0);
    EXPECT_EQ(CMArea::DoCombineMinMaxResstates(MFR_STATE_UNDER, MFR_STATE_OVER), MFR_STATE_UNTRUSTED);
}

TEST_F(AreaPublishTest, DefinitionNodesPublishTheShapesChoices) {
    OneFuncRecord record;
    record.SetFramebufRect(VEXO::CVexoRect(kWidth, kHeight));
    TestBox box(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, 2, 2, 4, 4, basic);
    box.AddNodes(box.StatisticsSet());
    record.func = &box;
    // A new box puts its maximum first (the calc mask is set before the priority that must be part of it).
    ASSERT_EQ(box.GetPrioFunc(), MFR_MAX);
    const auto open = [&](const char* name) {
        VEXO::OpenedNode node;
        EXPECT_EQ(box.GetNode()->OpenChild(VEXO::CResourcePath(name), node.out()), VEXO::RES_OK);
        return node;
    };
    const auto choices = [](const CResourceValue& value) {
        char** allowed = nullptr;
        bool caseSensitive = false;
        std::vector<std::string> list;
        if (value.GetLimits(&allowed, caseSensitive) == VEXO::RES_OK) {
            for (char** a = allowed; *a != nullptr; ++a) {
                list.emplace_back(*a);
            }
        }
        return list;
    };
    VEXO::OpenedNode prio = open("prioRes");
    VEXO::OpenedNode refType = open("referenceType");
    VEXO::OpenedNode mask = open("calcMask");
    CResourceValue value;
    ASSERT_EQ(prio->Get(value), VEXO::RES_OK);
    EXPECT_STREQ(value.GetAscii(), "max");
    EXPECT_EQ(choices(value), (std::vector<std::string>{"max", "min", "avg", "iso", "power"}));
    ASSERT_EQ(refType->Get(value), VEXO::RES_OK);
    EXPECT_STREQ(value.GetAscii(), "medianT");
    EXPECT_EQ(choices(value), (std::vector<std::string>{"maxT", "minT", "avgT", "medianT"}));
    ASSERT_EQ(mask->Get(value), VEXO::RES_OK);
    int low = -1, high = -1;
    ASSERT_EQ(value.GetLimits(low, high), VEXO::RES_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, box.GetValidCalcMask());

    // The lists are offered, not enforced: a temperature name outside them is taken and read back.
    EXPECT_EQ(refType->Set(CResourceValue("sdevT")), VEXO::RES_OK);
    EXPECT_EQ(box.GetReferenceType(), MFR_SDEV);
    ASSERT_EQ(refType->Get(value), VEXO::RES_OK);
    EXPECT_STREQ(value.GetAscii(), "sdevT");
    EXPECT_EQ(refType->Set(CResourceValue("avgS")), VEXO::ERR_BAD_DATA);
    // A priority whose result is switched off is ignored, and the write still succeeds.
    box.SetCalcMask(static_cast<std::uint16_t>(box.GetCalcMask() & ~(1u << MFR_MIN)));
    EXPECT_EQ(prio->Set(CResourceValue("min")), VEXO::RES_OK);
    EXPECT_EQ(box.GetPrioFunc(), MFR_MAX);
    // A bit outside the valid mask is refused and leaves the mask.
    const std::uint16_t before = box.GetCalcMask();
    EXPECT_EQ(mask->Set(CResourceValue(0x4000, CResourceValue::HINT_HEX)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(box.GetCalcMask(), before);
}

}  // namespace
