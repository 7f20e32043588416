// The circle: its pixel set against the nearest-pixel rule, its statistics against a plain loop in visiting
// order on an image read from a container, the clipping to the valid area, the checks of its geometry and
// its nodes.

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <imagefile/measurement/m_circle.h>

#include "round_test_fixture.h"

namespace {

using round_test::kFirstX;
using round_test::kFirstY;
using round_test::kHeight;
using round_test::kLastX;
using round_test::kLastY;
using round_test::kWidth;
using VEXO::CResourceValue;

// The half-widths of rows 0..r of a circle from its inside rule: the column nearest to the circle on the
// row (ties inward, never inside the disc), or further out the outermost column whose nearest row it is
// (ties to the inner row).
std::vector<int> RuleHalfWidths(std::int64_t r) {
    const auto off = [r](std::int64_t x, std::int64_t y) { return std::llabs(x * x + y * y - r * r); };
    std::vector<int> half(static_cast<std::size_t>(r) + 1);
    for (std::int64_t dy = 0; dy <= r; ++dy) {
        std::int64_t h = 0;
        while ((h + 1) * (h + 1) + dy * dy <= r * r || off(h + 1, dy) < off(h, dy)) {
            ++h;
        }
        half[dy] = static_cast<int>(h);
    }
    for (std::int64_t x = 0; x <= r; ++x) {
        std::int64_t nearest = 0;
        for (std::int64_t y = 1; y <= r; ++y) {
            if (off(x, y) < off(x, nearest)) {
                nearest = y;
            }
        }
        half[nearest] = std::max(half[nearest], static_cast<int>(x));
    }
    return half;
}

std::vector<std::pair<int, int>> Walked(int r) {
    std::vector<std::pair<int, int>> rows;
    CMCircle::WalkRows(r, [&](int dy, int h) { rows.emplace_back(dy, h); });
    return rows;
}

TEST(CircleRows, FollowTheNearestPixelRuleOutermostFirst) {
    for (int r = 0; r <= 300; ++r) {
        const std::vector<int> rule = RuleHalfWidths(r);
        const auto rows = Walked(r);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(r) + 1) << r;
        for (int i = 0; i <= r; ++i) {
            ASSERT_EQ(rows[i].first, r - i) << r;
            ASSERT_EQ(rows[i].second, rule[r - i]) << "radius " << r << " row " << r - i;
        }
    }
    // Half-widths from the top row to the centre row, and pixel counts.
    struct Case {
        int r;
        std::vector<int> half;
        int pixels;
    };
    const Case cases[] = {
        {1, {0, 1}, 5},
        {4, {1, 3, 3, 4, 4}, 61},
        {6, {2, 3, 4, 5, 6, 6, 6}, 129},  // (4, 5) lies in r^2 + r but is left out
        {8, {2, 4, 5, 6, 7, 7, 8, 8, 8}, 221},
    };
    for (const Case& c : cases) {
        const auto rows = Walked(c.r);
        int pixels = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].second, c.half[i]) << c.r;
            pixels += (rows[i].first == 0 ? 1 : 2) * (2 * rows[i].second + 1);
        }
        EXPECT_EQ(pixels, c.pixels) << c.r;
    }
}

TEST(CircleRows, LargeRadiiStayBetweenTheDiscAndItsRim) {
    // Residuals beyond 16 bits from radius 182 on; the largest radius a 16-bit frame holds.
    for (const std::int64_t r : {181, 182, 1000, 32767}) {
        for (const auto& [dy, h] : Walked(static_cast<int>(r))) {
            const std::int64_t y = dy;
            const std::int64_t x = h;
            ASSERT_LT(x * x + y * y, r * r + r) << r << " row " << dy;
            ASSERT_GT((x + 1) * (x + 1) + y * y, r * r) << r << " row " << dy;
        }
    }
}

class CircleTest : public round_test::RoundTest {
protected:
    // The rows of the circle in visiting order, clipped as the circle clips them: columns to the valid
    // area, the rows of a pair strictly inside the valid rows, the centre row on them too.
    round_test::Expected Loop(int cx, int cy, int r) {
        const std::vector<int> half = RuleHalfWidths(r);
        std::vector<std::pair<int, std::pair<int, int>>> rows;
        const auto add = [&](int row, int dy) {
            const int left = std::max(cx - half[dy], kFirstX);
            const int right = std::min(cx + half[dy], kLastX);
            if (left <= right) {
                rows.push_back({row, {left, right}});
            }
        };
        for (int dy = r; dy >= 1; --dy) {
            for (const int row : {cy + dy, cy - dy}) {
                if (kFirstY < row && row < kLastY) {
                    add(row, dy);
                }
            }
        }
        if (kFirstY <= cy && cy <= kLastY) {
            add(cy, 0);
        }
        return RoundTest::Loop(rows);
    }
};

TEST_F(CircleTest, StatisticsMatchAPlainLoopInVisitingOrder) {
    struct Case {
        int x, y, r;
    };
    const Case cases[] = {
        {20, 15, 5},   // repeated extremes: the row below the centre comes first
        {20, 15, 14},  // top row on the first valid row: left out
        {6, 10, 6},    // reaches column 0, outside the valid area: cut there
        {20, 15, 15},  // top row outside, bottom row on the last valid row: both left out
        {30, 23, 8},   // bottom row on the frame's last row, outside the valid area
        {1, 1, 1},     // centre on the first valid row and column
    };
    unsigned id = 1;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.r);
        CMCircle circle(folder, &images, SYSIMG_TYPE_FIRST, nullptr, id++, c.x, c.y, c.r, basic);
        int x = 0, y = 0, r = 0;
        circle.GetPos(x, y, r);
        ASSERT_EQ(r, c.r) << where;
        Evaluate(circle);
        ExpectStatistics(circle, Loop(c.x, c.y, c.r), where);
    }
}

TEST_F(CircleTest, RadiusZeroEvaluatesNothing) {
    CMCircle circle(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 10, 10, 0, basic);
    Evaluate(circle);
    EXPECT_FALSE(circle.Stats().Present());
    EXPECT_TRUE(circle.IsInImage());
    VEXO::CTemperature t(1.0);
    EXPECT_EQ(circle.GetResult(MFR_MAX, t), MFR_STATE_UNDEF);
    // A valid area wider than the frame never lets the walk read past the pixels.
    basic->GetGeometricInfo()->lastValidX = 4000;
    basic->GetGeometricInfo()->lastValidY = 4000;
    ASSERT_EQ(circle.SetPos(kWidth - 4, kHeight - 4, 3), VEXO::RES_OK);
    Evaluate(circle);
    EXPECT_EQ(circle.Stats().Sums().n, 37 - 3);  // the bottom row lies on the last readable row
}

TEST_F(CircleTest, SetPosChecksTheFrame) {
    CMCircle circle(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 20, 15, 5, basic);
    constexpr int K = CMCircle::kKeep;
    struct Case {
        int x, y, r;
        VEXO::RESULT result;
        int atX, atY, atR;
    };
    const Case cases[] = {
        {K, K, K, VEXO::ERR_NO_CHANGE, 20, 15, 5},
        {20, 15, 5, VEXO::ERR_NO_CHANGE, 20, 15, 5},
        {4, K, K, VEXO::ERR_OUT_OF_RANGE, 20, 15, 5},  // one column left of the frame
        {K, K, -1, VEXO::ERR_OUT_OF_RANGE, 20, 15, 5},
        {K, K, INT_MAX, VEXO::ERR_OUT_OF_RANGE, 20, 15, 5},
        {INT_MAX, K, K, VEXO::ERR_OUT_OF_RANGE, 20, 15, 5},
        {INT_MIN, INT_MIN, INT_MAX, VEXO::ERR_OUT_OF_RANGE, 20, 15, 5},
        {K, 10, 11, VEXO::ERR_OUT_OF_RANGE, 20, 15, 5},
        {kWidth - 6, K, K, VEXO::RES_OK, kWidth - 6, 15, 5},  // right on the frame's last column
        {kWidth - 5, K, K, VEXO::ERR_OUT_OF_RANGE, kWidth - 6, 15, 5},
        {K, kHeight - 6, K, VEXO::RES_OK, kWidth - 6, kHeight - 6, 5},
        {K, K, 0, VEXO::RES_OK, kWidth - 6, kHeight - 6, 0},  // a radius of 0 fits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(circle.SetPos(c.x, c.y, c.r), c.result) << c.x << "," << c.y << "," << c.r;
        int x = 0, y = 0, r = 0;
        circle.GetPos(x, y, r);
        EXPECT_EQ(x, c.atX);
        EXPECT_EQ(y, c.atY);
        EXPECT_EQ(r, c.atR);
    }
    // A default outside the frame is refused as SetPos refuses it.
    CMCircle outside(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 2, 2, 2, 3, basic);
    int x = -1, y = -1, r = -1;
    outside.GetPos(x, y, r);
    EXPECT_EQ(r, 0);
}

TEST_F(CircleTest, TransformsGoThroughTheFrameChecks) {
    CMCircle circle(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 5, 7, 3, basic);
    const auto pos = [&circle] {
        int x = 0, y = 0, r = 0;
        circle.GetPos(x, y, r);
        return std::vector<int>{x, y, r};
    };
    ASSERT_EQ(circle.SetRescaleFactor(0.5, 1, 2), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{3, 5, 1}));
    // Refused rescalings leave the circle alone: it would leave the non-negative pixel addresses.
    for (const double factor : {-1.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(circle.SetRescaleFactor(factor, 0, 0), VEXO::ERR_OUT_OF_RANGE) << factor;
    }
    EXPECT_EQ(circle.SetRescaleFactor(1.0, -3, 0), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(pos(), (std::vector<int>{3, 5, 1}));

    ASSERT_EQ(circle.SetPos(10, 8, 3), VEXO::RES_OK);
    EXPECT_EQ(circle.SetRotate(180), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(circle.SetFlip(0), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(circle.SetFlip(4), VEXO::ERR_UNSUPPORTED);
    ASSERT_EQ(circle.SetRotate(90), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{kHeight - 1 - 8, 10, 3}));
    // Against the same (unturned) frame -90 does not undo 90 on a frame that is not square.
    ASSERT_EQ(circle.SetRotate(-90), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{10, kWidth - 1 - (kHeight - 1 - 8), 3}));
    ASSERT_EQ(circle.SetPos(10, 8, 3), VEXO::RES_OK);
    ASSERT_EQ(circle.SetFlip(3), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{kWidth - 1 - 10, kHeight - 1 - 8, 3}));
    ASSERT_EQ(circle.SetFlip(3), VEXO::RES_OK);

    VEXO::CVexoRect crop;
    crop.Set(8, 5, 30, 25);
    EXPECT_EQ(circle.SetCrop(crop), VEXO::ERR_BAD_OFFSET);  // the left edge at 7 is cut off
    EXPECT_EQ(pos(), (std::vector<int>{10, 8, 3}));
    crop.left = 7;
    ASSERT_EQ(circle.SetCrop(crop), VEXO::RES_OK);
    EXPECT_EQ(pos(), (std::vector<int>{3, 3, 3}));
    VEXO::CVexoRect rect;
    ASSERT_EQ(circle.GetMinCalcRect(rect), VEXO::RES_OK);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 6);
}

TEST_F(CircleTest, DimensionsAtTheObjectDistance) {
    CMCircle circle(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 20, 15, 5, basic);
    const auto dimension = [&circle](int id, double& value) {
        return circle.GetResult(static_cast<MFRidEnum>(id), value, false);
    };
    double value = 0.0;
    // No active distance source: not computed, both values -1.
    Evaluate(circle);
    EXPECT_EQ(dimension(MFR_DIM, value), MFR_STATE_UNDEF);
    ASSERT_EQ(dimension(VEXO::AREA_RES_DIM_RADIUS, value), MFR_STATE_UNDEF);
    EXPECT_EQ(value, -1.0);
    // The source repeating the object distance: approximate.
    DistanceSource(2.0f, 0);
    Evaluate(circle);
    EXPECT_EQ(dimension(MFR_DIM, value), MFR_STATE_APPROX);
    dimension(VEXO::AREA_RES_DIM_RADIUS, value);
    EXPECT_NEAR(value, 5 * PixelSize(), 1e-12);
    dimension(VEXO::AREA_RES_DIM_AREA, value);
    EXPECT_NEAR(value, std::pow(5 * PixelSize(), 2) * 3.141592653589793, 1e-12);
    DistanceSource(3.0f, 0);
    Evaluate(circle);
    EXPECT_EQ(dimension(MFR_DIM, value), MFR_STATE_VALID);
    // The local distance replaces the image's when the mask says so; 0 stops the step.
    ASSERT_TRUE(circle.SetLocalDistance(0.0f));
    ASSERT_TRUE(circle.SetLocalParamMask(MFLOP_DISTANCE));
    Evaluate(circle);
    EXPECT_EQ(dimension(MFR_DIM, value), MFR_STATE_UNDEF);
}

TEST_F(CircleTest, NodesFindTheCircleAndCheckWrites) {
    {
        CMCircle published(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 20, 15, 5, basic);
        VEXO::CServerResource* node = published.GetNode();
        for (const char* name :
             {"x", "y", "radius", "active", "prioRes", "usesGrid", "preCalc", "maxValid", "isoCoverage",
              "dimArea", "dimRadius", "dimValid", "referenceTempDelta", "minRect"}) {
            EXPECT_NE(Child(node, name), nullptr) << name;
        }
        for (const char* name : {"dimRadiusX", "dimWidth", "powerValid", "width", "valueT"}) {
            EXPECT_EQ(Child(node, name), nullptr) << name;
        }
        EXPECT_NE(published.AreaNodeHandle(CMArea::kDimRadius), nullptr);
        // A circle built over the existing node holds its result nodes.
        CMCircle again(folder, &images, SYSIMG_TYPE_FIRST, nullptr, 1, 20, 15, 5, basic);
        EXPECT_EQ(again.AreaNodeHandle(CMArea::kMaxT), published.AreaNodeHandle(CMArea::kMaxT));
    }
    struct Record : CMeasureRecordState {
        CMeasureFunc* GetMFunc(MFUNC_TYPE_T type, unsigned id) const override {
            return func != nullptr && func->GetFuncType() == type && func->Id() == id ? func : nullptr;
        }
        void MarkUpdated() override { ++updates; }
        CMeasureFunc* func = nullptr;
        int updates = 0;
    } record;
    auto circle =
        std::make_unique<CMCircle>(folder, &images, SYSIMG_TYPE_FIRST, &record, 2, 20, 15, 5, basic);
    record.func = circle.get();
    VEXO::CServerResource* node = circle->GetNode();
    EXPECT_EQ(Child(node, "maxValid"), nullptr);  // embedded: no result nodes
    VEXO::OpenedNode opened;
    ASSERT_EQ(node->OpenChild(VEXO::CResourcePath("radius"), opened.out()), VEXO::RES_OK);
    auto* radius = static_cast<VEXO::CServerResource*>(opened.get());
    CResourceValue value;
    ASSERT_EQ(radius->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 5);
    ASSERT_EQ(radius->Set(CResourceValue(7)), VEXO::RES_OK);
    ASSERT_EQ(radius->Set(CResourceValue(7)), VEXO::RES_OK);   // no change is no failure
    EXPECT_NE(radius->Set(CResourceValue(16)), VEXO::RES_OK);  // beyond the frame's top
    VEXO::OpenedNode x;
    ASSERT_EQ(node->OpenChild(VEXO::CResourcePath("x"), x.out()), VEXO::RES_OK);
    ASSERT_EQ(static_cast<VEXO::CServerResource*>(x.get())->Set(CResourceValue(25)), VEXO::RES_OK);
    int cx = 0, cy = 0, r = 0;
    circle->GetPos(cx, cy, r);
    EXPECT_EQ(cx, 25);
    EXPECT_EQ(cy, 15);
    EXPECT_EQ(r, 7);
    EXPECT_GE(record.updates, 2);
    record.func = nullptr;
    EXPECT_EQ(radius->Get(value), VEXO::ERR_NOT_FOUND);
}

TEST_F(CircleTest, CopiesKeepTheirOwnDefaults) {
    CMCircle circle(nullptr, &images, SYSIMG_TYPE_FIRST, nullptr, 3, 20, 15, 5, basic);
    ASSERT_EQ(circle.SetPos(10, 10, 2), VEXO::RES_OK);
    ASSERT_TRUE(circle.SetPrioFunc(MFR_AVG));
    Evaluate(circle);
    const std::unique_ptr<CMarkerBase> copy = circle.AllocCopy();
    auto& same = dynamic_cast<CMCircle&>(*copy);
    int x = 0, y = 0, r = 0;
    same.GetPos(x, y, r);
    EXPECT_EQ(std::vector<int>({x, y, r}), std::vector<int>({10, 10, 2}));
    EXPECT_EQ(same.Id(), 3u);
    EXPECT_EQ(same.GetPrioFunc(), MFR_AVG);
    EXPECT_EQ(same.Stats().Sums().n, circle.Stats().Sums().n);
    same.SetDefault(basic);
    same.GetPos(x, y, r);
    EXPECT_EQ(std::vector<int>({x, y, r}), std::vector<int>({20, 15, 5}));
    EXPECT_EQ(same.GetPrioFunc(), MFR_MAX);
    EXPECT_EQ(same.GetCalcMask() & (1u << MFR_RAW), 0u);
}

}  // namespace

TEST_F(CircleTest, TheGridLeavesOutItsZeroPixelsOnlyWhenUsedAndWhole) {
    CMeasureRecordState record;
    CMCircle circle(folder, &images, SYSIMG_TYPE_FIRST, &record, 1, 20, 15, 5, basic);
    Evaluate(circle);
    const auto all = circle.Stats().Sums().n;
    int maxX = -1, maxY = -1;
    ASSERT_TRUE(circle.GetMxMnPos(MFR_MAXPOS, maxX, maxY));
    std::vector<std::uint8_t> grid(static_cast<std::size_t>(kWidth) * kHeight, 1);
    grid[static_cast<std::size_t>(maxY) * kWidth + maxX] = 0;
    record.SetGridMap(grid);

    struct Case {
        bool uses;
        std::size_t gridBytes;
        bool leftOut;
    };
    const Case cases[] = {
        {false, grid.size(), false}, {true, grid.size(), true}, {true, grid.size() - 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.uses) + " " + std::to_string(c.gridBytes));
        record.SetGridMap({grid.data(), c.gridBytes});
        circle.SetUsesGrid(c.uses);
        Evaluate(circle);
        EXPECT_EQ(circle.Stats().Sums().n, c.leftOut ? all - 1 : all);
        int x = -1, y = -1;
        ASSERT_TRUE(circle.GetMxMnPos(MFR_MAXPOS, x, y));
        EXPECT_EQ(x == maxX && y == maxY, !c.leftOut);
    }
}
