#pragma once
// The geometry shared by the line and the polyline: the point record, the pixel count that follows from a
// point list, the integer walk from one pixel to another, and the sample step that puts each walked pixel
// into a profile and the thread's frequency table.
//
// Counts and coordinate differences are computed 32 or 64 bits wide, the same way in the count and in the
// walk, so a profile sized from the count always holds what the walk writes; the sample step moreover reads
// only pixels of the readable rectangle and writes only inside its profile.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

class CBasicImageData;
class CMeasureFunc;

// One point of a polyline, as the "points" node and the image file store it: 4 bytes, no padding.
struct MF_POLYPT_FUNC_DEF_DATA_T {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const MF_POLYPT_FUNC_DEF_DATA_T&) const = default;
};
static_assert(sizeof(MF_POLYPT_FUNC_DEF_DATA_T) == 4);

namespace VEXO {

// The most samples one polyline walk may produce; point lists beyond it are refused.
inline constexpr std::uint64_t kMaxPolylinePixels = std::uint64_t{1} << 22;
// The most points a polyline holds (the image file counts them in 16 bits).
inline constexpr std::size_t kMaxPolylinePoints = 0xFFFF;

// Pixels the walk from (x0, y0) to (x1, y1) visits, both ends included.
inline std::uint64_t SegmentPixels(int x0, int y0, int x1, int y1) {
    const std::int64_t ax = std::llabs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t ay = std::llabs(static_cast<std::int64_t>(y1) - y0);
    return static_cast<std::uint64_t>(ax > ay ? ax : ay) + 1;
}

// Sum over the segments; 0 for fewer than two points.
std::uint64_t PolylinePixelCount(std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points);

// ERR_BAD_DATA for fewer than two or too many points, a point outside frame, or more than
// kMaxPolylinePixels samples; else 0.
RESULT CheckPolylinePoints(std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points, const CVexoRect& frame);

// The rectangle bounding the points; empty (left 0x7fff, right -0x7fff) without points.
CVexoRect PolylineBounds(std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points);

// Visits the pixels from (x0, y0) to (x1, y1), both ends included, with the integer error term: the longer
// axis steps every pixel (x on a tie), the shorter one when the error is strictly above 0. visit(x, y)
// answers false to stop early.
template <class Visit>
void WalkSegment(int x0, int y0, int x1, int y1, Visit&& visit) {
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    const std::int64_t ax = dx < 0 ? -dx : dx;
    const std::int64_t ay = dy < 0 ? -dy : dy;
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    std::int64_t x = x0;
    std::int64_t y = y0;
    if (ax >= ay) {
        std::int64_t e = 2 * ay - ax;
        for (;;) {
            if (!visit(static_cast<int>(x), static_cast<int>(y))) {
                return;
            }
            if (e > 0) {
                y += sy;
                e += 2 * ay - 2 * ax;
            } else {
                e += 2 * ay;
            }
            if (x == x1) {
                return;
            }
            x += sx;
        }
    }
    std::int64_t e = 2 * ax - ay;
    for (;;) {
        if (!visit(static_cast<int>(x), static_cast<int>(y))) {
            return;
        }
        if (e > 0) {
            x += sx;
            e += 2 * ax - 2 * ay;
        } else {
            e += 2 * ax;
        }
        if (y == y1) {
            return;
        }
        y += sy;
    }
}

// The sample step of a line or polyline walk. Each visited pixel takes the next profile index; a pixel the
// grid mask leaves out takes none. A pixel outside the readable rectangle is not read: it clears inImage and
// is stored as the undefined value 0, which is not counted. Extremes keep the first index that reached them.
struct ProfileWalk {
    const unsigned short* pixels = nullptr;  // laid out frame.Width() wide
    CVexoRect frame;
    CVexoRect readable;
    const unsigned char* mask = nullptr;  // one byte per frame pixel, or none
    CAreaFreqTable* table = nullptr;
    std::span<std::uint16_t> profile;
    std::uint32_t index = 0;
    std::uint32_t maxIndex = 0;
    std::uint32_t minIndex = 0;
    bool inImage = true;

    void Visit(int x, int y);
};

// The length at the object of one pixel (the unit of the object distance): 0 when the image has no active
// scalar distance source, no positive distance or no field of view. confirmed: the distance used was set
// apart from the source's, or the source marks its own as valid (dimension flags 3 rather than 1).
struct LinePitch {
    double pitch = 0.0;
    bool confirmed = false;
};
LinePitch ComputeLinePitch(const CMeasureFunc& func, const CBasicImageData* image);

}  // namespace VEXO
