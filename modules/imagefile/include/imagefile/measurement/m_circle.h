#pragma once
// CMCircle: the statistics of the raw pixels inside a circle. Every new centre and radius, from SetPos, a
// mirror subtree or a transform, is checked against the frame the raw pixels are laid out in before it is
// stored; the walk is moreover clamped to the image's valid area within that frame.
//
// Pixel set. On each row dy (-r..r) from the centre the circle covers one span of half-width h(|dy|), found
// by an 8-connected walk along the boundary from the top pixel to the centre row that keeps the residual
// x^2 + y^2 - r^2 of each pixel as close to 0 as it can (right, down or diagonal; ties go diagonal, then
// down). Equivalently h(dy) is the larger of the column nearest to the circle on row dy (ties to the inner
// one, never inside the disc) and the outermost column whose nearest row is dy (ties to the inner row). So
// every pixel with x^2 + y^2 <= r^2 is covered and none with x^2 + y^2 >= r^2 + r. Residuals are 64-bit:
// no radius a frame can hold wraps them.
//
// Visiting order: for dy = r down to 1 the row below the centre, then the row above it; the centre row last;
// each row left to right. Clipping: columns are cut to the valid area (its edge columns are read); a row of
// a pair is read only strictly between the first and the last valid row, the centre row also on them.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_func_nodes.h>

// A centre with two half-axes (equal for a circle), in frame pixels.
struct CMRoundGeometry {
    int x = 0;
    int y = 0;
    int rx = 0;
    int ry = 0;
    bool operator==(const CMRoundGeometry&) const = default;
};

class CMCircle : public CMArea {
public:
    // Keeps a value in SetPos.
    static constexpr int kKeep = 100000;

    // A circle of no image (for AllocCopy).
    CMCircle();
    CMCircle(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
             IMeasureRecord* record, unsigned id, int x, int y, int radius, const CBasicImageData* image);
    CMCircle(const CMCircle&) = delete;
    CMCircle& operator=(const CMCircle&) = delete;

    // The class-wide mask of calculation bits circles may use; Set answers whether it changed.
    static std::uint16_t GetAllowedCalcMask() { return sAllowedCalcMask.load(); }
    static bool SetAllowedCalcMask(std::uint16_t mask);

    // 0, ERR_NO_CHANGE, or ERR_OUT_OF_RANGE (nothing changed) when the circle leaves the frame or the radius
    // is negative.
    VEXO::RESULT SetPos(int x, int y, int radius);
    VEXO::RESULT GetPos(int& x, int& y, int& radius) const;

    // The half-widths of the rows of a circle of radius r >= 0, outermost first: visit(dy, h) for dy = r
    // down to 0.
    template <class Visit>
    static void WalkRows(int radius, Visit&& visit);

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;
    VEXO::RESULT SetCrop(const VEXO::CVexoRect& crop) override;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    std::uint16_t GetValidCalcMask() const override {
        return CMArea::GetValidCalcMask() & GetAllowedCalcMask();
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

private:
    void Dimensions(const CBasicImageData* image);

    static std::atomic<std::uint16_t> sAllowedCalcMask;

    CMRoundGeometry mGeom;
    CMRoundGeometry mDefault;
};

template <class Visit>
void CMCircle::WalkRows(int radius, Visit&& visit) {
    std::int64_t x = 0;
    std::int64_t y = -static_cast<std::int64_t>(radius);
    std::int64_t e = 0;
    while (y < 0) {
        const std::int64_t right = e + 2 * x + 1;
        const std::int64_t down = e + 2 * y + 1;
        const std::int64_t diagonal = right + down - e;
        if (std::llabs(diagonal) <= std::llabs(right) && std::llabs(diagonal) <= std::llabs(down)) {
            visit(static_cast<int>(-y), static_cast<int>(x));
            e = diagonal;
            ++x;
            ++y;
        } else if (std::llabs(down) <= std::llabs(right)) {
            visit(static_cast<int>(-y), static_cast<int>(x));
            e = down;
            ++y;
        } else {
            e = right;
            ++x;
        }
    }
    visit(0, static_cast<int>(x));
}

// The geometry nodes of a circle ("x", "y", "radius") or an ellipse ("x", "y", "radiusX", "radiusY") below
// node, their limits from the image's valid area. Like the definition nodes they find their function by
// type and id on each access; a write that changes nothing succeeds.
VEXO::RESULT AddMCircleCoordNodes(VEXO::CServerResource* node, const MFuncNodeRef& ref, bool ellipse,
                                  const VEXO::CVexoRect& valid);
