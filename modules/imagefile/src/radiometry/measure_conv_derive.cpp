// The derivation of the converter's working constants from its records: atmospheric transmission, K1, K2,
// the powers of the calibration's clip and warning temperatures and the limits clipping uses.

#include <imagefile/radiometry/measure_conv.h>

#include <algorithm>

#include "atmosphere.h"

namespace VEXO {

namespace {

constexpr float kDefaultTemperature = 293.15f;
constexpr double kClipMargin = 0.01;
constexpr double kTopTemperature = 1e9;

}  // namespace

void CMeasureConv::SetDefObjPar() {
    OBJECT_PAR_T object{};
    object.emissivity = 1.0f;
    object.ambTemp = kDefaultTemperature;
    object.atmTemp = kDefaultTemperature;
    object.extOptTemp = kDefaultTemperature;
    object.extOptTransm = 1.0f;
    SetObjPar(&object);
}

double CMeasureConv::DoCalcAtmTao() const {
    if (!(mObjParValid && mCalibValid)) {
        return 0.0;
    }
    return AtmosphericTransmission(mObjPar, mCalibPar);
}

double CMeasureConv::DoCalcK1() const {
    if (!mObjParValid) {
        return 0.0;
    }
    const double p = mObjPar.emissivity * mUsedAtmTao * mObjPar.extOptTransm;
    return p > 0.0 ? 1.0 / p : 1.0;
}

double CMeasureConv::DoCalcK2(double reflected, double atmosphere, double optics) const {
    if (!mObjParValid) {
        return 0.0;
    }
    const double e = mObjPar.emissivity;
    if (!(e > 0.0)) {
        return 0.0;
    }
    const double tau = mUsedAtmTao;
    const double optTau = mObjPar.extOptTransm;
    double k2 = (1.0 - e) / e * reflected;
    if (tau > 0.0) {
        k2 += (1.0 - tau) / (e * tau) * atmosphere;
        if (optTau > 0.0 && optTau < 1.0) {
            k2 += (1.0 - optTau) / (e * tau * optTau) * optics;
        }
    }
    return k2;
}

void CMeasureConv::DoUpdateCalcConst() {
    if (!mObjParValid) {
        return;
    }
    const OBJECT_PAR_T& object = mObjPar;
    if (object.estAtmTransm > 0.0f) {
        mUsedAtmTao = object.estAtmTransm;
    } else {
        mUsedAtmTao = mCalibValid ? DoCalcAtmTao() : 0.0;
    }
    mK1 = DoCalcK1();
    // Only an infinite emissivity, transmission or window transmission gets here.
    if (mK1 == 0.0) {
        return;
    }
    mK1Valid = true;

    double reflected = mMeasAmbObjSig;
    double atmosphere = mMeasAmbObjSig;
    double optics = mMeasAmbObjSig;
    if (!(mMeasAmbObjSig > 0.0)) {
        reflected = TempToObjSig(object.ambTemp);
        atmosphere = TempToObjSig(object.atmTemp);
        optics = TempToObjSig(object.extOptTemp);
    }
    mK2 = DoCalcK2(reflected, atmosphere, optics);
    mK2Valid = true;

    if (mCalibValid && mClipOn) {
        const auto power = [this](float kelvin) { return (TempToObjSig(kelvin) + mK2) / mK1; };
        mPowMaxClip = power(mCalibPar.TMaxClip) + kClipMargin;
        mPowMaxWarn = power(mCalibPar.TMaxWarn) + kClipMargin;
        mPowMinWarn = power(mCalibPar.TMinWarn) - kClipMargin;
        mPowMinClip = power(mCalibPar.TMinClip) - kClipMargin;
    } else {
        mPowMaxClip = POW_OVERFLOW;
        mPowMaxWarn = POW_OVERFLOW;
        mPowMinWarn = POW_UNDERFLOW;
        mPowMinClip = POW_UNDERFLOW;
    }
}

void CMeasureConv::DoUpdateUflwOflw() {
    double overflow = POW_OVERFLOW;
    double underflow = POW_UNDERFLOW;
    if (mClipOn) {
        double hi = 0.0;
        double lo = 0.0;
        if (mObjParValid && mK1 > 0.0) {
            hi = (TempToObjSig(kTopTemperature) + mK2) / mK1;
            lo = mK2 / mK1;
        } else if (mObjParValid) {
            hi = POW_OVERFLOW;
            lo = POW_OVERFLOW;
        }
        const double m = std::min(mPowMaxClip, hi);
        const double o = std::max(mPowMinClip, lo);
        overflow = m < POW_UNDERFLOW ? POW_UNDERFLOW : std::min(m, POW_OVERFLOW);
        underflow = o > POW_OVERFLOW ? POW_OVERFLOW : std::max(o, POW_UNDERFLOW);
    }
    // A raw limit of 0 is no limit, on either side.
    if (mAdjPar.ipixOverflow != IPIX_UNDEF) {
        overflow = std::min(overflow, ImgToPow(mAdjPar.ipixOverflow));
    }
    if (mAdjPar.ipixUnderflow != IPIX_UNDEF) {
        underflow = std::max(underflow, ImgToPow(mAdjPar.ipixUnderflow));
    }
    mPowOverflow = overflow;
    mPowUnderflow = underflow;
    mWarnHigh = std::min(mPowMaxWarn, mPowOverflow);
    mWarnLow = std::max(mPowMinWarn, mPowUnderflow);
}

}  // namespace VEXO
