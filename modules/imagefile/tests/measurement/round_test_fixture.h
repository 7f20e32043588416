#pragma once
// An image read from a container for the circle and ellipse tests, with the plain loop their statistics are
// checked against: the pixels a shape covers, in its visiting order, within the valid area.

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_area.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/opened_node.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"
#include "measure_image_fixture.h"

#include <gtest/gtest.h>

namespace round_test {

using qvz_test::Bytes;

constexpr int kWidth = 40;
constexpr int kHeight = 32;
// The valid area leaves out the first column, the first row and the last row.
constexpr int kFirstX = 1;
constexpr int kFirstY = 1;
constexpr int kLastX = kWidth - 1;
constexpr int kLastY = kHeight - 2;

inline Bytes BasicRecord() {
    BASIC_IMAGE_DATA_T record = measure_image::BasicImageData(kWidth, kHeight);
    record.geometricInfo.firstValidY = kFirstY;
    record.objectParams.objectDistance = 2.0f;
    return measure_image::RecordBytes(record);
}

// Signals with repeated extremes, undefined pixels and extremes outside the valid area.
inline std::vector<std::uint16_t> Signals() {
    std::vector<std::uint16_t> signals(kWidth * kHeight);
    std::uint32_t state = 4321;
    for (std::uint16_t& s : signals) {
        state = state * 1103515245u + 12345u;
        s = static_cast<std::uint16_t>(9000 + (state >> 16) % 3000);
    }
    const auto at = [&](int x, int y) -> std::uint16_t& { return signals[y * kWidth + x]; };
    at(18, 12) = at(22, 12) = at(20, 18) = at(17, 15) = 13000;  // repeated maximum
    at(19, 13) = at(21, 17) = at(14, 15) = 8000;                // repeated minimum
    at(0, 10) = at(10, 0) = at(10, kHeight - 1) = 14000;        // outside the valid area
    at(20, 15) = at(21, 14) = 0;                                // undefined
    return signals;
}

using measure_image::Expected;

class RoundTest : public measure_image::ImageFixture {
protected:
    void SetUp() override {
        signals = Signals();
        MakeImage(BasicRecord(), kWidth, kHeight, {"mcircle"});
    }
    // The plain loop over the given rows (row, left, right) in visiting order; the first pixel keeps an
    // extreme.
    Expected Loop(const std::vector<std::pair<int, std::pair<int, int>>>& rows) {
        std::vector<measure_image::RowSpan> spans;
        for (const auto& [y, span] : rows) {
            spans.push_back({y, span.first, span.second});
        }
        return LoopRows(spans);
    }
    // The shape's statistics against the loop's.
    void ExpectStatistics(const CMArea& shape, const Expected& e, const std::string& where) {
        const VEXO::MAreaResults& res = shape.Stats().Results();
        EXPECT_TRUE(shape.IsInImage()) << where;
        ASSERT_EQ(shape.Stats().Sums().n, e.n) << where;
        EXPECT_EQ(res.maxSignal, e.max) << where;
        EXPECT_EQ(res.minSignal, e.min) << where;
        int px = -1, py = -1;
        ASSERT_TRUE(shape.GetMxMnPos(MFR_MAXPOS, px, py)) << where;
        EXPECT_EQ(px, e.maxX) << where;
        EXPECT_EQ(py, e.maxY) << where;
        ASSERT_TRUE(shape.GetMxMnPos(MFR_MINPOS, px, py)) << where;
        EXPECT_EQ(px, e.minX) << where;
        EXPECT_EQ(py, e.minY) << where;
        VEXO::CTemperature t(0.0);
        int clip = 0;
        conv->ImgToDblTemp(e.max, &clip);
        EXPECT_EQ(shape.GetResult(MFR_MAX, t), CMeasureFunc::ConvMCVvalState(clip)) << where;
        EXPECT_NEAR(static_cast<double>(t), conv->ImgToDblTemp(e.max, nullptr), 1e-9) << where;
        // Inside a block of 256 values the temperature is interpolated: close to the exact mean.
        shape.GetResult(MFR_AVG, t);
        EXPECT_NEAR(static_cast<double>(t), e.meanT, 0.02) << where;
    }
    // Turns on scalar distance source 1 at distance with valid word valid, and the lens's field of view.
    void DistanceSource(float distance, std::uint16_t valid) {
        auto* part = dynamic_cast<CDistanceInfoData*>(
            images.GetSystemImagePart(SYSIMG_TYPE_FIRST, SYSIMG_DISTANCE_INFO_DATA));
        ASSERT_NE(part, nullptr);
        bool active = false;
        CDISourceScalar* source = part->GetDISourceScalar(1, active);
        ASSERT_NE(source, nullptr);
        source->SetActive(true);
        source->SetDistance(distance, 0, 0);
        source->SetValid(valid);
        basic->GetCalibInfo()->lensHFoV = 24.0f;
        basic->GetCalibInfo()->lensHFoVOrientation = 1;
    }
    // The size of a pixel at 2 m across the 40 columns of a 24 degree lens.
    static double PixelSize() { return 2.0 * std::tan(12.0f * 3.141592653589793 / 180.0) * 2.0f / kWidth; }
    VEXO::CServerResource* Child(VEXO::CServerResource* parent, const char* name) {
        VEXO::CResource* child = nullptr;
        if (parent->OpenChild(VEXO::CResourcePath(name), &child) != VEXO::RES_OK) {
            return nullptr;
        }
        child->Close();
        return static_cast<VEXO::CServerResource*>(child);
    }
};

}  // namespace round_test
