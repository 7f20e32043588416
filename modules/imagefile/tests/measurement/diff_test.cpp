// The difference of two results: the terms it finds in the function list, the state it combines from
// theirs, and its term nodes.

#include <memory>
#include <string>
#include <vector>

#include <imagefile/measurement/m_diff.h>
#include <imagefile/measurement/m_reftemp.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "func_tree_support.h"

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;
using VEXO::CTemperature;

// A function with a fixed result; like the shapes it leaves the output alone when it has no value.
class FixedTerm : public CMeasureFunc {
public:
    FixedTerm(MFUNC_TYPE_T type, unsigned id, double kelvin, MFR_RES_STATE_T state)
        : kelvin(kelvin), state(state) {
        InitFunc(type, nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, id);
        SetActive(true);
    }
    using CMeasureFunc::GetResult;
    MFR_RES_STATE_T GetResult(MFRidEnum id, CTemperature& value) const override {
        asked = id;
        if (state != MFR_STATE_UNDEF && state != MFR_STATE_OUTSIDE) {
            value = kelvin;
        }
        return state;
    }
    int PreCalc(CBasicImageData*, VEXO::CMeasureConv*, const unsigned short*,
                const CMarkerBaseList*) override {
        return 2;
    }
    VEXO::RESULT CommitResult(bool) override { return VEXO::RES_OK; }
    VEXO::RESULT CommitInactive() override { return VEXO::RES_OK; }
    std::uint16_t GetValidCalcMask() const override { return 0x2; }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect&) const override { return VEXO::RES_OK; }
    void CopyContent(const CMarkerBase*) override {}
    std::unique_ptr<CMarkerBase> AllocCopy() const override { return nullptr; }

    double kelvin;
    MFR_RES_STATE_T state;
    mutable MFRidEnum asked = MFR_NONE;
};

class DiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMDiff::SetDefaultTerm(0, MFUNC_SPOT, 1, MFR_VALUE);
        CMDiff::SetDefaultTerm(1, MFUNC_REFTEMP, 1, MFR_VALUE);
    }
    void TearDown() override {
        CMDiff::SetDefaultTerm(0, MFUNC_NONE, 0, MFR_NONE);
        CMDiff::SetDefaultTerm(1, MFUNC_NONE, 0, MFR_NONE);
    }
    FixedTerm* AddTerm(MFUNC_TYPE_T type, unsigned id, double kelvin, MFR_RES_STATE_T state) {
        return static_cast<FixedTerm*>(
            list.InsertMarker(std::make_unique<FixedTerm>(type, id, kelvin, state)));
    }
    CMarkerBaseList list;
};

TEST_F(DiffTest, SpotMinusReferenceIsATemperatureDifference) {
    AddTerm(MFUNC_SPOT, 1, 310.15, MFR_STATE_VALID);
    auto* ref = static_cast<CMRef*>(list.InsertMarker(
        std::make_unique<CMRef>(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 1, CTemperature(293.15))));
    CMDiff diff;  // the default terms: spot 1 minus reference 1
    ASSERT_EQ(diff.FinalCalc(nullptr, &list), VEXO::RES_OK);
    // The reference is not active yet: no difference.
    CTemperature result(1.0);
    EXPECT_EQ(diff.GetResult(MFR_VALUE, result), MFR_STATE_UNDEF);
    EXPECT_DOUBLE_EQ(static_cast<double>(result), 0.0);
    EXPECT_FALSE(result.GetIsDiff());

    ref->SetActive(true);
    ASSERT_EQ(diff.FinalCalc(nullptr, &list), VEXO::RES_OK);
    EXPECT_EQ(diff.GetResult(MFR_MAX, result), MFR_STATE_VALID);
    EXPECT_TRUE(result.GetIsDiff());
    EXPECT_NEAR(result.Value(CTemperature::TEMP_UNIT_KELVIN), 17.0, 1e-9);
    EXPECT_NEAR(result.Value(CTemperature::TEMP_UNIT_CELSIUS), 17.0, 1e-9);
    EXPECT_NEAR(result.Value(CTemperature::TEMP_UNIT_FAHRENHEIT), 30.6, 1e-9);
    double value = -1.0;
    EXPECT_EQ(diff.GetResult(MFR_VALUE, value, false), MFR_STATE_UNDEF);
    EXPECT_DOUBLE_EQ(value, -1.0);
}

TEST_F(DiffTest, TheTermStatesCombine) {
    struct Case {
        MFR_RES_STATE_T s0;
        MFR_RES_STATE_T s1;
        MFR_RES_STATE_T expected;
    };
    const Case cases[] = {
        {MFR_STATE_VALID, MFR_STATE_VALID, MFR_STATE_VALID},
        {MFR_STATE_DELTA, MFR_STATE_VALID, MFR_STATE_DELTA},
        {MFR_STATE_VALID, MFR_STATE_DELTA, MFR_STATE_DELTA},
        {MFR_STATE_DELTA, MFR_STATE_DELTA, MFR_STATE_DELTA},
        {MFR_STATE_UNTRUSTED, MFR_STATE_VALID, MFR_STATE_UNTRUSTED},
        {MFR_STATE_VALID, MFR_STATE_UNTRUSTED, MFR_STATE_UNTRUSTED},
        {MFR_STATE_UNTRUSTED, MFR_STATE_APPROX, MFR_STATE_UNTRUSTED},
        {MFR_STATE_APPROX, MFR_STATE_UNDER, MFR_STATE_APPROX},
        {MFR_STATE_OVER, MFR_STATE_APPROX, MFR_STATE_APPROX},
        {MFR_STATE_OVER, MFR_STATE_VALID, MFR_STATE_UNDEF},
        {MFR_STATE_VALID, MFR_STATE_UNDER, MFR_STATE_UNDEF},
        {MFR_STATE_ERROR, MFR_STATE_VALID, MFR_STATE_UNDEF},
        // A term without a value gives no difference, whatever the other term's state.
        {MFR_STATE_UNTRUSTED, MFR_STATE_UNDEF, MFR_STATE_UNDEF},
        {MFR_STATE_APPROX, MFR_STATE_OUTSIDE, MFR_STATE_UNDEF},
        {MFR_STATE_OUTSIDE, MFR_STATE_VALID, MFR_STATE_UNDEF},
    };
    FixedTerm* t0 = AddTerm(MFUNC_SPOT, 1, 305.0, MFR_STATE_VALID);
    FixedTerm* t1 = AddTerm(MFUNC_BOX, 2, 300.0, MFR_STATE_VALID);
    CMDiff diff(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 1, MFUNC_SPOT, 1, MFR_VALUE, MFUNC_BOX, 2,
                MFR_MAX);
    for (const Case& c : cases) {
        t0->state = c.s0;
        t1->state = c.s1;
        ASSERT_EQ(diff.FinalCalc(nullptr, &list), VEXO::RES_OK);
        CTemperature result(1.0);
        EXPECT_EQ(diff.GetResult(MFR_VALUE, result), c.expected) << c.s0 << " - " << c.s1;
        EXPECT_DOUBLE_EQ(static_cast<double>(result), c.expected == MFR_STATE_UNDEF ? 0.0 : 5.0)
            << c.s0 << " - " << c.s1;
        EXPECT_EQ(CMDiff::CombineStates(c.s0, c.s1), c.expected);
    }
    EXPECT_EQ(t1->asked, MFR_MAX);

    // The record's override replaces a valid state only.
    t0->state = t1->state = MFR_STATE_VALID;
    diff.FinalCalc(nullptr, &list);
    diff.SetMFROverride(MFR_STATE_UNTRUSTED);
    CTemperature result(0.0);
    EXPECT_EQ(diff.GetResult(MFR_VALUE, result), MFR_STATE_UNTRUSTED);
    t0->state = MFR_STATE_APPROX;
    diff.FinalCalc(nullptr, &list);
    EXPECT_EQ(diff.GetResult(MFR_VALUE, result), MFR_STATE_APPROX);
}

TEST_F(DiffTest, MissingOrInactiveTermsGiveNoDifference) {
    FixedTerm* t0 = AddTerm(MFUNC_SPOT, 1, 305.0, MFR_STATE_VALID);
    AddTerm(MFUNC_SPOT, 2, 300.0, MFR_STATE_VALID);
    CMDiff diff(nullptr, nullptr, SYSIMG_TYPE_FIRST, nullptr, 1, MFUNC_SPOT, 1, MFR_VALUE, MFUNC_SPOT, 2,
                MFR_VALUE);
    CTemperature result(0.0);
    ASSERT_EQ(diff.FinalCalc(nullptr, &list), VEXO::RES_OK);
    EXPECT_EQ(diff.GetResult(MFR_VALUE, result), MFR_STATE_VALID);
    t0->SetActive(false);
    diff.FinalCalc(nullptr, &list);
    EXPECT_EQ(diff.GetResult(MFR_VALUE, result), MFR_STATE_UNDEF);
    t0->SetActive(true);
    diff.SetTerm(1, MFUNC_SPOT, 9, CMDiff::kKeepResult);
    diff.FinalCalc(nullptr, &list);
    EXPECT_EQ(diff.GetResult(MFR_VALUE, result), MFR_STATE_UNDEF);
    EXPECT_DOUBLE_EQ(static_cast<double>(result), 0.0);
    EXPECT_EQ(diff.FinalCalc(nullptr, nullptr), VEXO::RES_OK);
}

TEST_F(DiffTest, TermSettersKeepTheStayValues) {
    CMDiff diff;
    EXPECT_FALSE(diff.SetTerm(0, CMDiff::kKeepType, CMDiff::kKeepId, CMDiff::kKeepResult));
    EXPECT_TRUE(diff.SetTerm(1, MFUNC_BOX, CMDiff::kKeepId, CMDiff::kKeepResult));
    EXPECT_FALSE(diff.SetTerm(1, MFUNC_BOX, 1, MFR_VALUE));
    EXPECT_FALSE(diff.SetTerm(2, MFUNC_BOX, 1, MFR_VALUE));
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum result = MFR_NONE;
    ASSERT_TRUE(diff.GetTerm(1, type, id, result));
    EXPECT_EQ(type, MFUNC_BOX);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(result, MFR_VALUE);
    EXPECT_FALSE(diff.GetTerm(2, type, id, result));
}

class DiffNodes : public DiffTest {
protected:
    void SetUp() override {
        DiffTest::SetUp();
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        root = images.OpenTreeRoot();
        folder = new VEXO::CServerResource("diff", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, folder), VEXO::RES_OK);
    }
    void TearDown() override {
        folder->Close();
        root->Close();
        DiffTest::TearDown();
    }
    VEXO::RESULT Write(const std::string& path, const CResourceValue& value) {
        return func_tree::Write(tree, path, value);
    }
    CResourceValue Read(const std::string& path) { return func_tree::Read(tree, path); }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
    func_tree::TestRecord record;
};

TEST_F(DiffNodes, TermNodesReadAndWriteTheTerms) {
    CMDiff diff(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, CMDiff::kKeepType, CMDiff::kKeepId,
                CMDiff::kKeepResult, MFUNC_BOX, 3, MFR_MAX);
    record.funcs = {&diff};
    EXPECT_STREQ(Read(".diff.1.type0").GetAscii(), "spot");
    EXPECT_STREQ(Read(".diff.1.type1").GetAscii(), "mbox");
    EXPECT_EQ(Read(".diff.1.id1").GetInt(), 3);
    EXPECT_STREQ(Read(".diff.1.res1").GetAscii(), "max");
    EXPECT_STREQ(Read(".diff.1.deftype1").GetAscii(), "reftemp");

    struct Case {
        const char* node;
        CResourceValue value;
        unsigned index;
        MFUNC_TYPE_T type;
        unsigned id;
        MFRidEnum result;
    };
    const Case cases[] = {
        {".diff.1.res1", CResourceValue("min"), 1, MFUNC_BOX, 3, MFR_MIN},
        {".diff.1.res1", CResourceValue("foo"), 1, MFUNC_BOX, 3, MFR_NONE},
        {".diff.1.type0", CResourceValue("mline"), 0, MFUNC_LINE, 1, MFR_VALUE},
        {".diff.1.type0", CResourceValue("bogus"), 0, MFUNC_NONE, 1, MFR_VALUE},
        {".diff.1.id0", CResourceValue(7), 0, MFUNC_NONE, 7, MFR_VALUE},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Write(c.node, c.value), VEXO::RES_OK) << c.node;
        MFUNC_TYPE_T type = MFUNC_NONE;
        unsigned id = 0;
        MFRidEnum result = MFR_NONE;
        diff.GetTerm(c.index, type, id, result);
        EXPECT_EQ(type, c.type) << c.node;
        EXPECT_EQ(id, c.id) << c.node;
        EXPECT_EQ(result, c.result) << c.node;
    }
    EXPECT_STREQ(Read(".diff.1.type0").GetAscii(), "none");

    ASSERT_EQ(Write(".diff.1.defid0", CResourceValue(4)), VEXO::RES_OK);
    MFUNC_TYPE_T type = MFUNC_NONE;
    unsigned id = 0;
    MFRidEnum result = MFR_NONE;
    CMDiff::GetDefaultTerm(0, type, id, result);
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(CMDiff().SetTerm(0, MFUNC_SPOT, 4, MFR_VALUE), false);

    record.funcs.clear();
    EXPECT_EQ(Write(".diff.1.defid0", CResourceValue(5)), VEXO::ERR_NOT_FOUND);
}

TEST_F(DiffNodes, CommitPublishesTheDifference) {
    AddTerm(MFUNC_SPOT, 1, 300.5, MFR_STATE_VALID);
    AddTerm(MFUNC_REFTEMP, 1, 300.0, MFR_STATE_VALID);
    CMDiff diff(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 2, CMDiff::kKeepType, CMDiff::kKeepId,
                CMDiff::kKeepResult, CMDiff::kKeepType, CMDiff::kKeepId, CMDiff::kKeepResult);
    diff.SetActive(true);
    diff.FinalCalc(nullptr, &list);
    ASSERT_EQ(diff.CommitResult(false), VEXO::RES_OK);
    EXPECT_STREQ(Read(".diff.2.valueValid").GetUnicode(), L"=");
    // A difference rounds without the Celsius offset: 0.5 K stays 0.5 K.
    EXPECT_DOUBLE_EQ(Read(".diff.2.valueT").GetDouble(), 0.5);
    diff.SetActive(false);
    EXPECT_STREQ(Read(".diff.2.valueValid").GetUnicode(), L"U");

    // A copy holds the same result nodes.
    const auto copy = diff.AllocCopy();
    static_cast<CMDiff&>(*copy).CommitResult(false);
    EXPECT_STREQ(Read(".diff.2.valueValid").GetUnicode(), L"=");
}

}  // namespace
