#pragma once
// An image for the box tests, made by the container writer: 20 x 16 signals whose valid area leaves out
// the first column and the last row, with a tree folder for the boxes and a record that holds them.

#include <cstring>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/resource_path.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"

#include <gtest/gtest.h>

namespace box_test {

constexpr std::uint16_t kWidth = 20;
constexpr std::uint16_t kHeight = 16;

// A record holding the functions the test places in it.
class TestRecord : public CMeasureRecordState {
public:
    CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
        for (CMeasureFunc* func : funcs) {
            if (func->GetFuncType() == type && func->Id() == id) {
                return func;
            }
        }
        return nullptr;
    }
    CMarkerBaseList* GetMFuncList() override { return nullptr; }
    void MarkUpdated() override { ++updates; }

    std::vector<CMeasureFunc*> funcs;
    int updates = 0;
};

class BoxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(images.InitStandalone({}), VEXO::RES_OK);
        auto source = qvz_test::NewBuffer();
        qvz_test::AddTagged(*source, 32, 1, BasicRecord(), records::kBasicImageDataRevision);
        qvz_test::Bytes block = qvz_test::PixelBlock(kWidth, kHeight);
        std::memcpy(block.data() + sizeof(GEOMETRIC_INFO_T), signals.data(), signals.size() * 2);
        qvz_test::AddTagged(*source, 1, 1, block);
        const qvz_test::Bytes file = qvz_test::WriteImage(*source, {.littleEndian = true});
        auto read = qvz_test::NewBuffer();
        ASSERT_EQ(read->ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::RES_OK);
        ASSERT_EQ(images.RecallBuffer(*read, SYSIMG_TYPE_FIRST, false), VEXO::RES_OK);
        basic = images.GetBasicImageData(SYSIMG_TYPE_FIRST);
        ASSERT_NE(basic, nullptr);
        conv = basic->GetMeasureConv();
        root = images.OpenTreeRoot();
        folder = new VEXO::CServerResource("box", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
        ASSERT_EQ(VEXO::AddChildAndOpen(root, folder), VEXO::RES_OK);
    }
    void TearDown() override {
        folder->Close();
        root->Close();
    }

    static qvz_test::Bytes BasicRecord() {
        BASIC_IMAGE_DATA_T record{};
        record.geometricInfo = VEXO::MakeGeometricInfo(kWidth, kHeight, 2);
        record.geometricInfo.firstValidX = 1;
        record.geometricInfo.lastValidY = kHeight - 2;
        record.objectParams.emissivity = 0.9f;
        record.objectParams.objectDistance = 2.0f;
        record.objectParams.ambTemp = 300.0f;
        record.objectParams.atmTemp = 293.15f;
        record.objectParams.extOptTemp = 293.15f;
        record.objectParams.extOptTransm = 1.0f;
        record.objectParams.convCoeff = 5.0f;
        record.calibParams.R = 1.6e6f;  // signals of 9000 to 12000 lie in the calibrated range
        record.calibParams.B = 1400.0f;
        record.calibParams.F = 1.0f;
        record.calibParams.TMaxClip = 600.0f;
        record.calibParams.TMinClip = 200.0f;
        record.calibParams.TMaxWarn = 590.0f;
        record.calibParams.TMinWarn = 210.0f;
        record.calibInfo.lensHFoV = 45.0f;
        record.calibInfo.lensHFoVOrientation = 1;
        record.adjustParams.normGain = 1.0f;
        qvz_test::Bytes bytes(sizeof record);
        std::memcpy(bytes.data(), &record, sizeof record);
        return bytes;
    }
    // Signals around the ambient temperature with an undefined pixel.
    static std::vector<std::uint16_t> Signals() {
        std::vector<std::uint16_t> signals(kWidth * kHeight);
        std::uint32_t state = 777;
        for (std::uint16_t& s : signals) {
            state = state * 1103515245u + 12345u;
            s = static_cast<std::uint16_t>(9000 + (state >> 16) % 3000);
        }
        signals[5 * kWidth + 6] = 0;
        return signals;
    }

    const unsigned short* Pixels() {
        auto* ir = images.GetCurrentSysimg()->GetPart(SYSIMG_PIXEL_DATA);
        return reinterpret_cast<const unsigned short*>(static_cast<const char*>(ir->GetDataBlockBasePtr()) +
                                                       sizeof(GEOMETRIC_INFO_T));
    }
    void Evaluate(CMBox& box) {
        EXPECT_EQ(box.PreCalc(basic, conv, Pixels(), nullptr), 2);
        ASSERT_EQ(box.FinalCalc(conv, nullptr), VEXO::RES_OK);
    }
    std::uint16_t Signal(int x, int y) const { return signals[y * kWidth + x]; }
    static bool InValidArea(int x, int y) { return x >= 1 && x < kWidth && y >= 0 && y <= kHeight - 2; }

    VEXO::RESULT Write(const std::string& path, const VEXO::CResourceValue& value) {
        VEXO::OpenedNode node;
        const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Set(value);
    }
    VEXO::RESULT Read(const std::string& path, VEXO::CResourceValue& value) {
        VEXO::OpenedNode node;
        const VEXO::RESULT opened = tree.OpenResource(VEXO::CResourcePath(path.c_str()), node.out());
        return opened != VEXO::RES_OK ? opened : node->Get(value);
    }

    std::vector<std::uint16_t> signals = Signals();
    VEXO::CServerResourceTree tree;
    CSystemImageContainer images{&tree};
    CBasicImageData* basic = nullptr;
    VEXO::CMeasureConv* conv = nullptr;
    VEXO::CServerResource* root = nullptr;
    VEXO::CServerResource* folder = nullptr;
};

}  // namespace box_test
