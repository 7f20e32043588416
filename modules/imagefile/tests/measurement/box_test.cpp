// The box on an image read from a container: its statistics against a plain loop over the converted
// temperatures, the clamping of its walk to the valid area, and the checks of its geometry.

#include <cmath>
#include <cstring>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/measurement/m_box.h>
#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/server_resource.h>
#include <vexo/server_resource_tree.h>

#include "../qvz_test_support.h"
#include "measure_image_fixture.h"

#include <gtest/gtest.h>

namespace {

using qvz_test::Bytes;

constexpr std::uint16_t kWidth = 20;
constexpr std::uint16_t kHeight = 16;

// Signals with repeated extremes and an undefined pixel, so first-position and skip rules show.
std::vector<std::uint16_t> Signals() {
    std::vector<std::uint16_t> signals(kWidth * kHeight);
    std::uint32_t state = 12345;
    for (std::uint16_t& s : signals) {
        state = state * 1103515245u + 12345u;
        s = static_cast<std::uint16_t>(9000 + (state >> 16) % 3000);
    }
    const auto at = [&](int x, int y) -> std::uint16_t& { return signals[y * kWidth + x]; };
    at(5, 3) = at(9, 3) = at(2, 7) = 13000;  // repeated maximum
    at(7, 4) = at(3, 9) = 8000;              // repeated minimum
    at(0, 4) = 14000;                        // outside the valid area
    at(6, 5) = 0;                            // undefined
    return signals;
}

VEXO::CVexoRect R(int l, int t, int r, int b) {
    VEXO::CVexoRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

using measure_image::Expected;

class BoxTest : public measure_image::ImageFixture {
protected:
    void SetUp() override {
        signals = Signals();
        MakeImage(measure_image::RecordBytes(measure_image::BasicImageData(kWidth, kHeight)), kWidth, kHeight,
                  {"box"});
    }
    // Row by row, left to right, over the box within the valid area; the first pixel keeps an extreme.
    Expected Loop(int l, int t, int r, int b) {
        std::vector<measure_image::RowSpan> rows;
        for (int y = std::max(t, 0); y <= std::min(b, kHeight - 2); ++y) {
            rows.push_back({y, std::max(l, 1), std::min(r, kWidth - 1)});
        }
        return LoopRows(rows);
    }
};

TEST_F(BoxTest, StatisticsMatchAPlainLoopInVisitingOrder) {
    struct Case {
        int x, y, w, h;
        bool inImage;
    };
    const Case cases[] = {
        {1, 0, kWidth - 1, kHeight - 1, true},  // the whole valid area
        {2, 2, 10, 6, true},                    // repeated extremes, the undefined pixel
        {4, 5, 3, 1, true},                     // one row around the undefined pixel
        {0, 2, 8, 5, false},                    // reaches into column 0 outside the valid area
        {10, 10, 10, 6, false},                 // reaches into the last row and the frame's corner
    };
    unsigned id = 1;
    for (const Case& c : cases) {
        CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id++, c.x, c.y, c.w, c.h, basic);
        int x = 0, y = 0, w = 0, h = 0;
        box.GetPos(x, y, w, h);
        ASSERT_EQ(x, c.x);
        ASSERT_EQ(w, c.w);
        Evaluate(box);
        const Expected e = Loop(c.x, c.y, c.x + c.w - 1, c.y + c.h - 1);
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(box.IsInImage(), c.inImage) << where;
        const VEXO::MAreaResults& res = box.Stats().Results();
        EXPECT_EQ(box.Stats().Sums().n, e.n) << where;
        EXPECT_EQ(res.maxSignal, e.max) << where;
        EXPECT_EQ(res.minSignal, e.min) << where;
        int px = -1, py = -1;
        ASSERT_TRUE(box.GetMxMnPos(MFR_MAXPOS, px, py)) << where;
        EXPECT_EQ(px, e.maxX) << where;
        EXPECT_EQ(py, e.maxY) << where;
        ASSERT_TRUE(box.GetMxMnPos(MFR_MINPOS, px, py)) << where;
        EXPECT_EQ(px, e.minX) << where;
        EXPECT_EQ(py, e.minY) << where;
        VEXO::CTemperature t(0.0);
        const MFR_RES_STATE_T maxState = box.GetResult(MFR_MAX, t);
        EXPECT_NEAR(static_cast<double>(t), conv->ImgToDblTemp(e.max, nullptr), 1e-9) << where;
        const auto state = [&](std::uint16_t v) {
            int clip = 0;
            conv->ImgToDblTemp(v, &clip);
            return c.inImage ? CMeasureFunc::ConvMCVvalState(clip) : MFR_STATE_OUTSIDE;
        };
        EXPECT_EQ(maxState, state(e.max)) << where;
        EXPECT_EQ(box.GetResult(MFR_MIN, t), state(e.min)) << where;
        EXPECT_NEAR(static_cast<double>(t), conv->ImgToDblTemp(e.min, nullptr), 1e-9) << where;
        // Inside a block of 256 values the temperature is interpolated: close to, not equal to, the exact
        // mean.
        box.GetResult(MFR_AVG, t);
        EXPECT_NEAR(static_cast<double>(t), e.meanT, 0.02) << where;
    }
}

TEST_F(BoxTest, ABoxOutsideTheValidAreaHasNoStatistics) {
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 0, 0, 1, kHeight, basic);
    Evaluate(box);
    EXPECT_FALSE(box.IsInImage());
    EXPECT_FALSE(box.Stats().Present());
    VEXO::CTemperature t(1.0);
    EXPECT_EQ(box.GetResult(MFR_MAX, t), MFR_STATE_OUTSIDE);
    EXPECT_EQ(static_cast<double>(t), 0.0);
    // A valid area wider than the frame never lets the walk read past the pixels.
    basic->GetGeometricInfo()->lastValidX = 4000;
    basic->GetGeometricInfo()->lastValidY = 4000;
    ASSERT_EQ(box.SetPos(kWidth - 3, kHeight - 2, 3, 2), VEXO::RES_OK);
    Evaluate(box);
    EXPECT_TRUE(box.IsInImage());
    EXPECT_EQ(box.Stats().Sums().n, 6);
}

TEST_F(BoxTest, SetPosChecksTheFrame) {
    CMBox box(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 10, 5, 3, 2, basic);
    constexpr int K = CMBox::kKeep;
    struct Case {
        int x, y, w, h;
        VEXO::RESULT result;
        int atX, atY, atW, atH;
    };
    const Case cases[] = {
        {K, K, K, K, VEXO::ERR_NO_CHANGE, 10, 5, 3, 2},
        {10, 5, 3, 2, VEXO::ERR_NO_CHANGE, 10, 5, 3, 2},
        {-1, 0, 4, 4, VEXO::ERR_OUT_OF_RANGE, 10, 5, 3, 2},
        {kWidth - 3, 0, 4, 4, VEXO::ERR_OUT_OF_RANGE, 10, 5, 3, 2},  // right one past the frame
        {0, K, 0, K, VEXO::ERR_OUT_OF_RANGE, 10, 5, 3, 2},
        {K, K, K, -5, VEXO::ERR_OUT_OF_RANGE, 10, 5, 3, 2},
        {K, K, 2147483647, K, VEXO::ERR_OUT_OF_RANGE, 10, 5, 3, 2},
        {kWidth - 4, K, 4, K, VEXO::RES_OK, kWidth - 4, 5, 4, 2},  // right on the last column
        {K, kHeight - 1, K, 1, VEXO::RES_OK, kWidth - 4, kHeight - 1, 4, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.SetPos(c.x, c.y, c.w, c.h), c.result) << c.x << "," << c.y << "," << c.w << "," << c.h;
        int x = 0, y = 0, w = 0, h = 0;
        box.GetPos(x, y, w, h);
        EXPECT_EQ(x, c.atX);
        EXPECT_EQ(y, c.atY);
        EXPECT_EQ(w, c.atW);
        EXPECT_EQ(h, c.atH);
    }
    // Transforms go through the same checks: a crop that leaves the box out is refused.
    EXPECT_EQ(box.SetCrop(VEXO::CVexoRect(4, 4)), VEXO::ERR_BAD_OFFSET);
    ASSERT_EQ(box.SetPos(2, 3, 4, 2), VEXO::RES_OK);
    ASSERT_EQ(box.SetFlip(1), VEXO::RES_OK);
    EXPECT_EQ(box.Rect(), R(kWidth - 6, 3, kWidth - 3, 4));
    EXPECT_EQ(box.SetRotate(45), VEXO::ERR_UNSUPPORTED);
    ASSERT_EQ(box.SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(box.Rect(), R(kHeight - 1 - 4, kWidth - 6, kHeight - 1 - 3, kWidth - 3));
}

}  // namespace

TEST_F(BoxTest, FieldOfViewSpansTheSideTheOrientationNames) {
    struct Case {
        std::uint8_t orientation;
        const char* camera;
        int pixels;  // -1: untouched
    };
    const Case cases[] = {
        {1, "", kWidth},        {2, "", kHeight}, {0, "Other", kWidth}, {0, "nimbotra 9", kHeight},
        {0, "Nimbotr", kWidth}, {3, "", -1},
    };
    basic->GetCalibInfo()->lensHFoV = 24.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        CALIB_INFO_T* calib = basic->GetCalibInfo();
        calib->lensHFoVOrientation = c.orientation;
        std::strncpy(calib->cameraName, c.camera, sizeof calib->cameraName - 1);
        calib->cameraName[sizeof calib->cameraName - 1] = '\0';
        float fov = -1.0f;
        int pixels = -1;
        CMArea::GetFOVAndFOVPixels(basic, fov, pixels);
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_EQ(fov, c.pixels < 0 ? -1.0f : 24.5f);
    }
    float fov = -1.0f;
    int pixels = -1;
    CMArea::GetFOVAndFOVPixels(nullptr, fov, pixels);
    EXPECT_EQ(pixels, -1);
}
