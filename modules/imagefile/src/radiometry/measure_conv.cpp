#include <imagefile/radiometry/measure_conv.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

namespace VEXO {

namespace {

// Mode 0 linear, 1 with the non-linearity L around Obas, 2 by integration time and lens transmission.
enum LCORR_T : std::uint16_t { LCORR_LINEAR = 0, LCORR_NONLINEAR = 1, LCORR_INTEGRATION = 2 };
// Method 0 three constants R, B, F; method 2 four constants SP0, SP2, k1, k2.
enum CONVERSION_T : std::uint16_t { CONVERSION_RBF = 0, CONVERSION_HYPERCAL = 2 };

constexpr double kMinNonlinearDenominator = 1e-4;
constexpr double kMinIntegrationGain = 1e-4;
constexpr double kMinInverseGain = 1e-12;
constexpr double kExpLimit = 709.78;  // exp of more overflows a double

ADJUST_PAR_T DefaultAdjPar() {
    ADJUST_PAR_T adjust{};
    adjust.normGain = 1.0f;
    adjust.ipixUnderflow = CMeasureConv::IPIX_UNDERFLOW;
    adjust.ipixOverflow = 65534;
    return adjust;
}

// Truncated raw value -> 1..65535; NaN is no value.
long ClampRaw(double truncated) {
    if (std::isnan(truncated)) {
        return CMeasureConv::IPIX_UNDEF;
    }
    if (truncated < CMeasureConv::IPIX_UNDERFLOW) {
        return CMeasureConv::IPIX_UNDERFLOW;
    }
    if (truncated > CMeasureConv::IPIX_OVERFLOW) {
        return CMeasureConv::IPIX_OVERFLOW;
    }
    return static_cast<long>(truncated);
}

// Floor of the exponential term of method 0: it keeps the logarithm above 0 and the division below finite.
double RbfFloor(double f) {
    return f <= 1.0 ? 1.0002 : f * 1.0002;
}

double FiniteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

std::atomic<std::uint64_t> gRevision{0};

}  // namespace

double FastLog(double x) {
    constexpr std::uint64_t kExponentMask = std::uint64_t{0x7FF} << 52;
    constexpr std::uint64_t kHalfExponent = std::uint64_t{1022} << 52;
    constexpr double kSqrtHalf = 0.7071067811865476;
    constexpr double kLn2 = 0.6931471805599453;
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int e = static_cast<int>((bits & kExponentMask) >> 52) - 1022;
    const double m = std::bit_cast<double>((bits & ~kExponentMask) | kHalfExponent);
    const double s = (m - kSqrtHalf) / (m + kSqrtHalf);
    const double s2 = s * s;
    return (s * (2.88539129 + s2 * (0.961470632 + s2 * 0.598978649)) - 0.5 + e) * kLn2;
}

CMeasureConv::CMeasureConv(const ADJUST_PAR_T* adjust, const OBJECT_PAR_T* object, const TEMP_CALIB_T* calib,
                           const CALIB_INFO_T* calibInfo) {
    Init(adjust, object, calib, calibInfo);
}

int CMeasureConv::Init(const ADJUST_PAR_T* adjust, const OBJECT_PAR_T* object, const TEMP_CALIB_T* calib,
                       const CALIB_INFO_T* calibInfo) {
    // The clip-temperature powers, the underflow power and the warning limits stay until the derivation.
    mUsedAtmTao = 0.0;
    mK1Valid = false;
    mK1 = 0.0;
    mK2Valid = false;
    mK2 = 0.0;
    mClipOn = true;
    mPowOverflow = 0.0;
    mMeasAmbObjSig = -1.0;
    mAdjPar = adjust != nullptr ? *adjust : DefaultAdjPar();
    TakeObjPar(object);
    mCalibValid = calib != nullptr;
    mCalibPar = calib != nullptr ? *calib : TEMP_CALIB_T{};
    if (calibInfo != nullptr) {
        mCalibInfo = *calibInfo;
        mCalibInfoValid = true;
    }
    Derive();
    ++mInitCount;
    return 0;
}

void CMeasureConv::TakeObjPar(const OBJECT_PAR_T* object) {
    mObjParValid = object != nullptr;
    mObjPar = object != nullptr ? *object : OBJECT_PAR_T{};
    // NaN is raised as well: it would make every derived constant NaN.
    if (mObjParValid && !(mObjPar.emissivity >= MIN_EMISSIVITY)) {
        mObjPar.emissivity = static_cast<float>(MIN_EMISSIVITY);
    }
}

void CMeasureConv::Derive() {
    if (mObjParValid) {
        DoUpdateCalcConst();
        DoUpdateUflwOflw();
    }
    Touch();
}

void CMeasureConv::Touch() {
    mRevision = gRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CMeasureConv::SetAdjPar(const ADJUST_PAR_T* adjust) {
    if (adjust == nullptr) {
        return;
    }
    mAdjPar = *adjust;
    Derive();
}

void CMeasureConv::SetObjPar(const OBJECT_PAR_T* object) {
    TakeObjPar(object);
    if (object == nullptr) {
        Touch();
        return;
    }
    Derive();
}

void CMeasureConv::SetCalibPar(const TEMP_CALIB_T* calib) {
    mCalibValid = calib != nullptr;
    mCalibPar = calib != nullptr ? *calib : TEMP_CALIB_T{};
    if (calib == nullptr) {
        Touch();
        return;
    }
    Derive();
}

bool CMeasureConv::SetClipOn(bool on) {
    mClipOn = on;
    Derive();
    return true;
}

double CMeasureConv::SetMeasAmbObjSig(double signal) {
    const double previous = mMeasAmbObjSig;
    mMeasAmbObjSig = signal;
    return previous;
}

bool CMeasureConv::GetObjPar(OBJECT_PAR_T& object) const {
    if (!mObjParValid) {
        return false;
    }
    object = mObjPar;
    return true;
}

bool CMeasureConv::GetK1(double& k1) const {
    if (mK1Valid) {
        k1 = mK1;
    }
    return mK1Valid;
}

bool CMeasureConv::GetK2(double& k2) const {
    if (mK2Valid) {
        k2 = mK2;
    }
    return mK2Valid;
}

double CMeasureConv::ImgToPow(long raw, long offset, double gain) const {
    if (raw == IPIX_UNDEF) {
        return POW_UNDEF;
    }
    const long r = std::clamp<long>(raw, IPIX_UNDERFLOW, IPIX_OVERFLOW);
    switch (mAdjPar.typeOfLcorr) {
        case LCORR_LINEAR:
            return (static_cast<double>(r) + static_cast<double>(offset)) * gain;
        case LCORR_NONLINEAR: {
            const long fromBase = r - mAdjPar.Obas;
            const double d = 1.0 - static_cast<double>(static_cast<float>(fromBase) * mAdjPar.L);
            if (mAdjPar.L > 0.0f && d < kMinNonlinearDenominator) {
                return POW_OVERFLOW;
            }
            // Only a negative L reaches the pole itself (below the base): no power there.
            if (d == 0.0) {
                return POW_UNDEF;
            }
            return static_cast<double>(fromBase) * gain / d + static_cast<double>(offset);
        }
        case LCORR_INTEGRATION: {
            if (!mCalibInfoValid) {
                return POW_UNDEF;
            }
            const float g =
                (mAdjPar.ATSintegrationTime + mAdjPar.ATSintegrationTimeOffset) * mCalibInfo.lensTransm;
            if (static_cast<double>(g) < kMinIntegrationGain) {
                return POW_OVERFLOW;
            }
            const float signal = static_cast<float>(r) + mAdjPar.ATSoffsetDL;
            return static_cast<double>(signal) / static_cast<double>(g);
        }
        default:
            return POW_UNDEF;
    }
}

long CMeasureConv::PowToImg(double power, long offset, double gain) const {
    if (power == POW_UNDEF) {
        return IPIX_UNDEF;
    }
    const double off = static_cast<double>(offset);
    switch (mAdjPar.typeOfLcorr) {
        case LCORR_LINEAR:
            if (gain < kMinInverseGain) {
                return IPIX_UNDERFLOW;
            }
            return ClampRaw(std::trunc(power / gain - off + 0.5));
        case LCORR_NONLINEAR: {
            const double g = gain + static_cast<double>(mAdjPar.L) * (power - off);
            if (g < kMinInverseGain) {
                return IPIX_UNDERFLOW;
            }
            return ClampRaw(std::trunc((power - off) / g) + static_cast<double>(mAdjPar.Obas));
        }
        case LCORR_INTEGRATION:
            if (!mCalibInfoValid) {
                return IPIX_UNDEF;
            }
            return ClampRaw(
                std::trunc(power * (mAdjPar.ATSintegrationTime + mAdjPar.ATSintegrationTimeOffset) *
                               mCalibInfo.lensTransm -
                           mAdjPar.ATSoffsetDL));
        default:
            return IPIX_UNDEF;
    }
}

double CMeasureConv::PowToObjSig(double power) const {
    return mObjParValid ? power * mK1 - mK2 : 0.0;
}

double CMeasureConv::ObjSigToPow(double signal) const {
    if (!mObjParValid) {
        return POW_UNDEF;
    }
    return mK1 > 0.0 ? (signal + mK2) / mK1 : POW_OVERFLOW;
}

double CMeasureConv::ObjSigToDblTemp(double signal) const {
    if (!(mObjParValid && mCalibValid && signal > 0.0)) {
        return 0.0;
    }
    const TEMP_CALIB_T& c = mCalibPar;
    switch (c.typeOfConversion) {
        case CONVERSION_RBF: {
            const double f = c.F;
            const double floor = RbfFloor(f);
            double x = c.R / signal + f;
            if (x < floor) {
                x = floor;
            }
            // A signal so small that R / S is infinite is 0 K, as the limit says.
            if (!std::isfinite(x)) {
                return 0.0;
            }
            return FiniteOrZero(c.B / FastLog(x));
        }
        case CONVERSION_HYPERCAL: {
            const double y = c.hypercalSP2 * signal * signal + signal + c.hypercalSP0;
            if (!(y >= std::numeric_limits<double>::min()) || !std::isfinite(y)) {
                return 0.0;
            }
            return FiniteOrZero(1.0 / (c.hypercalk1 * FastLog(y) + c.hypercalk2));
        }
        default:
            return 0.0;
    }
}

double CMeasureConv::TempToObjSig(double kelvin) const {
    if (!(mObjParValid && mCalibValid && kelvin > 0.0)) {
        return 0.0;
    }
    const TEMP_CALIB_T& c = mCalibPar;
    switch (c.typeOfConversion) {
        case CONVERSION_RBF: {
            const double exponent = c.B / kelvin;
            if (!(exponent < kExpLimit)) {
                return 0.0;
            }
            const double f = c.F;
            const double q = std::max(std::exp(exponent), RbfFloor(f));
            return FiniteOrZero(c.R / (q - f));
        }
        case CONVERSION_HYPERCAL: {
            // Root of SP2 S^2 + S + SP0 - E = 0 written without the cancellation of (sqrt(D) - 1) / (2 SP2):
            // the same value, and SP2 = 0 gives the linear root E - SP0 instead of 0 / 0.
            if (c.hypercalk1 == 0.0f) {
                return 0.0;
            }
            const double e = std::exp((1.0 / kelvin - c.hypercalk2) * (1.0 / c.hypercalk1));
            const double constant = c.hypercalSP0 - e;
            const double discriminant = 1.0 - 4.0 * c.hypercalSP2 * constant;
            if (!(discriminant >= 0.0)) {
                return 0.0;
            }
            return FiniteOrZero(-2.0 * constant / (1.0 + std::sqrt(discriminant)));
        }
        default:
            return 0.0;
    }
}

double CMeasureConv::ClipPow(double power, int* state) const {
    if (!(mPowOverflow > POW_UNDERFLOW)) {
        if (state != nullptr) {
            *state = CLIP_NO_LIMITS;
        }
        return POW_UNDEF;
    }
    int clip = CLIP_WARNING;
    double clipped = power;
    if (!mClipOn || (power > mWarnLow && power < mWarnHigh)) {
        clip = CLIP_IN_RANGE;
    } else if (power > mPowOverflow) {
        clip = CLIP_OVERFLOW;
        clipped = mPowOverflow;
    } else if (power < mPowUnderflow) {
        clip = CLIP_UNDERFLOW;
        clipped = mPowUnderflow;
    }
    if (state != nullptr) {
        *state = clip;
    }
    return clipped;
}

double CMeasureConv::ImgToDblTemp(long raw, int* state) const {
    return ObjSigToDblTemp(PowToObjSig(ClipPow(ImgToPow(raw), state)));
}

long CMeasureConv::TempToImg(double kelvin) const {
    if (!mObjParValid) {
        return IPIX_UNDEF;
    }
    return PowToImg(ObjSigToPow(TempToObjSig(kelvin)));
}

}  // namespace VEXO
