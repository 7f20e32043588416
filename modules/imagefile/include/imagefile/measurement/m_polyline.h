#pragma once
// CMPolyLine: the temperature profile along a polyline of two or more points, every segment walked in turn
// into one profile, with the value at a cursor position along it and the area statistics of its pixels.
// Point lists from SetPointsData, a mirror subtree, construction or a transform are checked against the
// frame the raw pixels are laid out in (and against a bound on the samples) before they are stored.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <imagefile/measurement/m_profile_area.h>

class CMPolyLine : public CMProfileArea {
public:
    // Points, cursor and the samples a complete walk produces.
    struct POLYLINE_GEOM {
        std::vector<MF_POLYPT_FUNC_DEF_DATA_T> points;
        std::uint32_t cursor = 0;
        std::uint32_t pixels = 0;
    };

    // A polyline of no image (for AllocCopy).
    CMPolyLine();
    CMPolyLine(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
               IMeasureRecord* record, unsigned id, std::span<const MF_POLYPT_FUNC_DEF_DATA_T> points,
               int cursor, const CBasicImageData* image);
    ~CMPolyLine() override;
    CMPolyLine(const CMPolyLine&) = delete;
    CMPolyLine& operator=(const CMPolyLine&) = delete;

    static std::uint16_t GetAllowedCalcMask() { return sAllowedCalcMask.load(); }
    static bool SetAllowedCalcMask(std::uint16_t mask);

    // ERR_BAD_DATA (points kept) for no array, fewer than two or too many points, a point outside the
    // frame, or too many samples; the cursor is kept.
    VEXO::RESULT SetPointsData(const MF_POLYPT_FUNC_DEF_DATA_T* points, unsigned count);
    std::uint16_t GetNumPoints() const { return static_cast<std::uint16_t>(mGeom.points.size()); }
    std::span<const MF_POLYPT_FUNC_DEF_DATA_T> GetPoints() const { return mGeom.points; }
    // ERR_OUT_OF_RANGE (kept) unless below the pixel count.
    VEXO::RESULT SetCurPos(unsigned cursor);
    std::uint32_t GetCurPos() const { return mGeom.cursor; }
    std::uint32_t GetPixelCount() const { return mGeom.pixels; }

    // Sizes both arrays to the pixel count, keeping the samples that still fit.
    VEXO::RESULT AdjustSignalArraySize();

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;
    VEXO::RESULT SetCrop(const VEXO::CVexoRect& crop) override;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    void PassResources(const CMeasureFunc* other) override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    std::uint16_t GetValidCalcMask() const override {
        return static_cast<std::uint16_t>((CMArea::GetValidCalcMask() & GetAllowedCalcMask()) | 0x4002);
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

protected:
    std::uint32_t Cursor() const override { return mGeom.cursor; }

private:
    // Stores points (the cursor kept) when they pass the checks against frame.
    VEXO::RESULT Place(std::vector<MF_POLYPT_FUNC_DEF_DATA_T> points, const VEXO::CVexoRect& frame);
    void AddNodes(VEXO::CServerResource* node);

    static std::atomic<std::uint16_t> sAllowedCalcMask;

    POLYLINE_GEOM mGeom;
    POLYLINE_GEOM mDefault;
    VEXO::CServerResource* mPointsNode = nullptr;
};
