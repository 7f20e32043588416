#include <imagefile/measurement/measure_func.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/system_image/basic_image_data.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

namespace {

using VEXO::CResourcePath;
using VEXO::CResourceValue;
using VEXO::CServerResource;
using VEXO::CTemperature;

// A function with one result (its value) that a test sets, counting the inactive commits.
class TestFunc : public CMeasureFunc {
public:
    TestFunc() = default;
    TestFunc(CServerResource** node, IMeasureRecord* record, unsigned id) {
        InitFunc(MFUNC_SPOT, node, nullptr, SYSIMG_TYPE_FIRST, record, id);
    }
    void CopyContent(const CMarkerBase* other) override {
        const auto* src = static_cast<const TestFunc*>(other);
        CopyFunc(*src);
        mValue = src->mValue;
        mState = src->mState;
    }
    std::unique_ptr<CMarkerBase> AllocCopy() const override {
        auto copy = std::make_unique<TestFunc>();
        copy->CopyContent(this);
        return copy;
    }
    int PreCalc(CBasicImageData*, VEXO::CMeasureConv*, const unsigned short*,
                const CMarkerBaseList*) override {
        return 2;
    }
    VEXO::RESULT CommitResult(bool) override { return VEXO::RES_OK; }
    VEXO::RESULT CommitInactive() override {
        ++inactiveCommits;
        return VEXO::RES_OK;
    }
    std::uint16_t GetValidCalcMask() const override { return 0x00F6; }
    using CMeasureFunc::GetResult;
    MFR_RES_STATE_T GetResult(MFRidEnum id, CTemperature& value) const override {
        if (id != MFR_VALUE) {
            return MFR_STATE_UNDEF;
        }
        value = mValue;
        return mState;
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override {
        rect.SetEmpty();
        return VEXO::RES_OK;
    }

    double mValue = 0.0;
    MFR_RES_STATE_T mState = MFR_STATE_UNDEF;
    int inactiveCommits = 0;
};

TEST(MeasureFuncNames, FunctionTypes) {
    struct Case {
        MFUNC_TYPE_T type;
        const char* name;  // null: no name
        bool accepted;
    };
    const Case cases[] = {
        {MFUNC_NONE, "none", false},
        {MFUNC_SPOT, "spot", true},
        {MFUNC_BOX, "mbox", true},
        {MFUNC_CIRCLE, "mcircle", true},
        {MFUNC_LINE, "mline", true},
        {MFUNC_CURSOR, " ", false},
        {MFUNC_ISOTHERM, "isotherm", true},
        {MFUNC_REFTEMP, "reftemp", true},
        {MFUNC_DIFF, "diff", true},
        {MFUNC_POLYLINE, "mpolyline", true},
        {MFUNC_UNUSED_10, " ", false},
        {MFUNC_SCRIPT, "script", false},
        {MFUNC_FREEFORM_BOX, nullptr, false},
        {MFUNC_FREEFORM_CHUNK, "none", false},
        {static_cast<MFUNC_TYPE_T>(14), "none", false},
        {static_cast<MFUNC_TYPE_T>(1000), "none", false},
    };
    for (const Case& c : cases) {
        const char* name = CMeasureFunc::MFTypeToResName(c.type);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(name, nullptr) << c.type;
        EXPECT_STREQ(name, c.name) << c.type;
        EXPECT_EQ(CMeasureFunc::ResNameToMFType(name), c.accepted ? c.type : MFUNC_NONE) << name;
    }
    // Whole text, case-sensitive.
    for (const char* other : {"Spot", "SPOT", "spot ", "spo", "mbox.", "", "reference"}) {
        EXPECT_EQ(CMeasureFunc::ResNameToMFType(other), MFUNC_NONE) << other;
    }
    EXPECT_EQ(CMeasureFunc::ResNameToMFType(nullptr), MFUNC_NONE);
}

TEST(MeasureFuncNames, ResultIdsBothWays) {
    const char* temps[17] = {};
    temps[MFR_VALUE] = "valueT";
    temps[MFR_MAX] = "maxT";
    temps[MFR_MIN] = "minT";
    temps[MFR_AVG] = "avgT";
    temps[MFR_SDEV] = "sdevT";
    temps[MFR_MEDIAN] = "medianT";
    temps[MFR_ISO] = "isoCoverage";
    const char* prios[] = {"-",   "value", "max", "maxpos", "min", "minpos",
                           "avg", "sdev",  "med", "-",      "iso", "-"};
    for (unsigned id = 0; id <= 16; ++id) {
        const auto rid = static_cast<MFRidEnum>(id);
        const char* temp = CMeasureFunc::MFRidToResName(rid);
        if (temps[id] == nullptr) {
            EXPECT_EQ(temp, nullptr) << id;
        } else {
            EXPECT_STREQ(temp, temps[id]);
            EXPECT_EQ(CMeasureFunc::ResNameToMFRid(temp), rid);
        }
        const char* prio = CMeasureFunc::PrioResToResName(rid);
        EXPECT_STREQ(prio, prios[id < std::size(prios) ? id : std::size(prios) - 1]) << id;
        // "-" maps back to 9 only: 0 and ids above 10 share the name of "no priority result".
        EXPECT_EQ(CMeasureFunc::ResNameToPrioRes(prio), id >= 1 && id <= 10 ? rid : MFR_NOPRIO) << id;
    }
    for (const char* other : {"MaxT", "maxt", "max", "", "median", "Value", "isocoverage"}) {
        EXPECT_EQ(CMeasureFunc::ResNameToMFRid(other), MFR_NONE) << other;
    }
    for (const char* other : {"Max", "MAX", "maxT", "", "median", "none"}) {
        EXPECT_EQ(CMeasureFunc::ResNameToPrioRes(other), MFR_NONE) << other;
    }
    EXPECT_EQ(CMeasureFunc::ResNameToMFRid(nullptr), MFR_NONE);
    EXPECT_EQ(CMeasureFunc::ResNameToPrioRes(nullptr), MFR_NONE);
}

TEST(MeasureFuncNames, StatusMarksAndClipStates) {
    const char* narrow[] = {"U", "=", ">", "<", "O", "*", "~", "d", "E"};
    const wchar_t* wide[] = {L"U", L"=", L">", L"<", L"O", L"*", L"~", L"\u0394", L"E"};
    for (unsigned s = 0; s <= MFR_STATE_ERROR; ++s) {
        EXPECT_STREQ(CMeasureFunc::GetStatusChar(static_cast<MFR_RES_STATE_T>(s)), narrow[s]);
        EXPECT_EQ(std::wstring(CMeasureFunc::GetStatusWChar(static_cast<MFR_RES_STATE_T>(s))), wide[s]);
    }
    EXPECT_EQ(CMeasureFunc::GetStatusWChar(MFR_STATE_DELTA)[0], static_cast<wchar_t>(0x0394));
    EXPECT_NE(CMeasureFunc::GetStatusChar(static_cast<MFR_RES_STATE_T>(9)), nullptr);
    EXPECT_NE(CMeasureFunc::GetStatusWChar(static_cast<MFR_RES_STATE_T>(9)), nullptr);

    const std::pair<int, MFR_RES_STATE_T> clips[] = {
        {0, MFR_STATE_UNDEF},     {1, MFR_STATE_VALID}, {2, MFR_STATE_OVER},  {3, MFR_STATE_UNDER},
        {4, MFR_STATE_UNTRUSTED}, {5, MFR_STATE_UNDEF}, {-1, MFR_STATE_UNDEF}};
    for (const auto& [clip, state] : clips) {
        EXPECT_EQ(CMeasureFunc::ConvMCVvalState(clip), state) << clip;
    }
}

TEST(MeasureFunc, NewFunctionDefaults) {
    TestFunc f;
    EXPECT_EQ(f.GetCalcMask(), 0);
    EXPECT_EQ(f.GetPrioFunc(), MFR_NONE);
    EXPECT_EQ(f.GetLatchMode(), MF_LATCH_NONE);
    EXPECT_EQ(f.GetReferenceType(), MFR_VALUE);
    EXPECT_EQ(f.GetNode(), nullptr);
    EXPECT_FALSE(f.IsEmbedded());
    EXPECT_TRUE(f.IsGeometryValid());
    EXPECT_EQ(CMeasureFunc::GetDefaultResultResAttr(), 0x4113u);

    // The base's result operations answer the override and write nothing.
    double value = 5.0;
    int x = 1;
    int y = 2;
    EXPECT_EQ(f.CMeasureFunc::GetResult(MFR_MAX, value, true), MFR_STATE_UNDEF);
    EXPECT_TRUE(f.SetMFROverride(MFR_STATE_APPROX));
    EXPECT_FALSE(f.SetMFROverride(MFR_STATE_APPROX));
    EXPECT_EQ(f.CMeasureFunc::GetResult(MFR_MAX, value, true), MFR_STATE_APPROX);
    EXPECT_EQ(value, 5.0);
    EXPECT_FALSE(f.GetMxMnPos(MFR_MAXPOS, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(f.RecalcLatchedLimits(nullptr), VEXO::ERR_UNSUPPORTED);
}

TEST(MeasureFunc, SetDefaultTakesTheImageObjectParameters) {
    TestFunc f;
    f.SetDefault(nullptr);
    unsigned type = 9;
    unsigned id = 9;
    f.GetOwnerFunc(type, id);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(f.GetLocalParamMask(), MFLOP_DEFAULT);
    EXPECT_EQ(f.GetLocalEmissivity(), 0.0f);

    auto image = std::make_unique<CBasicImageData>();
    image->GetObjectParameters()->emissivity = 0.9f;
    image->GetObjectParameters()->objectDistance = 2.5f;
    image->GetObjectParameters()->ambTemp = 295.0f;
    f.SetLocalParamMask(0x7);
    f.SetDefault(image.get());
    EXPECT_EQ(f.GetLocalParamMask(), MFLOP_DEFAULT);
    EXPECT_EQ(f.GetLocalEmissivity(), 0.9f);
    EXPECT_EQ(f.GetLocalDistance(), 2.5f);
    EXPECT_EQ(f.GetLocalTAmb(), 295.0f);
    EXPECT_EQ(f.GetStoredLocalParams(), f.GetLocalParams());
}

TEST(MeasureFunc, MasksAndPriorityResult) {
    TestFunc f;  // valid mask 0x00F6
    EXPECT_TRUE(f.SetCalcMask(0xFFFF));
    EXPECT_EQ(f.GetCalcMask(), 0x00F6);
    EXPECT_FALSE(f.SetCalcMask(0x00FF));  // same after masking

    EXPECT_FALSE(f.SetPrioFunc(MFR_MAXPOS));  // bit 3 not in the mask
    EXPECT_FALSE(f.SetPrioFunc(MFR_KEEP));    // above 15
    EXPECT_EQ(f.GetPrioFunc(), MFR_NONE);
    EXPECT_TRUE(f.SetPrioFunc(MFR_MAX));
    EXPECT_FALSE(f.SetPrioFunc(MFR_MAX));
    EXPECT_EQ(f.GetPrioFunc(), MFR_MAX);

    EXPECT_EQ(f.SetReferenceType(static_cast<MFRidEnum>(16)), VEXO::RES_OK);
    EXPECT_EQ(f.SetReferenceType(static_cast<MFRidEnum>(17)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(f.GetReferenceType(), static_cast<MFRidEnum>(16));
}

TEST(MeasureFunc, LocalParametersKeepAStoredCopy) {
    TestFunc f;
    EXPECT_TRUE(f.SetLocalEmissivity(1.0f));
    EXPECT_FALSE(f.SetLocalEmissivity(1.01f));
    EXPECT_FALSE(f.SetLocalEmissivity(-0.01f));
    EXPECT_FALSE(f.SetTemporaryLocalEmissivity(1.5f));
    EXPECT_EQ(f.GetLocalEmissivity(), 1.0f);

    EXPECT_TRUE(f.SetLocalEmissivity(0.9f));
    EXPECT_TRUE(f.SetTemporaryLocalEmissivity(0.5f));
    EXPECT_FALSE(f.SetLocalEmissivity(0.5f));  // equal to the current value: the stored one stays
    EXPECT_EQ(f.GetStoredLocalParams().emissivity, 0.9f);
    EXPECT_TRUE(f.SetLocalDistance(3.0f));
    EXPECT_TRUE(f.SetTemporaryLocalDistance(4.0f));
    EXPECT_TRUE(f.SetLocalTAmb(300.0f));
    EXPECT_TRUE(f.SetTemporaryLocalTAmb(310.0f));
    EXPECT_FALSE(f.SetTemporaryLocalTAmb(310.0f));
    f.ResetToStoredLocalParams();
    EXPECT_EQ(f.GetLocalEmissivity(), 0.9f);
    EXPECT_EQ(f.GetLocalDistance(), 3.0f);
    EXPECT_EQ(f.GetLocalTAmb(), 300.0f);

    EXPECT_FALSE(f.SetLocalParamMask(0x400));
    EXPECT_TRUE(f.SetLocalParamMask(0x3FF));
    EXPECT_EQ(f.GetStoredLocalParams().mask, 0x3FF);
    f.SetLocalParamMask(0x0003);
    EXPECT_EQ(f.SetUsesGrid(true), VEXO::RES_OK);
    EXPECT_TRUE(f.UsesGrid());
    EXPECT_EQ(f.GetLocalParamMask(), 0x0103);
    f.SetUsesGrid(false);
    EXPECT_EQ(f.GetLocalParamMask(), 0x0003);
}

TEST(MeasureFunc, SwitchingOffPublishesTheInactiveState) {
    TestFunc f;
    EXPECT_TRUE(f.SetActive(true, nullptr));
    EXPECT_EQ(f.inactiveCommits, 0);
    EXPECT_TRUE(f.SetActive(false));
    EXPECT_FALSE(f.SetActive(false));
    EXPECT_EQ(f.inactiveCommits, 2);
}

TEST(MeasureFunc, ReferenceDeltaFromTheReferenceFunctionOnly) {
    CMeasureRecordState record;
    TestFunc f(nullptr, &record, 3);
    TestFunc other(nullptr, &record, 4);
    EXPECT_TRUE(f.IsEmbedded());
    f.SetReferenceTemp(CTemperature(290.0));
    f.mValue = 300.5;
    f.mState = MFR_STATE_VALID;

    f.FinalCalc(nullptr, nullptr);  // not the reference yet
    EXPECT_EQ(static_cast<double>(record.GetReferenceTempDelta()), 0.0);

    EXPECT_EQ(f.SetReference(false), VEXO::RES_OK);  // the flag is not consulted
    EXPECT_TRUE(f.IsReference());
    EXPECT_FALSE(other.IsReference());
    f.FinalCalc(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<double>(record.GetReferenceTempDelta()), 10.5);

    f.mValue = 400.0;
    f.mState = MFR_STATE_OVER;  // only a valid result moves the delta
    f.FinalCalc(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<double>(record.GetReferenceTempDelta()), 10.5);

    TestFunc loose;  // no record anywhere
    EXPECT_EQ(loose.SetReference(true), VEXO::ERR_BAD_POINTER);
    EXPECT_FALSE(loose.IsReference());
}

TEST(MeasureFunc, PixelOffsetUsesTheRecordFrameWidth) {
    CMeasureRecordState record;
    VEXO::CVexoRect frame;
    frame.Set(0, 0, 639, 479);
    record.SetFramebufRect(frame);
    TestFunc f(nullptr, &record, 1);
    EXPECT_EQ(f.GetPixelOffset(3, 2), 3u + 2u * 640u);
    EXPECT_EQ(f.GetPixelOffset(639, 479), 639u + 479u * 640u);
    EXPECT_EQ(CMeasureFunc::GetPixelOffset(65535, 65535, 65535), 65535u + 65535u * 65535u);
    TestFunc loose;
    EXPECT_EQ(loose.GetPixelOffset(7, 9), 7u);
}

// Method 0 constants: raw 1000 is about 381 K; clipping at 200 K and 1000 K.
VEXO::CMeasureConv MakeConv() {
    ADJUST_PAR_T adjust{};
    OBJECT_PAR_T object{};
    TEMP_CALIB_T calib{};
    adjust.normGain = 1.0f;
    adjust.ipixUnderflow = 1;
    adjust.ipixOverflow = 65534;
    object.emissivity = 1.0f;
    object.ambTemp = object.atmTemp = object.extOptTemp = 293.15f;
    object.extOptTransm = object.estAtmTransm = 1.0f;
    calib.R = 50000.0f;
    calib.B = 1500.0f;
    calib.F = 1.0f;
    calib.TMaxClip = 1000.0f;
    calib.TMaxWarn = 900.0f;
    calib.TMinWarn = 250.0f;
    calib.TMinClip = 200.0f;
    return VEXO::CMeasureConv(&adjust, &object, &calib, nullptr);
}

TEST(MeasureFunc, LatchedValuesFollowTheLatchedQuantity) {
    VEXO::CMeasureConv conv = MakeConv();
    TestFunc f;
    int signal = 1000;
    double power = 7.0;
    CTemperature temp(123.0);
    EXPECT_EQ(f.CalcLatchedValues(&conv, signal, power, temp, true), MFR_STATE_UNDEF);  // no latch
    EXPECT_EQ(signal, 1000);
    EXPECT_EQ(power, 7.0);
    EXPECT_EQ(static_cast<double>(temp), 123.0);

    f.SetLatchMode(MF_LATCH_SIGNAL);
    EXPECT_EQ(f.CalcLatchedValues(&conv, signal, power, temp, false), MFR_STATE_VALID);
    EXPECT_EQ(signal, 1000);
    const double fromSignal = static_cast<double>(temp);
    EXPECT_GT(fromSignal, 300.0);
    EXPECT_LT(fromSignal, 500.0);

    // Back from the temperature: the same signal within rounding.
    f.SetLatchMode(MF_LATCH_TEMPERATURE);
    signal = 0;
    EXPECT_EQ(f.CalcLatchedValues(&conv, signal, power, temp, false), MFR_STATE_VALID);
    EXPECT_NEAR(signal, 1000, 1);
    EXPECT_EQ(static_cast<double>(temp), fromSignal);

    // A temperature beyond the clip limit gives the clipped signal and the state "over".
    temp = 5000.0;
    EXPECT_EQ(f.CalcLatchedValues(&conv, signal, power, temp, true), MFR_STATE_OVER);
    const int clippedSignal = signal;
    EXPECT_GT(clippedSignal, 1000);
    EXPECT_EQ(static_cast<double>(temp), 5000.0);

    f.SetLatchMode(MF_LATCH_POWER);
    power *= 10.0;
    EXPECT_EQ(f.CalcLatchedValues(&conv, signal, power, temp, false), MFR_STATE_OVER);
    EXPECT_EQ(signal, clippedSignal);
    EXPECT_NEAR(static_cast<double>(temp), 1000.0, 1.0);
}

class MeasureFuncTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = tree.OpenServerRoot();
        ASSERT_NE(root, nullptr);
        typeNode = new CServerResource(CResourcePath("spot"), VEXO::CResource::RES_ENTRY,
                                       VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, typeNode), VEXO::RES_OK);
    }
    void TearDown() override {
        VEXO::CloseServerResource(typeNode);
        VEXO::CloseServerResource(root);
    }
    CServerResource* Child(CServerResource* parent, const char* name) {
        VEXO::CResource* child = nullptr;
        if (parent->OpenChild(CResourcePath(name), &child) != VEXO::RES_OK) {
            return nullptr;
        }
        child->Close();
        return static_cast<CServerResource*>(child);
    }
    void AddLeaf(CServerResource* parent, const char* name, const CResourceValue& value) {
        auto* leaf = new CServerResource(CResourcePath(name), value, VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChild(parent, leaf), VEXO::RES_OK);
    }

    VEXO::CServerResourceTree tree;
    CServerResource* root = nullptr;
    CServerResource* typeNode = nullptr;
};

TEST_F(MeasureFuncTreeTest, InitFuncMakesOrBindsTheIdNode) {
    CServerResource* node = typeNode;
    auto made = std::make_unique<TestFunc>(&node, nullptr, 7);
    ASSERT_NE(node, nullptr);  // made now: the shape adds its leaves
    EXPECT_EQ(node, made->GetNode());
    EXPECT_EQ(node, Child(typeNode, "7"));
    EXPECT_EQ(node->Type(), VEXO::CResource::RES_INDEX);
    EXPECT_EQ(node->GetAttr() & 0x44000u, 0x44000u);
    EXPECT_EQ(node->GetOpenCount(), 1);
    EXPECT_EQ(std::wstring(made->GetLabel()), L"7");
    EXPECT_EQ(made->FuncType(), MFUNC_SPOT);
    EXPECT_EQ(made->Id(), 7u);

    CServerResource* again = typeNode;
    auto bound = std::make_unique<TestFunc>(&again, nullptr, 7);
    EXPECT_EQ(again, nullptr);  // existed: no leaves to add
    EXPECT_EQ(bound->GetNode(), made->GetNode());
    EXPECT_EQ(node->GetOpenCount(), 2);
    bound.reset();
    made.reset();
    EXPECT_EQ(node->GetOpenCount(), 0);

    CServerResource* none = nullptr;
    TestFunc treeless(&none, nullptr, 123456789);
    EXPECT_EQ(treeless.GetNode(), nullptr);
    EXPECT_EQ(std::wstring(treeless.GetLabel()), L"123456789");
    // Ids of ten digits keep their first nine (the label holds ten characters with its end); above 2^31 they
    // stay unsigned.
    TestFunc big(&none, nullptr, 4000000001u);
    EXPECT_EQ(std::wstring(big.GetLabel()), L"400000000");
}

TEST_F(MeasureFuncTreeTest, CopiesHoldTheirOwnReferenceOnTheSharedNode) {
    CServerResource* parent = typeNode;
    TestFunc original(&parent, nullptr, 1);
    original.SetActive(true);
    original.SetCalcMask(0x0006);
    original.SetLocalEmissivity(0.7f);
    CServerResource* node = original.GetNode();
    ASSERT_EQ(node->GetOpenCount(), 1);

    std::unique_ptr<CMarkerBase> copy = original.AllocCopy();
    auto* copyFunc = static_cast<TestFunc*>(copy.get());
    EXPECT_EQ(copyFunc->GetNode(), node);
    EXPECT_EQ(node->GetOpenCount(), 2);
    EXPECT_TRUE(copyFunc->IsActive());
    EXPECT_EQ(copyFunc->GetCalcMask(), 0x0006);
    EXPECT_EQ(copyFunc->GetLocalEmissivity(), 0.7f);
    EXPECT_EQ(copyFunc->GetNext(), nullptr);

    // Copying onto a function bound elsewhere moves its reference; copying the same node again adds none.
    parent = typeNode;
    TestFunc second(&parent, nullptr, 2);
    CServerResource* secondNode = second.GetNode();
    second.CopyContent(&original);
    EXPECT_EQ(secondNode->GetOpenCount(), 0);
    EXPECT_EQ(node->GetOpenCount(), 3);
    second.CopyContent(copyFunc);
    second.CopyContent(&second);
    EXPECT_EQ(node->GetOpenCount(), 3);
    EXPECT_EQ(second.Id(), 1u);

    copy.reset();
    EXPECT_EQ(node->GetOpenCount(), 2);
}

TEST_F(MeasureFuncTreeTest, SyncedListsKeepOneReferencePerMarker) {
    CMarkerBaseList live;
    for (unsigned id = 1; id <= 3; ++id) {
        CServerResource* parent = typeNode;
        live.InsertMarker(std::make_unique<TestFunc>(&parent, nullptr, id));
    }
    CServerResource* n1 = Child(typeNode, "1");
    {
        CMarkerBaseList saved;
        ASSERT_EQ(saved.SyncActive(&live), VEXO::RES_OK);
        EXPECT_EQ(n1->GetOpenCount(), 2);
        ASSERT_EQ(saved.SyncActive(&live), VEXO::RES_OK);  // matched markers: no new reference
        EXPECT_EQ(n1->GetOpenCount(), 2);
    }
    EXPECT_EQ(n1->GetOpenCount(), 1);
}

TEST_F(MeasureFuncTreeTest, SyncContentReadsTheMirrorOfTheNode) {
    CMeasureRecordState record;
    CServerResource* parent = typeNode;
    TestFunc f(&parent, &record, 5);
    f.SetLocalEmissivity(0.95f);
    f.SetLabel(L"keep");

    // .registry.spot.5 with the settings.
    auto* registry = new CServerResource(CResourcePath("registry"), VEXO::CResource::RES_ENTRY,
                                         VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(root, registry), VEXO::RES_OK);
    auto* spot =
        new CServerResource(CResourcePath("spot"), VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(registry, spot), VEXO::RES_OK);
    auto* mirror =
        new CServerResource(CResourcePath("5"), VEXO::CResource::RES_INDEX, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(spot, mirror), VEXO::RES_OK);
    AddLeaf(mirror, "calcMask", CResourceValue(0xFFFF, CResourceValue::HINT_NONE));
    AddLeaf(mirror, "active", CResourceValue(true, CResourceValue::HINT_NONE));
    AddLeaf(mirror, "isReference", CResourceValue(true, CResourceValue::HINT_NONE));
    AddLeaf(mirror, "referenceType", CResourceValue(16, CResourceValue::HINT_NONE));  // refused: above 15
    AddLeaf(mirror, "referenceTemp", CResourceValue(310.0, CResourceValue::HINT_NONE));
    AddLeaf(mirror, "usesGrid", CResourceValue(true, CResourceValue::HINT_NONE));
    AddLeaf(mirror, "label", CResourceValue(L"", CResourceValue::HINT_NONE));       // empty: kept
    AddLeaf(mirror, "parMask", CResourceValue(0x0405, CResourceValue::HINT_NONE));  // refused: bit 10
    AddLeaf(mirror, "emissivity", CResourceValue(1.2, CResourceValue::HINT_NONE));  // refused: above 1
    AddLeaf(mirror, "objectDistance", CResourceValue(12.5, CResourceValue::HINT_NONE));

    EXPECT_EQ(f.SyncContent(CResourcePath("registry")), VEXO::RES_OK);
    EXPECT_EQ(f.GetCalcMask(), 0x00F6);
    EXPECT_TRUE(f.IsActive());
    EXPECT_TRUE(f.IsReference());
    EXPECT_EQ(f.GetReferenceType(), MFR_VALUE);
    CTemperature refTemp(0.0);
    f.GetReferenceTemp(refTemp);
    EXPECT_EQ(static_cast<double>(refTemp), 310.0);
    EXPECT_TRUE(f.UsesGrid());
    EXPECT_EQ(std::wstring(f.GetLabel()), L"keep");
    EXPECT_EQ(f.GetLocalParamMask(), 0x0100);  // the grid bit only
    EXPECT_EQ(f.GetLocalEmissivity(), 0.95f);
    EXPECT_EQ(f.GetLocalDistance(), 12.5f);
    EXPECT_EQ(f.GetStoredLocalParams().distance, 12.5f);
    EXPECT_EQ(mirror->GetOpenCount(), 0);

    // Only a stored true moves the reference.
    record.SetReferenceFunc(MFUNC_BOX, 1);
    VEXO::OpenedNode isRef;
    ASSERT_EQ(tree.OpenResource(CResourcePath(".registry.spot.5.isReference"), isRef.out()), VEXO::RES_OK);
    ASSERT_EQ(isRef->Set(CResourceValue(false, CResourceValue::HINT_NONE)), VEXO::RES_OK);
    f.SyncContent(CResourcePath("registry"));
    EXPECT_FALSE(f.IsReference());

    EXPECT_EQ(f.SyncLocalPars(nullptr), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(f.SyncContent(CResourcePath("nowhere")), VEXO::RES_OK);
}

}  // namespace
