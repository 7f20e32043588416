#pragma once
// CMRef: a reference temperature entered by a user or a client instead of measured, for other results to be
// compared with (a difference's term). It reads no pixels. Entries can be smoothed: the last ten are kept
// and the extremes left out of their mean. Its result is always valid unless the record overrides the state.

#include <cstdint>
#include <memory>

#include <imagefile/measurement/measure_func.h>
#include <imagefile/radiometry/temperature.h>

class CMRef : public CMeasureFunc {
public:
    static constexpr std::uint16_t kValidCalcMask = 0x2;
    static constexpr double kDefaultKelvin = 293.15;
    static constexpr int kRingSize = 10;

    // A reference of no image (for AllocCopy).
    CMRef();
    // Binds to the image and, when its node is new, adds its nodes below it (results unless embedded).
    CMRef(VEXO::CServerResource* parent, CSystemImageContainer* container, SYSIMG_TYPE_T imageType,
          IMeasureRecord* record, unsigned id, const VEXO::CTemperature& initial);
    CMRef(const CMRef&) = delete;
    CMRef& operator=(const CMRef&) = delete;
    ~CMRef() override = default;

    // Unfiltered: the value (and its difference flag) becomes the reference and the only sample; true when
    // the Kelvin value changed. A value that is not a finite temperature (NaN, infinite, below 0 K) is
    // refused with false and changes nothing.
    bool SetRefVal(const VEXO::CTemperature& value);
    // From Kelvin; smooth adds the value to the last ten samples and takes their trimmed mean (rounded to a
    // float). True when the reference changed.
    bool SetRefVal(float kelvin, bool smooth);
    VEXO::CTemperature GetResult() const { return mValue; }
    int GetSampleCount() const { return mCount; }

    // CMarkerBase and CMeasureFunc slots.
    void CopyContent(const CMarkerBase* other) override;
    std::unique_ptr<CMarkerBase> AllocCopy() const override;
    VEXO::RESULT SyncContent(const VEXO::CResourcePath& prefix) override;
    int PreCalc(CBasicImageData* image, VEXO::CMeasureConv* conv, const unsigned short* pixels,
                const CMarkerBaseList* functions) override;
    VEXO::RESULT CommitResult(bool notify) override;
    VEXO::RESULT CommitInactive() override;
    std::uint16_t GetValidCalcMask() const override { return kValidCalcMask; }
    // Any result id gives the reference; a signal (kelvin false) is none: state 0, value untouched.
    MFR_RES_STATE_T GetResult(MFRidEnum id, double& value, bool kelvin) const override;
    MFR_RES_STATE_T GetResult(MFRidEnum id, VEXO::CTemperature& value) const override;
    VEXO::RESULT GetMinCalcRect(VEXO::CVexoRect& rect) const override;
    VEXO::RESULT SetDefault(const CBasicImageData* image) override;

    static bool IsTemperature(double kelvin);

private:
    void ResetRing(double kelvin);
    double SmoothedMean() const;
    VEXO::RESULT AddNodes(VEXO::CServerResource* node);

    VEXO::CTemperature mValue{kDefaultKelvin};
    double mRing[kRingSize] = {};
    int mLast = 0;
    int mCount = 0;
};
