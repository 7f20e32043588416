#pragma once
// What the circle and the ellipse share: a centre with two half-axes (equal for the circle), checked against
// the frame the raw pixels are laid out in whenever it changes, the image transforms, the reload from a
// mirror subtree and the pixel size at the object distance for the dimension results.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/measurement/m_area_stats.h>
#include <imagefile/measurement/m_circle.h>
#include <imagefile/measurement/measure_func.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

class CBasicImageData;

namespace round_shape {

// Keeps a value in SetPos.
inline constexpr int kKeep = 100000;

using Geometry = CMRoundGeometry;

// The bounding rectangle (x - rx, y - ry, x + rx, y + ry).
VEXO::CVexoRect Bounds(const Geometry& g);

// Whether g lies in a frame of width x height pixels from (0, 0): non-negative radii and the whole bounding
// rectangle inside. Computed in 64 bits, so no value can wrap.
bool Fits(std::int64_t x, std::int64_t y, std::int64_t rx, std::int64_t ry, int width, int height);

// Stores g into current when it fits the frame: 0, ERR_NO_CHANGE or ERR_OUT_OF_RANGE (nothing stored).
VEXO::RESULT Place(Geometry& current, const Geometry& g, const VEXO::CVexoRect& frame);

// The transforms; current changes only when the answer is 0.
// The rescaled frame is not known yet: the result must keep its rectangle at non-negative coordinates that a
// 16-bit pixel address reaches.
VEXO::RESULT Rescale(Geometry& current, double factor, int dx, int dy);
// Turns against frame (the record's, before it turns its own): 90 or -90; swapRadii for the ellipse.
VEXO::RESULT Rotate(Geometry& current, int angle, const VEXO::CVexoRect& frame, bool swapRadii);
VEXO::RESULT Flip(Geometry& current, int flip, const VEXO::CVexoRect& frame);
// ERR_BAD_OFFSET when crop does not hold the bounding rectangle.
VEXO::RESULT Crop(Geometry& current, const VEXO::CVexoRect& crop);

// Reads the children named (in order) of prefix + the function's node into values (a missing child keeps
// its value) and applies "prioRes" when it names a result; false when that node cannot be opened.
bool ReadMirror(CMeasureFunc& func, const VEXO::CResourcePath& prefix, const char* const* names,
                unsigned count, int* values);

// The size of one pixel at the object distance (the local one when the mask says so), from the lens's field
// of view; false when the image has no active scalar distance source 1, or distance, field of view or pixel
// count is not positive. confirmed: the scalar source did not merely repeat the object distance.
bool PixelSize(const CMeasureFunc& func, const CBasicImageData* image, double& size, bool& confirmed);

// Cuts the span [left, right] to the columns of readable; false when none is left.
inline bool ClipSpan(int& left, int& right, const VEXO::CVexoRect& readable) {
    if (right < readable.left || left > readable.right) {
        return false;
    }
    left = std::max(left, readable.left);
    right = std::min(right, readable.right);
    return true;
}

// Counts the pixels of rows into table: rows(visit) calls visit(row, left, right) for each clipped span in
// visiting order. Offsets are taken in size_t from the frame's origin. A grid (one byte per frame pixel,
// covering the frame, or empty) leaves out the pixels whose byte is 0.
template <class Rows>
void CountRows(VEXO::CAreaFreqTable& table, const unsigned short* pixels, const VEXO::CVexoRect& frame,
               std::span<const std::uint8_t> grid, Rows&& rows) {
    const auto stride = static_cast<std::size_t>(frame.Width());
    table.Begin();
    rows([&](int row, int left, int right) {
        const std::size_t start = static_cast<std::size_t>(row - frame.top) * stride;
        const unsigned short* line = pixels + start;
        const std::uint8_t* gridLine = grid.empty() ? nullptr : grid.data() + start;
        for (int x = left; x <= right; ++x) {
            const std::size_t column = static_cast<std::size_t>(x - frame.left);
            if (gridLine == nullptr || gridLine[column] != 0) {
                table.Count(line[column], x, row);
            }
        }
    });
}

}  // namespace round_shape
