// The spot on an image read from a container: its temperature against the converter applied to the pixel
// directly, its result nodes, the checks of its position and the transforms that move it.

#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_result_nodes.h>
#include <imagefile/measurement/m_spot.h>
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
#include "measure_image_fixture.h"

#include <measure_geometry_fuzz.h>

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;
using VEXO::CResourceValue;

constexpr std::uint16_t kWidth = 12;
constexpr std::uint16_t kHeight = 8;

// Signals spread over the range, every pixel different.
std::vector<std::uint16_t> Signals() {
    std::vector<std::uint16_t> signals(kWidth * kHeight);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        signals[i] = static_cast<std::uint16_t>(9000 + 37 * i);
    }
    return signals;
}

class SpotTest : public measure_image::ImageFixture {
protected:
    void SetUp() override {
        signals = Signals();
        // A 12 x 8 image whose valid area leaves out the first column and the last row.
        MakeImage(measure_fuzz::BasicRecord(kWidth, kHeight), kWidth, kHeight, {"spot"});
        ASSERT_EQ(basic->GetGeometricInfo()->firstValidX, 1);
    }
    void Evaluate(CMSpot& spot) {
        spot.PreCalc(basic, conv, Pixels(), nullptr);
        ASSERT_EQ(spot.FinalCalc(conv, nullptr), VEXO::RES_OK);
        ASSERT_EQ(spot.CommitResult(false), VEXO::RES_OK);
    }
};

TEST_F(SpotTest, MeasuresThePixelAsTheConverterConvertsIt) {
    CMSpot spot(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 0, 0, basic);
    VEXO::CMeasureConv* conv = basic->GetMeasureConv();
    // Every pixel of the valid area, against the converter's own conversion of the stored signal.
    for (int y = 0; y <= kHeight - 2; ++y) {
        for (int x = 1; x < kWidth; ++x) {
            ASSERT_NE(spot.SetPos(x, y), VEXO::ERR_OUT_OF_RANGE);
            Evaluate(spot);
            const std::uint16_t signal = signals[y * kWidth + x];
            int clip = 0;
            const double expected = conv->ImgToDblTemp(signal, &clip);
            VEXO::CTemperature t(0.0);
            ASSERT_EQ(spot.GetResult(MFR_VALUE, t), CMeasureFunc::ConvMCVvalState(clip)) << x << "," << y;
            ASSERT_DOUBLE_EQ(static_cast<double>(t), expected) << x << "," << y;
            ASSERT_EQ(spot.GetSignal(), signal);
        }
    }
    ASSERT_GT(conv->ImgToDblTemp(signals[kWidth + 1], nullptr), 200.0);
    // The nodes of the last spot read back.
    EXPECT_EQ(Read(".spot.1.valueS").GetInt(), signals[(kHeight - 2) * kWidth + kWidth - 1]);
    int clip = 0;
    conv->ImgToDblTemp(signals[(kHeight - 2) * kWidth + kWidth - 1], &clip);
    EXPECT_STREQ(Read(".spot.1.valueValid").GetUnicode(),
                 CMeasureFunc::GetStatusWChar(CMeasureFunc::ConvMCVvalState(clip)));
    EXPECT_NEAR(Read(".spot.1.valueT").GetDouble(),
                conv->ImgToDblTemp(signals[(kHeight - 2) * kWidth + kWidth - 1], nullptr), 0.5);
    EXPECT_STREQ(Read(".spot.1.rawValid").GetUnicode(), L"U");
    EXPECT_EQ(Read(".spot.1.rawS").GetInt(), 0);
}

TEST_F(SpotTest, OutsideTheValidAreaReportsOAndKeepsItsValue) {
    CMSpot spot(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 2, 3, 3, basic);
    Evaluate(spot);
    const double before = Read(".spot.2.valueT").GetDouble();
    // Column 0 and the last row are in the frame but not in the valid area.
    for (const auto& [x, y] : {std::pair{0, 3}, std::pair{3, kHeight - 1}}) {
        ASSERT_EQ(spot.SetPos(x, y), VEXO::RES_OK);
        Evaluate(spot);
        EXPECT_FALSE(spot.IsInImage());
        EXPECT_STREQ(Read(".spot.2.valueValid").GetUnicode(), L"O");
        EXPECT_EQ(Read(".spot.2.valueT").GetDouble(), before);
    }
    // The frame's far corner is valid only while the valid area reaches it.
    ASSERT_EQ(spot.SetPos(kWidth - 1, kHeight - 2), VEXO::RES_OK);
    Evaluate(spot);
    EXPECT_TRUE(spot.IsInImage());
    // A valid area wider than the frame never lets the spot read past the pixels.
    basic->GetGeometricInfo()->lastValidX = 4000;
    basic->GetGeometricInfo()->lastValidY = 4000;
    ASSERT_EQ(spot.SetPos(kWidth - 1, kHeight - 1), VEXO::RES_OK);
    Evaluate(spot);
    EXPECT_EQ(spot.GetSignal(), signals.back());
}

TEST_F(SpotTest, SetPosChecksTheFrame) {
    CMSpot spot(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 3, 4, 5, basic);
    struct Case {
        int x, y;
        VEXO::RESULT result;
        int atX, atY;
    };
    const Case cases[] = {
        {CMSpot::kKeep, CMSpot::kKeep, VEXO::ERR_NO_CHANGE, 4, 5},
        {4, 5, VEXO::ERR_NO_CHANGE, 4, 5},
        {6, 9999, VEXO::ERR_OUT_OF_RANGE, 4, 5},
        {-1, 5, VEXO::ERR_OUT_OF_RANGE, 4, 5},
        {kWidth, 5, VEXO::ERR_OUT_OF_RANGE, 4, 5},
        {6, CMSpot::kKeep, VEXO::RES_OK, 6, 5},
        {kWidth - 1, kHeight - 1, VEXO::RES_OK, kWidth - 1, kHeight - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spot.SetPos(c.x, c.y), c.result) << c.x << "," << c.y;
        int x = 0;
        int y = 0;
        spot.GetPos(x, y);
        EXPECT_EQ(x, c.atX);
        EXPECT_EQ(y, c.atY);
    }
}

TEST_F(SpotTest, TransformsMoveTheSpot) {
    struct Case {
        const char* name;
        VEXO::RESULT (*apply)(CMSpot&);
        VEXO::RESULT result;
        int x, y;
    };
    // From (2, 3) in the 12 x 8 frame (right 11, bottom 7).
    const Case cases[] = {
        {"rotate 90", [](CMSpot& s) { return s.SetRotate(90); }, VEXO::RES_OK, 7 - 3, 2},
        {"rotate -90", [](CMSpot& s) { return s.SetRotate(-90); }, VEXO::RES_OK, 3, 11 - 2},
        {"rotate 180", [](CMSpot& s) { return s.SetRotate(180); }, VEXO::ERR_UNSUPPORTED, 2, 3},
        {"flip 1", [](CMSpot& s) { return s.SetFlip(1); }, VEXO::RES_OK, 9, 3},
        {"flip 2", [](CMSpot& s) { return s.SetFlip(2); }, VEXO::RES_OK, 2, 4},
        {"flip 3", [](CMSpot& s) { return s.SetFlip(3); }, VEXO::RES_OK, 9, 4},
        {"flip 4", [](CMSpot& s) { return s.SetFlip(4); }, VEXO::ERR_UNSUPPORTED, 2, 3},
        {"crop around",
         [](CMSpot& s) {
             VEXO::CVexoRect r;
             r.Set(1, 2, 6, 6);
             return s.SetCrop(r);
         },
         VEXO::RES_OK, 1, 1},
        {"crop beside",
         [](CMSpot& s) {
             VEXO::CVexoRect r;
             r.Set(3, 0, 6, 6);
             return s.SetCrop(r);
         },
         VEXO::ERR_BAD_OFFSET, 2, 3},
        {"rescale 1.5", [](CMSpot& s) { return s.SetRescaleFactor(1.5, 1, -1); }, VEXO::RES_OK, 4, 3},
        {"rescale to negative", [](CMSpot& s) { return s.SetRescaleFactor(1.0, -5, 0); },
         VEXO::ERR_OUT_OF_RANGE, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMSpot spot(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 0, 2, 3, basic);
        EXPECT_EQ(c.apply(spot), c.result);
        int x = 0;
        int y = 0;
        spot.GetPos(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(SpotTest, MirrorPositionOutsideTheFrameIsRefused) {
    CMSpot spot(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 4, 2, 3, basic);
    // The mirror below "mirror": ".mirror.spot.4" with x inside and y outside the frame.
    auto* mirror =
        new VEXO::CServerResource("mirror", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, mirror), VEXO::RES_OK);
    auto* type = new VEXO::CServerResource("spot", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(mirror, type), VEXO::RES_OK);
    auto* id = new VEXO::CServerResource("4", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChildAndOpen(type, id), VEXO::RES_OK);
    auto* x = new VEXO::CServerResource("x", CResourceValue(5), VEXO::CResource::RES_DEFAULT);
    auto* y = new VEXO::CServerResource("y", CResourceValue(500), VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(id, x), VEXO::RES_OK);
    ASSERT_EQ(VEXO::AddChild(id, y), VEXO::RES_OK);
    ASSERT_EQ(spot.SyncContent(VEXO::CResourcePath(".mirror")), VEXO::RES_OK);
    int px = 0;
    int py = 0;
    spot.GetPos(px, py);
    EXPECT_EQ(px, 2);
    EXPECT_EQ(py, 3);
    id->Close();
    type->Close();
    mirror->Close();
}

TEST_F(SpotTest, CalcMaskZeroPublishesUnknownAndInactiveIsQuiet) {
    CMSpot spot(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 5, 4, 4, basic);
    spot.SetCalcMask(0);
    Evaluate(spot);
    EXPECT_STREQ(Read(".spot.5.valueValid").GetUnicode(), L"U");
    EXPECT_EQ(Read(".spot.5.valueT").GetDouble(), RoundToDecimals(0.0, 0));
    EXPECT_EQ(Read(".spot.5.valueS").GetInt(), signals[4 * kWidth + 4]);
    spot.SetCalcMask(CMSpot::kDefaultCalcMask);
    Evaluate(spot);
    EXPECT_STRNE(Read(".spot.5.valueValid").GetUnicode(), L"U");
    spot.SetActive(true);
    spot.SetActive(false);
    EXPECT_STREQ(Read(".spot.5.valueValid").GetUnicode(), L"U");
}

}  // namespace
