// The counts and options the measurement part takes from a camera's capabilities (a capability tree of the
// test's own).

#include <imagefile/measurement/measure_data.h>

#include <string>

#include <imagefile/measurement/m_box.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>
#include <vexo/system_config.h>

#include <gtest/gtest.h>

namespace {

using VEXO::CResourceValue;

class MeasureDataCapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CMeasureData::ResetProcessSettings();
        boxMask = CMBox::GetAllowedCalcMask();
        auto* registry =
            new VEXO::CServerResource("registry", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        VEXO::OpenedNode root;
        ASSERT_EQ(tree.OpenResource(VEXO::CResourcePath("."), root.out()), VEXO::RES_OK);
        ASSERT_EQ(VEXO::AddChild(static_cast<VEXO::CServerResource*>(root.get()), registry), VEXO::RES_OK);
        ASSERT_EQ(caps.Init(), VEXO::RES_OK);
        ASSERT_EQ(caps.AddHwCapability("image.sysimg.measureFuncs", true), VEXO::RES_OK);
    }
    void TearDown() override {
        CMeasureData::ResetProcessSettings();
        CMBox::SetAllowedCalcMask(boxMask);
    }
    // A value the hardware offers and the configuration sets alike.
    void Offer(const std::string& branch, const char* leaf, const CResourceValue& value) {
        Offer(branch, leaf, value, value);
    }
    // hw: the hardware's value, which must be non-zero for the configured one to be read.
    void Offer(const std::string& branch, const char* leaf, const CResourceValue& value,
               const CResourceValue& hw) {
        const std::string feature = "image.sysimg.measureFuncs." + branch;
        ASSERT_EQ(caps.AddHwCapability(feature.c_str(), true), VEXO::RES_OK);
        caps.AddHwCapabilityValue((feature + "." + leaf).c_str(), hw);  // kept from an earlier offer
        // The configured value, below a path made level by level.
        VEXO::CResource* node = tree.OpenRoot();
        std::string rest = "caps.config." + feature + "." + leaf;
        while (!rest.empty()) {
            const std::size_t dot = rest.find('.');
            const std::string name = rest.substr(0, dot);
            rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
            VEXO::CResource* child = nullptr;
            if (node->OpenChild(VEXO::CResourcePath(name.c_str()), &child) != VEXO::RES_OK) {
                auto* made =
                    rest.empty()
                        ? new VEXO::CServerResource(name.c_str(), value, VEXO::CResource::RES_DEFAULT)
                        : new VEXO::CServerResource(name.c_str(), VEXO::CResource::RES_ENTRY,
                                                    VEXO::CResource::RES_DEFAULT);
                ASSERT_EQ(VEXO::AddChildAndOpen(static_cast<VEXO::CServerResource*>(node), made),
                          VEXO::RES_OK);
                child = made;
            } else if (rest.empty()) {
                child->Set(value);
            }
            node->Close();
            node = child;
        }
        node->Close();
    }

    VEXO::CServerResourceTree tree;
    VEXO::CSystemCapability caps{&tree};
    std::uint16_t boxMask = 0;
};

TEST_F(MeasureDataCapsTest, CountsAndOptionsComeFromTheCapabilities) {
    Offer("spot", "maxCount", CResourceValue(3));
    Offer("mbox", "maxCount", CResourceValue(2));
    Offer("mbox", "allowedCalcMask", CResourceValue(0x0C));
    Offer("mcircle", "maxCount", CResourceValue(1));
    Offer("mcircle", "isEllipse", CResourceValue(true));
    Offer("mline", "maxCount", CResourceValue(4));
    Offer("mpolyline", "maxCount", CResourceValue(2));
    Offer("isotherm", "maxCount", CResourceValue(2));
    Offer("isotherm", "dual", CResourceValue(true));
    Offer("reftemp", "maxCount", CResourceValue(1));
    CMeasureData::ApplyCapabilities(caps);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_SPOT), 3);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_BOX), 2);
    EXPECT_EQ(CMBox::GetAllowedCalcMask(), 0x0C);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_CIRCLE), 1);
    EXPECT_TRUE(CMeasureData::UseEllipse());
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_LINE), 4);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_POLYLINE), 2);
    // A record's cursors may belong to any line or polyline.
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_CURSOR), 4);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_ISOTHERM), 2);
    EXPECT_EQ(CMeasureData::GetAllowedIsoTypes(), 0x33u);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_REFTEMP), 1);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_DIFF), 0);  // not offered

    // A count already set is not read again.
    Offer("spot", "maxCount", CResourceValue(9));
    CMeasureData::ApplyCapabilities(caps);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_SPOT), 3);
}

TEST_F(MeasureDataCapsTest, NoIsothermsReadNoneOfTheirFlags) {
    Offer("isotherm", "maxCount", CResourceValue(0), CResourceValue(2));
    Offer("isotherm", "dual", CResourceValue(true));
    CMeasureData::ApplyCapabilities(caps);
    EXPECT_EQ(CMeasureData::GetMFuncCount(MFUNC_ISOTHERM), 0);
    EXPECT_EQ(CMeasureData::GetAllowedIsoTypes(), 3u);
}

}  // namespace
