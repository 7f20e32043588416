#pragma once
// CMLine: the temperature profile along a straight line between two pixels, with the value at a cursor
// position along it and the area statistics of its pixels. Endpoints from SetPos, a mirror subtree or a
// transform are checked against the frame the raw pixels are laid out in before they are stored; the walk
// moreover stops at the profile's length and reads only the image's valid area within that frame.

#include <atomic>
#include <cstdint>
#include <memory>

#include <imagefile/measurement/m_profile_area.h>

class CMLine : public CMProfileArea {
public:
    // Keeps a value in SetPos.
    static constexpr int kKeep = 100000;

    // A line of no image (for AllocCopy).
    CMLine();
    CMLine(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
           IMeasureRecord* record, unsigned id, int x1, int y1, int x2, int y2, int cursor,
           const CBasicImageData* image);
    CMLine(const CMLine&) = delete;
    CMLine& operator=(const CMLine&) = delete;

    // The class-wide mask of calculation bits lines may use; Set answers whether it changed.
    static std::uint16_t GetAllowedCalcMask() { return sAllowedCalcMask.load(); }
    static bool SetAllowedCalcMask(std::uint16_t mask);

    // kKeep or the current value keeps a field. Endpoints must lie in the frame, a new cursor within the
    // walk of the resulting endpoints: 0, ERR_NO_CHANGE, or ERR_OUT_OF_RANGE with nothing changed.
    VEXO::RESULT SetPos(int x1, int y1, int x2, int y2, unsigned cursor);
    VEXO::RESULT GetPos(int& x1, int& y1, int& x2, int& y2, unsigned& cursor) const;

    // Sizes both arrays to the frame's larger side + 1 (zeroed when the size changes).
    VEXO::RESULT AdjustSignalArraySize();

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
        return static_cast<std::uint16_t>((CMArea::GetValidCalcMask() & GetAllowedCalcMask()) | 0x4002);
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

protected:
    std::uint32_t Cursor() const override { return mCursor; }

private:
    struct Geometry {
        int x1 = 0;
        int y1 = 0;
        int x2 = 0;
        int y2 = 0;
        std::uint32_t cursor = 0;
        bool operator==(const Geometry&) const = default;
    };

    // Stores g when its endpoints lie in frame and, when checkCursor, its cursor within its walk.
    VEXO::RESULT Place(const Geometry& g, const VEXO::CVexoRect& frame, bool checkCursor);
    void AddNodes(VEXO::CServerResource* node, const CBasicImageData* image);
    Geometry Current() const { return {mX1, mY1, mX2, mY2, mCursor}; }
    // Takes g after its checks: ERR_NO_CHANGE when it is the current geometry.
    VEXO::RESULT Store(const Geometry& g);

    static std::atomic<std::uint16_t> sAllowedCalcMask;

    int mX1 = 0;
    int mY1 = 0;
    int mX2 = 0;
    int mY2 = 0;
    std::uint32_t mCursor = 0;
    Geometry mDefault;
};
