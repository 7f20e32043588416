// The ellipse: its pixel set against an exact inside test, its statistics against a plain loop in visiting
// order on an image read from a container, the clipping to the valid area and the checks of its geometry.

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <imagefile/measurement/m_ellipse.h>

#include "round_test_fixture.h"

namespace {

using round_test::kFirstX;
using round_test::kFirstY;
using round_test::kHeight;
using round_test::kLastX;
using round_test::kLastY;
using round_test::kWidth;

// Whether the centre of pixel (dx, dy) lies in the ellipse with half-axes rx + 0.5 and ry + 0.5, in integers:
// (2dx)^2 (2ry+1)^2 + (2dy)^2 (2rx+1)^2 <= (2rx+1)^2 (2ry+1)^2.
bool Inside(std::int64_t dx, std::int64_t dy, std::int64_t rx, std::int64_t ry) {
    const std::int64_t a = (2 * rx + 1) * (2 * rx + 1);
    const std::int64_t b = (2 * ry + 1) * (2 * ry + 1);
    return 4 * dx * dx * b + 4 * dy * dy * a <= a * b;
}

int RuleHalfWidth(int dy, int rx, int ry) {
    int h = 0;
    while (Inside(h + 1, dy, rx, ry)) {
        ++h;
    }
    return h;
}

std::vector<std::pair<int, int>> Walked(int rx, int ry) {
    std::vector<std::pair<int, int>> rows;
    CMEllipse::WalkRows(rx, ry, [&](int i, int h) { rows.emplace_back(i, h); });
    return rows;
}

TEST(EllipseRows, CoverThePixelCentresInsideCentreRowFirst) {
    for (int rx = 0; rx <= 60; ++rx) {
        for (int ry = 0; ry <= 60; ++ry) {
            const auto rows = Walked(rx, ry);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(ry) + 1);
            for (int i = 0; i <= ry; ++i) {
                ASSERT_EQ(rows[i].first, i);
                ASSERT_EQ(rows[i].second, RuleHalfWidth(i, rx, ry)) << rx << "," << ry << " row " << i;
                ASSERT_TRUE(Inside(0, i, rx, ry));
            }
            ASSERT_FALSE(Inside(0, ry + 1, rx, ry));
        }
    }
    // Pixel counts; a circle of radius 6 covers 129 of the 137.
    struct Case {
        int rx, ry, pixels;
    };
    const Case cases[] = {{1, 1, 9}, {6, 6, 137}, {7, 7, 177}, {4, 2, 37}, {0, 2, 5}, {2, 0, 5}, {0, 0, 1}};
    for (const Case& c : cases) {
        int pixels = 0;
        for (const auto& [i, h] : Walked(c.rx, c.ry)) {
            pixels += (i == 0 ? 1 : 2) * (2 * h + 1);
        }
        EXPECT_EQ(pixels, c.pixels) << c.rx << "," << c.ry;
    }
    EXPECT_TRUE(Walked(-1, 3).empty());
    EXPECT_TRUE(Walked(3, -1).empty());
}

TEST(EllipseRows, LargeRadiiStayOnTheRim) {
    for (const auto& [rx, ry] : {std::pair{32767, 32767}, std::pair{32767, 3}, std::pair{5, 32767}}) {
        const auto rows = Walked(rx, ry);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(ry) + 1);
        const long double a = rx + 0.5L;
        const long double b = ry + 0.5L;
        for (const auto& row : rows) {
            const int i = row.first;
            const int h = row.second;
            const auto in = [&](long double dx) {
                return dx * dx / (a * a) + static_cast<long double>(i) * i / (b * b);
            };
            ASSERT_LE(in(h), 1.0L + 1e-12L) << rx << "," << ry << " row " << i;
            ASSERT_GT(in(h + 1), 1.0L - 1e-12L) << rx << "," << ry << " row " << i;
        }
    }
}

class EllipseTest : public round_test::RoundTest {
protected:
    // The rows in visiting order, clipped to the valid area with its edge rows and columns.
    round_test::Expected Loop(int cx, int cy, int rx, int ry) {
        std::vector<std::pair<int, std::pair<int, int>>> rows;
        for (int i = 0; i <= ry; ++i) {
            const int h = RuleHalfWidth(i, rx, ry);
            const int left = std::max(cx - h, kFirstX);
            const int right = std::min(cx + h, kLastX);
            // The centre row once, then the row above before the row below.
            const int pair[] = {cy - i, cy + i};
            for (int j = i == 0 ? 1 : 0; j < 2; ++j) {
                if (left <= right && kFirstY <= pair[j] && pair[j] <= kLastY) {
                    rows.push_back({pair[j], {left, right}});
                }
            }
        }
        return RoundTest::Loop(rows);
    }
};

TEST_F(EllipseTest, StatisticsMatchAPlainLoopInVisitingOrder) {
    struct Case {
        int x, y, rx, ry;
    };
    const Case cases[] = {
        {20, 15, 4, 3},    // repeated extremes: the centre row first, then the row above
        {20, 15, 2, 14},   // top row on the first valid row, read
        {6, 10, 6, 2},     // reaches column 0, outside the valid area: cut there
        {20, 15, 19, 15},  // the whole frame: its top row lies outside the valid area
        {30, 22, 8, 8},    // bottom row on the last valid row, read
        {20, 15, 0, 3},    // one column
    };
    unsigned id = 1;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + "," +
                                  std::to_string(c.rx) + "," + std::to_string(c.ry);
        CMEllipse ellipse(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id++, c.x, c.y, c.rx, c.ry, basic);
        int x = 0, y = 0, rx = 0, ry = 0;
        ellipse.GetPos(x, y, rx, ry);
        ASSERT_EQ(rx, c.rx) << where;
        ASSERT_EQ(ry, c.ry) << where;
        Evaluate(ellipse);
        ExpectStatistics(ellipse, Loop(c.x, c.y, c.rx, c.ry), where);
    }
}

TEST_F(EllipseTest, SetPosAndTransformsCheckTheFrame) {
    CMEllipse ellipse(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 10, 8, 4, 2, basic);
    const auto pos = [&ellipse] {
        int x = 0, y = 0, rx = 0, ry = 0;
        ellipse.GetPos(x, y, rx, ry);
        return std::vector<int>{x, y, rx, ry};
    };
    constexpr int K = CMEllipse::kKeep;
    struct Case {
        int x, y, rx, ry;
        VEXO::RESULT result;
        std::vector<int> at;
    };
    const Case cases[] = {
        {K, K, K, K, VEXO::ERR_NO_CHANGE, {10, 8, 4, 2}},
        {K, K, K, -1, VEXO::ERR_OUT_OF_RANGE, {10, 8, 4, 2}},
        {K, K, 11, K, VEXO::ERR_OUT_OF_RANGE, {10, 8, 4, 2}},
        {INT_MAX, K, INT_MAX, K, VEXO::ERR_OUT_OF_RANGE, {10, 8, 4, 2}},
        {INT_MIN, INT_MIN, K, K, VEXO::ERR_OUT_OF_RANGE, {10, 8, 4, 2}},
        {kWidth - 5, K, K, K, VEXO::RES_OK, {kWidth - 5, 8, 4, 2}},
        {K, K, K, 0, VEXO::RES_OK, {kWidth - 5, 8, 4, 0}},
        {10, 8, 4, 2, VEXO::RES_OK, {10, 8, 4, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ellipse.SetPos(c.x, c.y, c.rx, c.ry), c.result)
            << c.x << "," << c.y << "," << c.rx << "," << c.ry;
        EXPECT_EQ(pos(), c.at);
    }
    ASSERT_EQ(ellipse.SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{kHeight - 1 - 8, 10, 2, 4}));
    ASSERT_EQ(ellipse.SetFlip(1), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{kWidth - 1 - (kHeight - 1 - 8), 10, 2, 4}));
    EXPECT_EQ(ellipse.SetRotate(-180), VEXO::ERR_UNSUPPORTED);
    ASSERT_EQ(ellipse.SetPos(10, 8, 4, 2), VEXO::RES_OK);
    ASSERT_EQ(ellipse.SetRescaleFactor(2.0, 1, -1), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{21, 15, 8, 4}));
    EXPECT_EQ(ellipse.SetRescaleFactor(-1.0, 0, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(pos(), (std::vector<int>{21, 15, 8, 4}));
    VEXO::CVexoRect crop;
    crop.Set(13, 11, 29, 19);
    ASSERT_EQ(ellipse.SetCrop(crop), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{8, 4, 8, 4}));
    crop.Set(1, 0, 16, 8);
    EXPECT_EQ(ellipse.SetCrop(crop), VEXO::ERR_BAD_OFFSET);
}

TEST_F(EllipseTest, DimensionsIncludeTheHalfPixel) {
    CMEllipse ellipse(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 20, 15, 4, 2, basic);
    DistanceSource(3.0f, 0);
    Evaluate(ellipse);
    double value = 0.0;
    EXPECT_EQ(ellipse.GetResult(MFR_DIM, value, false), MFR_STATE_VALID);
    const double p = PixelSize();
    ellipse.GetResult(static_cast<MFRidEnum>(VEXO::AREA_RES_DIM_RADIUS_X), value, false);
    EXPECT_NEAR(value, 4.5 * p, 1e-12);
    ellipse.GetResult(static_cast<MFRidEnum>(VEXO::AREA_RES_DIM_RADIUS), value, false);
    EXPECT_NEAR(value, 4.5 * p, 1e-12);
    ellipse.GetResult(static_cast<MFRidEnum>(VEXO::AREA_RES_DIM_RADIUS_Y), value, false);
    EXPECT_NEAR(value, 2.5 * p, 1e-12);
    ellipse.GetResult(static_cast<MFRidEnum>(VEXO::AREA_RES_DIM_AREA), value, false);
    EXPECT_NEAR(value, 3.141592653589793 * 4.5 * p * 2.5 * p, 1e-12);
    // Its own node carries the two half-axes.
    VEXO::CServerResource* node = ellipse.GetNode();
    for (const char* name : {"radiusX", "radiusY", "dimRadiusX", "dimRadiusY", "dimArea", "dimValid"}) {
        EXPECT_NE(Child(node, name), nullptr) << name;
    }
    EXPECT_EQ(Child(node, "radius"), nullptr);
    EXPECT_EQ(Child(node, "dimRadius"), nullptr);
}

TEST_F(EllipseTest, CopiesKeepTheirOwnDefaults) {
    CMEllipse ellipse(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 3, 20, 15, 4, 2, basic);
    ASSERT_EQ(ellipse.SetPos(10, 10, 1, 3), VEXO::RES_OK);
    Evaluate(ellipse);
    const std::unique_ptr<CMarkerBase> copy = ellipse.AllocCopy();
    auto& same = dynamic_cast<CMEllipse&>(*copy);
    int x = 0, y = 0, rx = 0, ry = 0;
    same.GetPos(x, y, rx, ry);
    EXPECT_EQ(std::vector<int>({x, y, rx, ry}), std::vector<int>({10, 10, 1, 3}));
    EXPECT_EQ(same.Stats().Sums().n, ellipse.Stats().Sums().n);
    same.SetDefault(basic);
    same.GetPos(x, y, rx, ry);
    EXPECT_EQ(std::vector<int>({x, y, rx, ry}), std::vector<int>({20, 15, 4, 2}));
}

}  // namespace
