#pragma once
// Integer point and inclusive rectangle: a rectangle covers columns left..right and rows top..bottom, so
// width = right - left + 1. A rectangle with right < left or bottom < top is empty; operations that can
// produce an empty result give the canonical empty rectangle (0, 0, -1, -1). Coordinates come from files too:
// shifts and growth saturate at the 32-bit limits instead of overflowing.

#include <cstdint>

namespace VEXO {

class CVexoRect;

class CVexoPoint {
public:
    CVexoPoint() = default;
    CVexoPoint(int px, int py) : x(px), y(py) {}

    bool operator==(const CVexoPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CVexoPoint& other) const { return !(*this == other); }

    // Moves the point into r; for an empty r the right and bottom limits win.
    void CageTo(const CVexoRect& r);

    std::int32_t x = 0;
    std::int32_t y = 0;
};

class CVexoRect {
public:
    // Reference points: corners, edge centres and the centre (centre = left + (right - left) / 2).
    enum ANCHOR {
        ANCHOR_TOP_LEFT = 0,
        ANCHOR_TOP_CENTER = 1,
        ANCHOR_TOP_RIGHT = 2,
        ANCHOR_CENTER_LEFT = 3,
        ANCHOR_CENTER = 4,
        ANCHOR_CENTER_RIGHT = 5,
        ANCHOR_BOTTOM_LEFT = 6,
        ANCHOR_BOTTOM_CENTER = 7,
        ANCHOR_BOTTOM_RIGHT = 8,
    };

    CVexoRect() = default;
    // (0, 0, width - 1, height - 1) when both are above 0, else empty.
    CVexoRect(int width, int height);

    void Set(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void Set(const CVexoPoint& topLeft, const CVexoPoint& bottomRight) {
        Set(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    // A width x height rectangle whose anchor lies on point.
    void Set(ANCHOR anchor, const CVexoPoint& point, int width, int height);
    void SetEmpty() { Set(0, 0, -1, -1); }

    bool IsEmpty() const { return right < left || bottom < top; }
    // 0 or negative for empty rectangles; computed in 64 bits, so extreme coordinates cannot overflow.
    int Width() const { return Extent(left, right); }
    int Height() const { return Extent(top, bottom); }

    void Shift(int dx, int dy);
    void Shift(const CVexoPoint& delta) { Shift(delta.x, delta.y); }
    // Shifts so that the anchor point lands on (x, y); the size is kept.
    void MoveTo(ANCHOR anchor, int x, int y);
    void MoveTo(ANCHOR anchor, const CVexoPoint& point) { MoveTo(anchor, point.x, point.y); }
    // An unknown anchor answers the top-left corner.
    void GetAnchorCoordinates(ANCHOR anchor, int* x, int* y) const;
    void GetAnchorPoint(ANCHOR anchor, CVexoPoint* point) const;

    // Grows (Expand) or shrinks (Shrink) every side by n.
    void Expand(int n);
    void Shrink(int n);
    // Intersection with r.
    void ClipTo(const CVexoRect& r);
    // Union hull with r; an empty r is not special, so it can enlarge the result.
    void Bound(const CVexoRect& r);
    // Moves without resizing into r; when wider (higher) than r, the left (top) side wins.
    void CageTo(const CVexoRect& r);

    bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    bool Contains(const CVexoPoint& p) const { return Contains(p.x, p.y); }
    bool Contains(const CVexoRect& r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    bool ContainedBy(const CVexoRect& r) const { return r.Contains(*this); }
    // Rectangles sharing a row or a column overlap.
    bool Overlaps(const CVexoRect& r) const {
        return right >= r.left && left <= r.right && bottom >= r.top && top <= r.bottom;
    }

    bool operator==(const CVexoRect& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const CVexoRect& other) const { return !(*this == other); }

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1;
    std::int32_t bottom = -1;

private:
    static int Extent(std::int32_t low, std::int32_t high);
    void CanonicalIfEmpty() {
        if (IsEmpty()) {
            SetEmpty();
        }
    }
};

static_assert(sizeof(CVexoRect) == 16, "a rectangle is four 32-bit coordinates");
static_assert(sizeof(CVexoPoint) == 8, "a point is two 32-bit coordinates");

}  // namespace VEXO
