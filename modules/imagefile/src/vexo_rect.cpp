#include <imagefile/vexo_rect.h>

#include <algorithm>
#include <limits>

namespace VEXO {

namespace {

std::int32_t Saturate(std::int64_t value) {
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

std::int32_t Add(std::int32_t a, std::int64_t b) {
    return Saturate(static_cast<std::int64_t>(a) + b);
}

// Truncates toward zero like the centre rule asks; the result lies between low and high.
std::int32_t Middle(std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(low + (static_cast<std::int64_t>(high) - low) / 2);
}

}  // namespace

void CVexoPoint::CageTo(const CVexoRect& r) {
    x = std::min(std::max(x, r.left), r.right);
    y = std::min(std::max(y, r.top), r.bottom);
}

CVexoRect::CVexoRect(int width, int height) {
    if (width > 0 && height > 0) {
        Set(0, 0, width - 1, height - 1);
    }
}

int CVexoRect::Extent(std::int32_t low, std::int32_t high) {
    return Saturate(static_cast<std::int64_t>(high) - low + 1);
}

void CVexoRect::Set(ANCHOR anchor, const CVexoPoint& point, int width, int height) {
    Set(0, 0, Add(width, -1), Add(height, -1));
    MoveTo(anchor, point);
}

void CVexoRect::Shift(int dx, int dy) {
    left = Add(left, dx);
    right = Add(right, dx);
    top = Add(top, dy);
    bottom = Add(bottom, dy);
}

void CVexoRect::GetAnchorCoordinates(ANCHOR anchor, int* x, int* y) const {
    CVexoPoint point;
    GetAnchorPoint(anchor, &point);
    if (x != nullptr) {
        *x = point.x;
    }
    if (y != nullptr) {
        *y = point.y;
    }
}

void CVexoRect::GetAnchorPoint(ANCHOR anchor, CVexoPoint* point) const {
    if (point == nullptr) {
        return;
    }
    const int column = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    if (anchor < ANCHOR_TOP_LEFT || anchor > ANCHOR_BOTTOM_RIGHT) {
        *point = CVexoPoint(left, top);
        return;
    }
    point->x = column == 0 ? left : (column == 1 ? Middle(left, right) : right);
    point->y = row == 0 ? top : (row == 1 ? Middle(top, bottom) : bottom);
}

void CVexoRect::MoveTo(ANCHOR anchor, int x, int y) {
    CVexoPoint current;
    GetAnchorPoint(anchor, &current);
    const std::int64_t dx = static_cast<std::int64_t>(x) - current.x;
    const std::int64_t dy = static_cast<std::int64_t>(y) - current.y;
    left = Add(left, dx);
    right = Add(right, dx);
    top = Add(top, dy);
    bottom = Add(bottom, dy);
}

void CVexoRect::Expand(int n) {
    left = Add(left, -static_cast<std::int64_t>(n));
    top = Add(top, -static_cast<std::int64_t>(n));
    right = Add(right, n);
    bottom = Add(bottom, n);
    CanonicalIfEmpty();
}

void CVexoRect::Shrink(int n) {
    Expand(Saturate(-static_cast<std::int64_t>(n)));
}

void CVexoRect::ClipTo(const CVexoRect& r) {
    left = std::max(left, r.left);
    top = std::max(top, r.top);
    right = std::min(right, r.right);
    bottom = std::min(bottom, r.bottom);
    CanonicalIfEmpty();
}

void CVexoRect::Bound(const CVexoRect& r) {
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
}

void CVexoRect::CageTo(const CVexoRect& r) {
    if (right > r.right) {
        Shift(Saturate(static_cast<std::int64_t>(r.right) - right), 0);
    }
    if (left < r.left) {
        Shift(Saturate(static_cast<std::int64_t>(r.left) - left), 0);
    }
    if (bottom > r.bottom) {
        Shift(0, Saturate(static_cast<std::int64_t>(r.bottom) - bottom));
    }
    if (top < r.top) {
        Shift(0, Saturate(static_cast<std::int64_t>(r.top) - top));
    }
}

}  // namespace VEXO
