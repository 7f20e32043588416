#pragma once
// CMEllipse: the statistics of the raw pixels inside an axis-aligned ellipse. Its geometry is checked like
// the circle's (m_circle.h) whenever it changes, and the walk is clamped to the image's valid area within the
// frame.
//
// Pixel set. With A = rx + 0.5 and B = ry + 0.5, row i (|i| <= ry) from the centre covers the columns
// |dx| <= floor(sqrt(A^2 - i^2 A^2 / B^2)): the pixels whose centres lie in the ellipse with half-axes A and
// B. A radius of 0 gives a line one pixel wide, both 0 the centre pixel alone; a negative radius covers
// nothing. Visiting order: the centre row, then for i = 1..ry the row above before the row below, each left
// to right. Clipping: columns and rows are cut to the valid area, whose edge rows and columns are read.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_circle.h>

class CMEllipse : public CMArea {
public:
    // Keeps a value in SetPos.
    static constexpr int kKeep = 100000;

    // An ellipse of no image (for AllocCopy).
    CMEllipse();
    CMEllipse(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
              IMeasureRecord* record, unsigned id, int x, int y, int radiusX, int radiusY,
              const CBasicImageData* image);
    CMEllipse(const CMEllipse&) = delete;
    CMEllipse& operator=(const CMEllipse&) = delete;

    // The class-wide mask of calculation bits ellipses may use, apart from the circles'.
    static std::uint16_t GetAllowedCalcMask() { return sAllowedCalcMask.load(); }
    static bool SetAllowedCalcMask(std::uint16_t mask);

    // 0, ERR_NO_CHANGE, or ERR_OUT_OF_RANGE (nothing changed) when the ellipse leaves the frame or a radius
    // is negative.
    VEXO::RESULT SetPos(int x, int y, int radiusX, int radiusY);
    VEXO::RESULT GetPos(int& x, int& y, int& radiusX, int& radiusY) const;

    // The half-widths of the rows of an ellipse, centre row first: visit(i, h) for i = 0..ry; nothing for a
    // negative radius.
    template <class Visit>
    static void WalkRows(int radiusX, int radiusY, Visit&& visit);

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
void CMEllipse::WalkRows(int radiusX, int radiusY, Visit&& visit) {
    const double a = radiusX + 0.5;
    const double b = radiusY + 0.5;
    if (!(a > 0.0) || !(b > 0.0)) {
        return;
    }
    const double a2 = a * a;
    const double q = a2 / (b * b);
    for (int i = 0; i <= radiusY; ++i) {
        const double ii = static_cast<double>(static_cast<std::int64_t>(i) * i);
        visit(i, static_cast<int>(std::sqrt(a2 - ii * q)));
    }
}
