#include <imagefile/vexo_rect.h>

#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace {

using VEXO::CVexoPoint;
using VEXO::CVexoRect;

CVexoRect Rect(int l, int t, int r, int b) {
    CVexoRect rect;
    rect.Set(l, t, r, b);
    return rect;
}

void ExpectRect(const CVexoRect& rect, int l, int t, int r, int b) {
    EXPECT_EQ(rect, Rect(l, t, r, b))
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
}

TEST(VexoRect, ConstructionAndSize) {
    ExpectRect(CVexoRect(), 0, 0, -1, -1);
    EXPECT_TRUE(CVexoRect().IsEmpty());
    EXPECT_TRUE(CVexoRect(0, 5).IsEmpty());
    EXPECT_TRUE(CVexoRect(5, -1).IsEmpty());
    const CVexoRect r(3, 2);
    ExpectRect(r, 0, 0, 2, 1);
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(r.Height(), 2);
    EXPECT_EQ(CVexoRect().Width(), 0);
    EXPECT_EQ(Rect(5, 5, 2, 2).Height(), -2);
    // Extreme coordinates do not overflow.
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    EXPECT_EQ(Rect(lo, lo, hi, hi).Width(), hi);
}

struct AnchorCase {
    CVexoRect::ANCHOR anchor;
    int x;
    int y;
};

void PrintTo(const AnchorCase& c, std::ostream* out) {
    *out << static_cast<int>(c.anchor) << " at " << c.x << "," << c.y;
}

class VexoRectAnchor : public ::testing::TestWithParam<AnchorCase> {};

// Anchors of (-3, 10, 4, 15): centre column -3 + 7 / 2 = 0, centre row 10 + 5 / 2 = 12.
TEST_P(VexoRectAnchor, PointAndMoveTo) {
    const AnchorCase& c = GetParam();
    CVexoRect r = Rect(-3, 10, 4, 15);
    CVexoPoint p;
    r.GetAnchorPoint(c.anchor, &p);
    EXPECT_EQ(p, CVexoPoint(c.x, c.y));
    int x = 0;
    int y = 0;
    r.GetAnchorCoordinates(c.anchor, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // Moving the anchor to (100, 200) keeps the size.
    r.MoveTo(c.anchor, 100, 200);
    r.GetAnchorPoint(c.anchor, &p);
    EXPECT_EQ(p, CVexoPoint(100, 200));
    EXPECT_EQ(r.Width(), 8);
    EXPECT_EQ(r.Height(), 6);
}

INSTANTIATE_TEST_SUITE_P(All, VexoRectAnchor,
                         ::testing::Values(AnchorCase{CVexoRect::ANCHOR_TOP_LEFT, -3, 10},
                                           AnchorCase{CVexoRect::ANCHOR_TOP_CENTER, 0, 10},
                                           AnchorCase{CVexoRect::ANCHOR_TOP_RIGHT, 4, 10},
                                           AnchorCase{CVexoRect::ANCHOR_CENTER_LEFT, -3, 12},
                                           AnchorCase{CVexoRect::ANCHOR_CENTER, 0, 12},
                                           AnchorCase{CVexoRect::ANCHOR_CENTER_RIGHT, 4, 12},
                                           AnchorCase{CVexoRect::ANCHOR_BOTTOM_LEFT, -3, 15},
                                           AnchorCase{CVexoRect::ANCHOR_BOTTOM_CENTER, 0, 15},
                                           AnchorCase{CVexoRect::ANCHOR_BOTTOM_RIGHT, 4, 15},
                                           AnchorCase{static_cast<CVexoRect::ANCHOR>(9), -3, 10}));

TEST(VexoRect, CentreTruncatesTowardZero) {
    CVexoPoint p;
    Rect(0, 0, 3, 3).GetAnchorPoint(CVexoRect::ANCHOR_CENTER, &p);
    EXPECT_EQ(p, CVexoPoint(1, 1));
    Rect(-3, -3, 0, 0).GetAnchorPoint(CVexoRect::ANCHOR_CENTER, &p);
    EXPECT_EQ(p, CVexoPoint(-2, -2));
}

TEST(VexoRect, SetByAnchorPointAndSize) {
    CVexoRect r;
    r.Set(CVexoRect::ANCHOR_BOTTOM_RIGHT, CVexoPoint(9, 9), 4, 3);
    ExpectRect(r, 6, 7, 9, 9);
    r.Set(CVexoPoint(1, 2), CVexoPoint(3, 4));
    ExpectRect(r, 1, 2, 3, 4);
}

struct ResizeCase {
    CVexoRect start;
    int n;
    bool expand;
    CVexoRect expected;
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
    *out << (c.expand ? "expand " : "shrink ") << c.n;
}

class VexoRectResize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(VexoRectResize, ExpandAndShrink) {
    const ResizeCase& c = GetParam();
    CVexoRect r = c.start;
    if (c.expand) {
        r.Expand(c.n);
    } else {
        r.Shrink(c.n);
    }
    EXPECT_EQ(r, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, VexoRectResize,
                         ::testing::Values(ResizeCase{CVexoRect(5, 5), 2, true, Rect(-2, -2, 6, 6)},
                                           ResizeCase{CVexoRect(5, 5), -3, true, CVexoRect()},
                                           ResizeCase{CVexoRect(5, 5), 2, false, Rect(2, 2, 2, 2)},
                                           ResizeCase{CVexoRect(5, 5), 3, false, CVexoRect()},
                                           ResizeCase{CVexoRect(5, 5), -1, false, Rect(-1, -1, 5, 5)}));

TEST(VexoRect, ClipBoundAndCage) {
    CVexoRect r = CVexoRect(10, 10);
    r.ClipTo(Rect(20, 20, 30, 30));
    ExpectRect(r, 0, 0, -1, -1);

    r = CVexoRect(10, 10);
    r.ClipTo(Rect(5, -5, 20, 3));
    ExpectRect(r, 5, 0, 9, 3);

    // Bounding with the empty rectangle takes in its (0, 0, -1, -1) corners.
    r = Rect(2, 2, 4, 4);
    r.Bound(CVexoRect());
    ExpectRect(r, 0, 0, 4, 4);

    r = Rect(5, 5, 14, 14);
    r.CageTo(CVexoRect(10, 10));
    ExpectRect(r, 0, 0, 9, 9);
    r = Rect(-2, 0, 3, 3);
    r.CageTo(CVexoRect(10, 10));
    ExpectRect(r, 0, 0, 5, 3);
    // Wider and higher than the cage: the left and top sides win.
    r = Rect(0, 0, 14, 14);
    r.CageTo(Rect(2, 2, 9, 9));
    ExpectRect(r, 2, 2, 16, 16);
}

TEST(VexoRect, ContainsAndOverlaps) {
    const CVexoRect r = Rect(0, 0, 4, 4);
    EXPECT_TRUE(r.Contains(4, 4));
    EXPECT_FALSE(r.Contains(CVexoPoint(5, 0)));
    EXPECT_TRUE(r.Contains(Rect(1, 1, 4, 4)));
    EXPECT_FALSE(r.Contains(Rect(1, 1, 5, 4)));
    EXPECT_TRUE(Rect(1, 1, 2, 2).ContainedBy(r));
    EXPECT_TRUE(r.Overlaps(Rect(4, 4, 8, 8)));
    EXPECT_FALSE(r.Overlaps(Rect(5, 0, 8, 4)));
    EXPECT_NE(r, Rect(0, 0, 4, 5));
}

TEST(VexoRect, ShiftSaturatesInsteadOfOverflowing) {
    CVexoRect r = Rect(0, 0, 9, 9);
    r.Shift(CVexoPoint(-3, 7));
    ExpectRect(r, -3, 7, 6, 16);
    r.Shift(std::numeric_limits<int>::max(), 0);
    EXPECT_EQ(r.right, std::numeric_limits<int>::max());
    EXPECT_EQ(r.left, std::numeric_limits<int>::max() - 3);
}

TEST(VexoPoint, CageTo) {
    CVexoPoint p(-5, 20);
    p.CageTo(CVexoRect(10, 10));
    EXPECT_EQ(p, CVexoPoint(0, 9));
    // An empty cage: the right and bottom limits win.
    p = CVexoPoint(3, 3);
    p.CageTo(CVexoRect());
    EXPECT_EQ(p, CVexoPoint(-1, -1));
}

}  // namespace
