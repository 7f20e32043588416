#pragma once
// CMBox: the statistics of the raw pixels inside an axis-aligned rectangle (inclusive edges). Every new
// rectangle, from SetPos, a mirror subtree or a transform, is checked against the frame the raw pixels are
// laid out in before it is stored; the walk is moreover clamped to the image's valid area within that frame.

#include <atomic>
#include <cstdint>
#include <memory>

#include <imagefile/measurement/m_area.h>

class CMBox : public CMArea {
public:
    // Keeps a component in SetPos.
    static constexpr int kKeep = 100000;

    // A box of no image (for AllocCopy).
    CMBox();
    CMBox(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
          IMeasureRecord* record, unsigned id, int x, int y, int width, int height,
          const CBasicImageData* image);
    CMBox(const CMBox&) = delete;
    CMBox& operator=(const CMBox&) = delete;

    // The class-wide mask of calculation bits boxes may use; Set answers whether it changed.
    static std::uint16_t GetAllowedCalcMask() { return sAllowedCalcMask.load(); }
    static bool SetAllowedCalcMask(std::uint16_t mask);

    // 0, ERR_NO_CHANGE, or ERR_OUT_OF_RANGE (nothing changed) when the rectangle leaves the frame or has no
    // pixel.
    VEXO::RESULT SetPos(int x, int y, int width, int height);
    VEXO::RESULT GetPos(int& x, int& y, int& width, int& height) const;
    const VEXO::CVexoRect& Rect() const { return mRect; }

    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;
    VEXO::RESULT SetCrop(const VEXO::CVexoRect& crop) override;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SysimgTypeChanged() override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    std::uint16_t GetValidCalcMask() const override {
        return CMArea::GetValidCalcMask() & GetAllowedCalcMask();
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

private:
    // Stores r when it lies in frame (taken from 0, 0) with at least one pixel: 0, ERR_NO_CHANGE or
    // ERR_OUT_OF_RANGE.
    VEXO::RESULT Place(const VEXO::CVexoRect& r, const VEXO::CVexoRect& frame);

    static std::atomic<std::uint16_t> sAllowedCalcMask;

    VEXO::CVexoRect mRect;
    VEXO::CVexoRect mDefault;
};
