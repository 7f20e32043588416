#pragma once
// CMSpot: the temperature of one pixel. Its position is checked against the frame the raw pixels are laid
// out in whenever it changes (SetPos, a mirror subtree, a transform), so PreCalc never reads outside the
// pixel array; a spot outside the image's valid area reports "O" and keeps its last values.

#include <cstdint>
#include <memory>

#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/temperature.h>

class CMSpot : public CMeasureFunc {
public:
    // Keeps a coordinate in SetPos.
    static constexpr int kKeep = 100000;
    static constexpr std::uint16_t kValidCalcMask = 0x202;
    static constexpr std::uint16_t kDefaultCalcMask = 0x2;

    // A spot of no image (for AllocCopy).
    CMSpot();
    // Binds to the image and, when its node is new, adds the result nodes below it (unless embedded).
    CMSpot(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
           IMeasureRecord* record, unsigned id, int x, int y, const CBasicImageData* image);
    ~CMSpot() override;
    CMSpot(const CMSpot&) = delete;
    CMSpot& operator=(const CMSpot&) = delete;

    // 0 when a coordinate changed, ERR_NO_CHANGE when none did, ERR_OUT_OF_RANGE (nothing changed) when a
    // new coordinate lies outside the frame.
    VEXO::RESULT SetPos(int x, int y);
    VEXO::RESULT GetPos(int& x, int& y) const;

    // CMarkerBase and CMeasureFunc slots.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SetRescaleFactor(double factor, int dx, int dy) override;
    VEXO::RESULT SetCrop(const VEXO::CVexoRect& crop) override;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    VEXO::RESULT SysimgTypeChanged() override;
    void PassResources(const CMeasureFunc* other) override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    VEXO::RESULT FinalCalc(VEXO::CMeasureConv* conv, CMarkerBaseList* functions) override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override;
    std::uint16_t GetValidCalcMask() const override { return kValidCalcMask; }
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

    int GetSignal() const { return mSignal; }
    bool IsInImage() const { return mInImage; }

private:
    enum ResultNode { kValueValid, kValueT, kValueS, kRawValid, kRawS, kResultNodes };
    static constexpr const char* kResultNames[kResultNodes] = {"valueValid", "valueT", "valueS", "rawValid",
                                                               "rawS"};

    // Stores (x, y) when it lies in rect: 0, ERR_NO_CHANGE or ERR_OUT_OF_RANGE.
    VEXO::RESULT Place(int x, int y, const VEXO::CVexoRect& rect);
    void AddNodes(VEXO::CServerResource* node);
    void BindNodes(VEXO::CResource* node);
    void CloseNodes();
    // The state of the value with the reference delta and the override applied; value gets the delta.
    MFR_RES_STATE_T ValueState(double& kelvin) const;

    std::int16_t mX = 0;
    std::int16_t mY = 0;
    std::int16_t mDefaultX = 0;
    std::int16_t mDefaultY = 0;
    std::int32_t mSignal = 0;
    VEXO::CTemperature mTemp{0.0};
    MFR_RES_STATE_T mState = MFR_STATE_UNDEF;
    std::uint16_t mRaw = 0;
    bool mRawValid = false;
    std::uint16_t mPixel = 0;
    bool mInImage = false;
    VEXO::CServerResource* mNodes[kResultNodes] = {};
};
