// The result nodes every shape publishes through: change filtering and the rounding of temperatures to the
// image's decimals.

#include <atomic>
#include <cmath>

#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource_tree.h>

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;

class ResultNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        root = images.OpenTreeRoot();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        for (VEXO::CServerResource* node : held) {
            node->Close();
        }
        root->Close();
    }
    // Adds the node below the root, held, with a counter of its notifications.
    VEXO::CServerResource* Add(VEXO::CServerResource* node) {
        VEXO::CServerResource* added = AddResultNode(root, node);
        EXPECT_NE(added, nullptr);
        unsigned handle = 0;
        EXPECT_EQ(
            added->AddCallbackSubscr([this](const VEXO::CResource::SubscrMsg&) { ++notified; }, 1, handle),
            VEXO::RES_OK);
        held.push_back(added);
        return added;
    }
    static CResourceValue Read(VEXO::CServerResource* node) {
        CResourceValue value;
        EXPECT_EQ(node->Get(value), VEXO::RES_OK);
        return value;
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    VEXO::CServerResource* root = nullptr;
    std::vector<VEXO::CServerResource*> held;
    std::atomic<int> notified{0};
};

TEST_F(ResultNodeTest, FilteredNodesNotifyOnlyChanges) {
    struct Case {
        VEXO::CServerResource* node;
        CResourceValue first;
        CResourceValue second;
    };
    const char bytesA[] = "abc";
    const char bytesB[] = "abd";
    const Case cases[] = {
        {new CResMFuncIntFilter("s"), CResourceValue(7), CResourceValue(8)},
        {new CResMFuncDoubleFilter("d"), CResourceValue(1.5), CResourceValue(2.5)},
        {new CResMFuncUnicodeFilter("v"), CResourceValue(L"="), CResourceValue(L">")},
        {new CFilteredRes("b", CResourceValue(CResourceValue::RES_VAL_TRANSPARENT), kMFuncPlainResultAttr),
         CResourceValue(bytesA, 3, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0),
         CResourceValue(bytesB, 3, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 0)},
    };
    for (const Case& c : cases) {
        VEXO::CServerResource* node = Add(c.node);
        EXPECT_EQ(node->OwnerGID(), kMFuncResultGroup);
        notified = 0;
        ASSERT_EQ(node->Set(c.first), VEXO::RES_OK);
        ASSERT_EQ(node->Set(c.first), VEXO::RES_OK);
        EXPECT_EQ(notified, 1);
        ASSERT_EQ(node->Set(c.second), VEXO::RES_OK);
        EXPECT_EQ(notified, 2);
        EXPECT_EQ(Read(node).Compare(c.second), 0);
    }
}

TEST_F(ResultNodeTest, TemperaturesAreRoundedToTheImageDecimals) {
    images.GetBasicImageData(SYSIMG_TYPE_FIRST)->GetCalibParameters()->presPrec = 1;
    VEXO::CServerResource* node = Add(new CResMFuncTempResult("valueT", &images, SYSIMG_TYPE_FIRST));
    constexpr double kZero = static_cast<double>(273.15f);
    ASSERT_EQ(node->Set(CResourceValue(300.16)), VEXO::RES_OK);
    EXPECT_NEAR(Read(node).GetDouble(), 27.0 + kZero, 1e-9);
    EXPECT_EQ(Read(node).Hint(), CResourceValue::HINT_KELVIN);
    ASSERT_EQ(node->Set(CResourceValue(300.14)), VEXO::RES_OK);
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(node->Set(CResourceValue(300.30)), VEXO::RES_OK);
    EXPECT_EQ(notified, 2);
    EXPECT_NEAR(Read(node).GetDouble(), 27.2 + kZero, 1e-9);
}

TEST(RoundToDecimals, UsesTheFloatZeroPoint) {
    constexpr double kZero = static_cast<double>(273.15f);
    EXPECT_EQ(RoundToDecimals(kZero + 1.26, 1), std::floor(12.6 + 0.5) / 10 + kZero);
    EXPECT_EQ(RoundToDecimals(kZero + 1.26, 0), 1.0 + kZero);
    EXPECT_EQ(RoundToDecimals(kZero - 0.04, 1), kZero);
    // Differences keep their size: the offset would turn 0.5 K into about 0.55 K at one decimal.
    EXPECT_EQ(RoundDifferenceToDecimals(0.5, 1), 0.5);
    EXPECT_EQ(RoundDifferenceToDecimals(1.26, 1), std::floor(12.6 + 0.5) / 10);
    EXPECT_EQ(RoundDifferenceToDecimals(-0.04, 1), 0.0);
}

TEST_F(ResultNodeTest, QuietWriteStoresWithoutNotifying) {
    VEXO::CServerResource* node = Add(new CResMFuncUnicodeFilter("valueValid", L"="));
    ASSERT_EQ(SetQuietly(node, CResourceValue(L"U")), VEXO::RES_OK);
    EXPECT_EQ(notified, 0);
    EXPECT_STREQ(Read(node).GetUnicode(), L"U");
    EXPECT_NE(node->GetAttr() & VEXO::CResource::RES_SUBSCR, 0u);
}

}  // namespace
