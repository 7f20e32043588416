#pragma once
// CMBox: the statistics of the raw pixels inside an axis-aligned rectangle (inclusive edges), with power,
// power loss and the box's size at the object distance, optionally restricted to a free-form mask drawn
// inside it. Every new rectangle, from SetPos, a mirror subtree or a transform, is checked against the frame
// the raw pixels are laid out in before it is stored; the walk is moreover clamped to the image's valid area
// within that frame.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <imagefile/measurement/m_area.h>
#include <imagefile/measurement/m_box_mask.h>
#include <morva/annotated_mutex.h>

class IMeasureCorrection;

class CMBox : public CMArea {
public:
    // Keeps a component in SetPos.
    static constexpr int kKeep = 100000;
    // Calculation-mask bits the box reads itself.
    static constexpr std::uint16_t kPowerBits = (1u << MFR_POWER) | (1u << MFR_POWERLOSS);
    static constexpr std::uint16_t kDimBit = 1u << MFR_DIM;
    static constexpr std::uint16_t kFreeFormBit = 0x8000;

    enum FREE_FORM_STATE_T : int {
        FREE_FORM_INVALID = VEXO::CBoxMaskMap::kInvalid,
        FREE_FORM_VALID = VEXO::CBoxMaskMap::kValid,
        FREE_FORM_WRONG_SIZE = VEXO::CBoxMaskMap::kWrongSize,
        FREE_FORM_CHANGING = VEXO::CBoxMaskMap::kChanging,
    };
    enum FREE_FORM_CMD_T : int { FREE_FORM_CMD_NONE = 0, FREE_FORM_CMD_RESIZE = 1, FREE_FORM_CMD_CLEAR = 2 };
    // The text of a state ("invalid" for unknown values).
    static const char* FreeFormStateText(int state);

    // A box of no image (for AllocCopy).
    CMBox();
    CMBox(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
          IMeasureRecord* record, unsigned id, int x, int y, int width, int height,
          const CBasicImageData* image);
    ~CMBox() override;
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
    // Mirrors the box and, with it, a valid free-form map.
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SysimgTypeChanged() override;
    void PassResources(const CMeasureFunc* other) override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    std::uint16_t GetValidCalcMask() const override {
        return CMArea::GetValidCalcMask() & GetAllowedCalcMask();
    }
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

    // Free-form mask. A packed mask of at least ceil(width x height / 8) bytes selects the box's pixels (one
    // bit each, row after row, least significant bit first); no bytes and length 0 clears it. ERR_BAD_DATA
    // for a short mask or bytes without length (or length without bytes).
    VEXO::RESULT SetFreeFormMask(const unsigned char* bytes, unsigned length);
    // The packed mask, owned by the box until the map changes; ERR_BAD_DATA unless the state is valid.
    VEXO::RESULT GetFreeFormMask(const unsigned char** bytes, unsigned& length) const;
    // "resize" rescales a map of the wrong size to the box; "clear" drops it; ERR_BAD_PARAMETER otherwise.
    VEXO::RESULT SetFreeFormCommand(FREE_FORM_CMD_T command);
    FREE_FORM_STATE_T GetFreeFormState() const {
        return static_cast<FREE_FORM_STATE_T>(mFreeForm.StateFor(mRect));
    }
    bool CheckFreeFormValid() const { return mFreeForm.Consistent(); }
    const VEXO::CBoxMaskMap& FreeFormMap() const { return mFreeForm; }
    bool GetFreeFormAutoResize() const { return mAutoResize; }
    void SetFreeFormAutoResize(bool on) { mAutoResize = on; }

    IMeasureCorrection* Correction() const { return mCorrection; }

private:
    enum FreeFormNode { kFFMask, kFFState, kFFCmd, kFFAutoResize, kFreeFormNodes };
    static constexpr const char* kFreeFormNames[kFreeFormNodes] = {"freeFormMask", "freeFormState",
                                                                   "freeFormCmd", "freeFormAutoResize"};

    // Stores r when it lies in frame (taken from 0, 0) with at least one pixel: 0, ERR_NO_CHANGE or
    // ERR_OUT_OF_RANGE.
    VEXO::RESULT Place(const VEXO::CVexoRect& r, const VEXO::CVexoRect& frame);
    void AcquireCorrection();
    // Width, height and area at the object distance of the pixels walked; flags 0 and -1 when the distance,
    // its source or the field of view is missing.
    void EvalDimensions(const CBasicImageData* image, const VEXO::CVexoRect& walk);
    void AddNodes(VEXO::CServerResource* node, const CBasicImageData* image);
    void BindFreeFormNodes(VEXO::CResource* node);
    void CloseFreeFormNodes();

    // The map follows a box that changed from before (move, resize, rescale).
    void FollowBox(const VEXO::CVexoRect& before);
    // Announces state to the subscribers of "freeFormState"; true when told or when there is no node.
    bool NotifyFreeFormChanged(FREE_FORM_STATE_T state);
    // Announces the current state when it differs from previous: 0 unchanged, 1 without a node, else
    // whether the announcement was made.
    int CheckAndNotifyFreeFormChanged(FREE_FORM_STATE_T previous);
    // Empties the packed cache; after a change of the map, the new packed form goes to "freeFormMask".
    void InvalidateFreeFormMask();
    void PublishFreeFormMask();

    static std::atomic<std::uint16_t> sAllowedCalcMask;

    VEXO::CVexoRect mRect;
    VEXO::CVexoRect mDefault;
    VEXO::CBoxMaskMap mFreeForm;
    bool mAutoResize = true;
    // The packed form of the map once asked for; readers under the image's read lock share it.
    mutable morva::Mutex mCacheMutex;
    mutable std::vector<unsigned char> mPackedCache MORVA_GUARDED_BY(mCacheMutex);
    mutable bool mPackedValid MORVA_GUARDED_BY(mCacheMutex) = false;
    IMeasureCorrection* mCorrection = nullptr;
    VEXO::CServerResource* mFreeFormNodes[kFreeFormNodes] = {};
};
