#pragma once
// The radiometric converter of one image: raw 16-bit signal <-> power <-> object signal <-> temperature.
//
// It keeps its own copies of the image's adjust, object, temperature-calibration and calibration-information
// records and derives from them the gain K1 and offset K2 between power and object signal, the atmospheric
// transmission in use and the power limits that clipping uses. Every record change re-derives them while an
// object record is present. Nothing here allocates, locks or fails: a conversion that lacks its records
// answers 0, out-of-range values are clamped, and a value the formulas cannot give (a pole, a logarithm of
// nothing, an overflowing exponent) answers the "no value" of its quantity instead of NaN or infinity.
//
// Per-pixel work goes through CMeasureConvTable (measure_conv_table.h), not through these calls.

#include <cstdint>

#include <imagefile/radiometry/temperature.h>
#include <imagefile/records/basic_image_data.h>

namespace VEXO {

// Natural logarithm by a short polynomial on the mantissa, within a few 1e-8 of std::log for every positive
// normal x; the calibration formulas use it. Zero, negative, subnormal, infinite and NaN x are not in its
// domain (the callers keep them out).
double FastLog(double x);

class CMeasureConv {
public:
    // Written through the state pointer of ClipPow, ImgToDblTemp and ImgToTemp.
    enum CLIP_STATE_T : int {
        CLIP_NO_LIMITS = 0,  // no limits derived yet (no object record): the power is not a value
        CLIP_IN_RANGE = 1,   // clipping off, or strictly between the warning limits
        CLIP_OVERFLOW = 2,   // above the overflow power, replaced by it
        CLIP_UNDERFLOW = 3,  // below the underflow power, replaced by it
        CLIP_WARNING = 4,    // at or beyond a warning limit but inside the clip limits, unchanged
    };

    static constexpr std::uint16_t IPIX_UNDEF = 0;
    static constexpr std::uint16_t IPIX_UNDERFLOW = 1;
    static constexpr std::uint16_t IPIX_OVERFLOW = 65535;
    static constexpr double POW_UNDEF = 0.0;
    static constexpr double POW_UNDERFLOW = 1e-6;
    static constexpr double POW_OVERFLOW = 1e11;
    static constexpr double MIN_EMISSIVITY = 0.001;

    // Any pointer may be null: default adjust parameters, absent object, calibration and calibration info.
    CMeasureConv(const ADJUST_PAR_T* adjust, const OBJECT_PAR_T* object, const TEMP_CALIB_T* calib,
                 const CALIB_INFO_T* calibInfo);
    CMeasureConv(const CMeasureConv&) = default;
    CMeasureConv& operator=(const CMeasureConv&) = default;

    // Starts afresh from the records as construction does, except that a null calibInfo keeps the previous
    // copy; counts one more initialisation. Answers 0.
    int Init(const ADJUST_PAR_T* adjust, const OBJECT_PAR_T* object, const TEMP_CALIB_T* calib,
             const CALIB_INFO_T* calibInfo);

    // Null: nothing happens.
    void SetAdjPar(const ADJUST_PAR_T* adjust);
    // Null: the object record becomes absent (zeroed) and nothing is re-derived. An emissivity below 0.001
    // (or NaN) is raised to 0.001f.
    void SetObjPar(const OBJECT_PAR_T* object);
    // Emissivity 1, distance 0, the three temperatures 293.15 K, optics transmission 1, no estimate, no
    // humidity.
    void SetDefObjPar();
    // Null: the calibration becomes absent (zeroed) and nothing is re-derived.
    void SetCalibPar(const TEMP_CALIB_T* calib);
    bool SetClipOn(bool on);
    bool IsClipOn() const { return mClipOn; }
    // An externally measured object signal of the surroundings (-1: none), used from the next derivation on.
    // Answers the previous one.
    double SetMeasAmbObjSig(double signal);
    double GetMeasAmbObjSig() const { return mMeasAmbObjSig; }

    bool GetObjPar(OBJECT_PAR_T& object) const;
    const ADJUST_PAR_T* AdjPar() const { return &mAdjPar; }
    const OBJECT_PAR_T* ObjPar() const { return &mObjPar; }
    const TEMP_CALIB_T* CalibPar() const { return &mCalibPar; }
    bool GetK1(double& k1) const;
    bool GetK2(double& k2) const;
    double GetPowOverflow() const { return mPowOverflow; }
    double GetPowUnderflow() const { return mPowUnderflow; }
    double GetUsedAtmTao() const { return mUsedAtmTao; }
    double GetCalculatedAtmTao() const { return DoCalcAtmTao(); }
    std::int32_t GetInitCount() const { return mInitCount; }
    // A process-wide unique stamp taken at every change of the state that conversions read; copies share it.
    // Tables built from a converter compare it to know they are current.
    std::uint64_t GetRevision() const { return mRevision; }

    // Raw value -> power. 0 gives 0; others are clamped to 1..65535.
    double ImgToPow(long raw) const { return ImgToPow(raw, mAdjPar.normOffset, mAdjPar.normGain); }
    double ImgToPow(long raw, long offset, double gain) const;
    // Power -> raw value in 1..65535; 0 for a power of 0, a NaN power or a mode that converts nothing.
    long PowToImg(double power) const { return PowToImg(power, mAdjPar.normOffset, mAdjPar.normGain); }
    long PowToImg(double power, long offset, double gain) const;
    double PowToObjSig(double power) const;
    double ObjSigToPow(double signal) const;
    CTemperature ObjSigToTemp(double signal) const { return CTemperature(ObjSigToDblTemp(signal)); }
    // Kelvin; 0 without object and calibration records, for a signal of 0 or below, or where the formula has
    // no finite value.
    double ObjSigToDblTemp(double signal) const;
    // 0 without object and calibration records, for 0 K or below, or where the formula has no finite value.
    double TempToObjSig(double kelvin) const;
    double TempToObjSig(CTemperature t) const { return TempToObjSig(static_cast<double>(t)); }
    // Clips power to the derived limits; state may be null. Without limits: 0 and CLIP_NO_LIMITS.
    double ClipPow(double power, int* state) const;
    // The main pixel-to-temperature road: power, clipped, object signal, Kelvin.
    double ImgToDblTemp(long raw, int* state) const;
    CTemperature ImgToTemp(long raw, int* state) const { return CTemperature(ImgToDblTemp(raw, state)); }
    double ImgToDblTempNoClip(long raw) const { return ObjSigToDblTemp(PowToObjSig(ImgToPow(raw))); }
    // Kelvin -> raw value, without clipping; 0 without an object record.
    long TempToImg(double kelvin) const;
    long TempToImg(CTemperature t) const { return TempToImg(static_cast<double>(t)); }

    // The derivation from the records (measure_conv_derive.cpp). DoUpdateCalcConst does nothing without an
    // object record.
    void DoUpdateCalcConst();
    void DoUpdateUflwOflw();
    // The atmospheric model's transmission; 0 unless object and calibration records are present.
    double DoCalcAtmTao() const;
    // K1 from the object record and the used transmission; 0 without an object record.
    double DoCalcK1() const;
    // K2 from the reflected, atmospheric and optics object signals; 0 without an object record.
    double DoCalcK2(double reflected, double atmosphere, double optics) const;

private:
    void Reset();
    void TakeObjPar(const OBJECT_PAR_T* object);
    // Re-derives everything when an object record is present, and takes a new revision.
    void Derive();
    void Touch();

    double mUsedAtmTao = 0.0;
    bool mK1Valid = false;
    double mK1 = 0.0;
    bool mK2Valid = false;
    double mK2 = 0.0;
    ADJUST_PAR_T mAdjPar{};
    bool mObjParValid = false;
    OBJECT_PAR_T mObjPar{};
    bool mCalibValid = false;
    TEMP_CALIB_T mCalibPar{};
    bool mCalibInfoValid = false;
    CALIB_INFO_T mCalibInfo{};
    bool mClipOn = true;
    double mPowMaxClip = 0.0;
    double mPowMaxWarn = 0.0;
    double mPowMinWarn = 0.0;
    double mPowMinClip = 0.0;
    double mPowOverflow = 0.0;
    double mPowUnderflow = 0.0;
    double mWarnHigh = 0.0;
    double mWarnLow = 0.0;
    double mMeasAmbObjSig = -1.0;
    std::int32_t mInitCount = 0;
    std::uint64_t mRevision = 0;
};

}  // namespace VEXO
