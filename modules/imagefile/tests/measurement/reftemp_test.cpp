// The reference temperature: unfiltered and smoothed entries, its always-valid result, and its nodes.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

double Kelvin(const CMRef& ref) {
    return static_cast<double>(ref.GetResult());
}

TEST(RefTemp, SmoothingKeepsTenSamplesAndLeavesTheExtremesOut) {
    struct Case {
        const char* what;
        float first;  // unfiltered
        std::vector<float> smoothed;
        double expected;
    };
    const Case cases[] = {
        {"two samples: their mean", 300.0f, {301.0f}, 300.5},
        {"three samples: their mean", 300.0f, {301.0f, 302.0f}, 301.0},
        {"eight samples: smallest and largest left out",
         290.0f,
         {300.0f, 300.0f, 300.0f, 300.0f, 300.0f, 300.0f, 310.0f},
         300.0},
        {"nine samples: one of each side left out", 1.0f, {2, 3, 4, 5, 6, 7, 8, 100}, 5.0},
        {"eleven entries: the oldest is overwritten, the six middle ones count",
         1.0f,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         5.5},
    };
    for (const Case& c : cases) {
        CMRef ref;
        EXPECT_TRUE(ref.SetRefVal(c.first, false)) << c.what;
        for (const float value : c.smoothed) {
            ref.SetRefVal(value, true);
        }
        EXPECT_DOUBLE_EQ(Kelvin(ref), static_cast<float>(c.expected)) << c.what;
        EXPECT_EQ(ref.GetSampleCount(), std::min<int>(10, 1 + static_cast<int>(c.smoothed.size()))) << c.what;
    }
}

TEST(RefTemp, AnUnfilteredEntryRestartsTheSamples) {
    CMRef ref;
    ref.SetRefVal(300.0f, false);
    ref.SetRefVal(310.0f, true);
    EXPECT_DOUBLE_EQ(Kelvin(ref), 305.0);
    ref.SetRefVal(250.0f, false);
    EXPECT_EQ(ref.GetSampleCount(), 1);
    ref.SetRefVal(260.0f, true);
    EXPECT_DOUBLE_EQ(Kelvin(ref), 255.0);
}

TEST(RefTemp, SetsAnswerWhetherTheValueChangedAndRefuseNonTemperatures) {
    CMRef ref;
    EXPECT_DOUBLE_EQ(Kelvin(ref), CMRef::kDefaultKelvin);
    EXPECT_TRUE(ref.SetRefVal(CTemperature(300.0)));
    EXPECT_FALSE(ref.SetRefVal(CTemperature(300.0)));
    EXPECT_FALSE(ref.SetRefVal(300.0f, false));
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
        EXPECT_FALSE(ref.SetRefVal(bad, false)) << bad;
        EXPECT_FALSE(ref.SetRefVal(bad, true)) << bad;
        EXPECT_FALSE(ref.SetRefVal(CTemperature(static_cast<double>(bad)))) << bad;
    }
    EXPECT_DOUBLE_EQ(Kelvin(ref), 300.0);
    EXPECT_EQ(ref.GetSampleCount(), 1);
}

TEST(RefTemp, TheResultIsAlwaysValidUnlessOverridden) {
    CMRef ref;
    ref.SetRefVal(CTemperature(301.0));
    double value = -1.0;
    EXPECT_EQ(ref.GetResult(MFR_MAX, value, true), MFR_STATE_VALID);
    EXPECT_DOUBLE_EQ(value, 301.0);
    value = -1.0;
    EXPECT_EQ(ref.GetResult(MFR_VALUE, value, false), MFR_STATE_UNDEF);
    EXPECT_DOUBLE_EQ(value, -1.0);
    ref.SetMFROverride(MFR_STATE_APPROX);
    CTemperature temp(0.0);
    EXPECT_EQ(ref.GetResult(MFR_VALUE, temp), MFR_STATE_APPROX);
    EXPECT_DOUBLE_EQ(static_cast<double>(temp), 301.0);
}

TEST(RefTemp, CopiesCarryTheSamples) {
    CMRef ref;
    ref.SetRefVal(300.0f, false);
    ref.SetRefVal(302.0f, true);
    const auto copy = ref.AllocCopy();
    auto& copied = dynamic_cast<CMRef&>(*copy);
    EXPECT_DOUBLE_EQ(Kelvin(copied), 301.0);
    copied.SetRefVal(304.0f, true);
    EXPECT_DOUBLE_EQ(Kelvin(copied), 302.0);
}

class RefTempNodes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        root = images.OpenTreeRoot();
        folder =
            new VEXO::CServerResource("reftemp", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, folder), VEXO::RES_OK);
    }
    void TearDown() override {
        folder->Close();
        root->Close();
    }
    VEXO::RESULT Write(const std::string& path, const CResourceValue& value) {
        return func_tree::Write(tree, path, value);
    }
    CResourceValue Read(const std::string& path) { return func_tree::Read(tree, path); }
    std::vector<std::string> Children(const std::string& path) {
        std::vector<std::string> names;
        VEXO::OpenedNode node;
        EXPECT_EQ(tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out()), VEXO::RES_OK);
        VEXO::CResource* child = nullptr;
        if (node && node->OpenChild(VEXO::CResource::RES_FIRST_CHILD, &child) == VEXO::RES_OK) {
            while (child != nullptr) {
                VEXO::CResourcePath name;
                child->GetName(name);
                names.emplace_back(name.AsChar());
                VEXO::CResource* next = nullptr;
                child->Iterate(&next);
                child->Close();
                child = next;
            }
        }
        return names;
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
    func_tree::TestRecord record;
};

TEST_F(RefTempNodes, RefTSetsAndIncTSmooths) {
    CMRef ref(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, CTemperature(300.0));
    record.funcs = {&ref};
    EXPECT_EQ(Children(".reftemp.1"),
              (std::vector<std::string>{"active", "label", "refT", "incT", "parMask"}));
    EXPECT_DOUBLE_EQ(Read(".reftemp.1.refT").GetDouble(), 300.0);
    ASSERT_EQ(Write(".reftemp.1.incT", CResourceValue(302.0)), VEXO::RES_OK);
    EXPECT_DOUBLE_EQ(Read(".reftemp.1.refT").GetDouble(), 301.0);
    EXPECT_DOUBLE_EQ(Read(".reftemp.1.incT").GetDouble(), 302.0);
    ASSERT_EQ(Write(".reftemp.1.refT", CResourceValue(290.0)), VEXO::RES_OK);
    EXPECT_EQ(ref.GetSampleCount(), 1);
    EXPECT_EQ(Write(".reftemp.1.refT", CResourceValue(std::nan(""))), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Write(".reftemp.1.incT", CResourceValue(-5.0)), VEXO::ERR_BAD_DATA);
    EXPECT_DOUBLE_EQ(Kelvin(ref), 290.0);
    VEXO::OpenedNode inc;
    ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath(".reftemp.1.incT"), inc.out()), VEXO::RES_OK);
    EXPECT_EQ(inc->GetAttr() & VEXO::CResource::RES_PERSISTENT, 0u);

    record.funcs.clear();
    EXPECT_EQ(Write(".reftemp.1.refT", CResourceValue(280.0)), VEXO::ERR_NOT_FOUND);
}

TEST_F(RefTempNodes, CommitPublishesTheValueAndInactiveMarksItUnknown) {
    CMRef ref(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 2, CTemperature(310.0));
    EXPECT_EQ(Children(".reftemp.2"),
              (std::vector<std::string>{"active", "label", "refT", "incT", "parMask", "preCalc", "finalCalc",
                                        "commitResult", "valueValid", "valueT"}));
    ASSERT_EQ(ref.CommitResult(false), VEXO::RES_OK);
    EXPECT_STREQ(Read(".reftemp.2.valueValid").GetUnicode(), L"=");
    EXPECT_NEAR(Read(".reftemp.2.valueT").GetDouble(), 310.0, 0.1);  // as the image rounds temperatures
    ref.SetActive(true);
    ref.SetActive(false);
    EXPECT_STREQ(Read(".reftemp.2.valueValid").GetUnicode(), L"U");
}

}  // namespace
