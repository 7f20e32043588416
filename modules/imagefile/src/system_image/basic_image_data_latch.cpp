// Level and span in signal, power and temperature. The latch type says which representation stays when the
// radiometric parameters change; every update recomputes the other two through the image's converter.

#include <imagefile/system_image/basic_image_data.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/system_image/system_image.h>
#include <vexo/platform/timeutil.h>

#include "basic_image_data_state.h"
#include "fixed_text.h"
#include "latch_calc.h"

using VEXO::CMeasureConv;
using VEXO::RESULT;
using namespace basic_image_data;
using namespace sysimg_latch;

namespace basic_image_data {

std::int32_t ToSignal16(long value) {
    return static_cast<std::int32_t>(std::clamp<long>(value, 0, 0xFFFF));
}

std::int32_t ToSignal16(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp(value, 0.0, 65535.0));
}

}  // namespace basic_image_data

namespace sysimg_latch {

std::int32_t Saturate32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t LowOf(std::int32_t level, std::int32_t span) {
    return Saturate32(std::int64_t{level} - span / 2);
}
std::int32_t HighOf(std::int32_t level, std::int32_t span) {
    return Saturate32(std::int64_t{level} + span / 2);
}
std::int32_t Mid(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>((std::int64_t{a} + b) / 2);
}
std::int32_t Diff(std::int32_t high, std::int32_t low) {
    return Saturate32(std::int64_t{high} - low);
}

double PowToTemp(const CMeasureConv& conv, double power) {
    return conv.ObjSigToDblTemp(conv.PowToObjSig(power));
}

double TempToPow(const CMeasureConv& conv, double temp, int* clip) {
    return conv.ClipPow(conv.ObjSigToPow(conv.TempToObjSig(temp)), clip);
}

RESULT CalcLatchedValues(const CMeasureConv& conv, Triplet t, unsigned latchType, int& clip) {
    clip = 0;
    switch (latchType) {
        case 0:
            t.power = conv.ClipPow(conv.ImgToPow(t.signal), &clip);
            t.temp = PowToTemp(conv, t.power);
            return VEXO::RES_OK;
        case 1:
            t.power = conv.ClipPow(t.power, &clip);
            t.signal = ToSignal16(conv.PowToImg(t.power));
            t.temp = PowToTemp(conv, t.power);
            return VEXO::RES_OK;
        case 2:
            t.power = TempToPow(conv, t.temp, &clip);
            t.signal = ToSignal16(conv.PowToImg(t.power));
            return VEXO::RES_OK;
        default:
            return VEXO::ERR_BAD_DATA;
    }
}

void Latch(const CMeasureConv& conv, Triplet t, unsigned latchType) {
    int clip = 0;
    CalcLatchedValues(conv, t, latchType, clip);
}

unsigned LatchTypeOfMode(LATCH_MODE_T mode, unsigned recordType) {
    switch (mode) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 2:
            return 1;
        default:
            return recordType;
    }
}

}  // namespace sysimg_latch

namespace {

long LocalUtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return 0;
    }
    return local.tm_gmtoff;
}

std::int16_t TimeZoneBiasNow() {
    return static_cast<std::int16_t>(LocalUtcOffsetSeconds() / -60);
}

std::uint32_t SecondsOf(double time) {
    if (!(time > 0.0)) {
        return 0;
    }
    return time >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(time);
}

constexpr DISTR_STATE_T kDistrRecalc = 1;
constexpr DISTR_STATE_T kDistrRecalled = 2;

bool IsLiveState(DISTR_STATE_T state) {
    return state == 0 || state == 4;
}

// The members of one floating representation of the scale (power or temperature) and the latch type that
// keeps it.
struct Scale {
    double BASIC_IMAGE_EXTRA_INFO_T::*low;
    double BASIC_IMAGE_EXTRA_INFO_T::*high;
    double BASIC_IMAGE_EXTRA_INFO_T::*level;
    double BASIC_IMAGE_EXTRA_INFO_T::*span;
    unsigned latchType;
};
using Extra = BASIC_IMAGE_EXTRA_INFO_T;
constexpr Scale kPowerScale{&Extra::lowP, &Extra::highP, &Extra::levelP, &Extra::spanP, 1};
constexpr Scale kTempScale{&Extra::lowT, &Extra::highT, &Extra::levelT, &Extra::spanT, 2};

void LatchEnds(const CMeasureConv& conv, Extra& x, unsigned latchType) {
    Latch(conv, {x.low, x.lowP, x.lowT}, latchType);
    Latch(conv, {x.high, x.highP, x.highT}, latchType);
}

// Sets the signal span around the signal level; power and temperature follow. With a latch the floating
// levels follow too and an odd span becomes even; answers whether a latch is on.
bool SetSignalSpan(const CMeasureConv& conv, Extra& x, PRES_PAR_T& present, unsigned latchType,
                   std::int32_t span) {
    present.span = span;
    x.low = LowOf(present.level, span);
    x.high = HighOf(present.level, span);
    x.lowP = x.lowT = x.highP = x.highT = 0.0;
    LatchEnds(conv, x, 0);
    x.spanP = x.highP - x.lowP;
    x.spanT = x.highT - x.lowT;
    if (latchType == 0) {
        return false;
    }
    present.span = Diff(x.high, x.low);
    x.levelP = (x.highP + x.lowP) / 2;
    x.levelT = (x.highT + x.lowT) / 2;
    return true;
}

// Centres the span of set on level; the signal level and the other representation's level follow.
void CenterLevelIn(const CMeasureConv& conv, Extra& x, PRES_PAR_T& present, const Scale& set,
                   const Scale& other, double level) {
    x.*set.level = level;
    x.*set.low = level - 0.5 * x.*set.span;
    x.*set.high = level + 0.5 * x.*set.span;
    LatchEnds(conv, x, set.latchType);
    present.level = Mid(x.low, x.high);
    x.*other.level = (x.*other.low + x.*other.high) / 2;
}

// Sets the span of set around its level; signal and the other representation follow in level and span.
void SetSpanIn(const CMeasureConv& conv, Extra& x, PRES_PAR_T& present, const Scale& set, const Scale& other,
               double span) {
    x.*set.span = span;
    x.*set.low = x.*set.level - span / 2;
    x.*set.high = x.*set.level + span / 2;
    LatchEnds(conv, x, set.latchType);
    present.span = Diff(x.high, x.low);
    x.*other.span = x.*other.high - x.*other.low;
    present.level = Mid(x.low, x.high);
    x.*other.level = (x.*other.high + x.*other.low) / 2;
}

}  // namespace

bool CBasicImageData::UpdatesBlocked() const {
    return (mRecord.distrData.errStatus & kErrStatusBlocking) != 0;
}

RESULT CBasicImageData::RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T source,
                                        LOCK_NOTIFY_T lockAndNotify) {
    const unsigned latchType = LatchTypeOfMode(mode, mRecord.adjustParams.typeOfLatchMode);
    const RESULT locked = LockImage(lockAndNotify);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    TEMP_CALIB_T& calib = mRecord.calibParams;
    const bool uncalibrated = calib.R == 0.0f && calib.B == 0.0f && calib.F == 0.0f;
    if (uncalibrated) {
        calib.R = 1.0f;  // gives the converter a usable curve
    }
    InitConvFromRecord();
    const CMeasureConv& conv = *mState->conv;
    BASIC_IMAGE_EXTRA_INFO_T& x = *GetExtraInfo();
    PRES_PAR_T& present = mRecord.presentParams;

    if (source != LATCH_LEVEL_SPAN_STORED) {
        x.low = LowOf(present.level, present.span);
        x.high = HighOf(present.level, present.span);
        x.lowP = x.levelP - 0.5 * x.spanP;
        x.highP = x.levelP + 0.5 * x.spanP;
        x.lowT = x.levelT - 0.5 * x.spanT;
        x.highT = x.levelT + 0.5 * x.spanT;
    }
    Latch(conv, {x.low, x.lowP, x.lowT}, latchType);
    Latch(conv, {x.high, x.highP, x.highT}, latchType);
    if (latchType != 0) {
        present.level = Mid(x.low, x.high);
        present.span = Diff(x.high, x.low);
    }
    x.spanP = x.highP - x.lowP;
    x.spanT = x.highT - x.lowT;
    x.levelP = (x.lowP + x.highP) * 0.5;
    x.levelT = (x.lowT + x.highT) * 0.5;
    Latch(conv, {x.imgLow, x.imgLowP, x.imgLowT}, latchType);
    Latch(conv, {x.imgHigh, x.imgHighP, x.imgHighT}, latchType);
    UnlockImage(lockAndNotify);

    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifyNode(mState->subRecords[kPresent]);
        NotifyNode(mState->extraInfo);
        if (uncalibrated) {
            NotifyNode(mState->subRecords[kCalib]);
        }
    }
    return VEXO::RES_OK;
}

template <class Change>
RESULT CBasicImageData::LockedUpdate(LOCK_NOTIFY_T lockAndNotify, Change&& change) {
    if (UpdatesBlocked()) {
        return VEXO::ERR_UNSUPPORTED;
    }
    const RESULT locked = LockImage(lockAndNotify);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    change(ValidConv(), *GetExtraInfo(), mRecord.presentParams);
    UnlockImage(lockAndNotify);
    return VEXO::RES_OK;
}

// ---- level

RESULT CBasicImageData::UpdateLevel(std::int32_t level, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            present.level = level;
            std::int32_t low = LowOf(level, present.span);
            std::int32_t high = HighOf(level, present.span);
            double lowP = 0.0;
            double lowT = 0.0;
            double highP = 0.0;
            double highT = 0.0;
            Latch(conv, {low, lowP, lowT}, 0);
            Latch(conv, {high, highP, highT}, 0);
            x.levelP = (lowP + highP) / 2;
            x.levelT = (lowT + highT) / 2;
            lowP = x.levelP - x.spanP / 2;
            highP = x.levelP + x.spanP / 2;
            lowT = x.levelT - x.spanT / 2;
            highT = x.levelT + x.spanT / 2;
            const unsigned latchType = mRecord.adjustParams.typeOfLatchMode;
            if (latchType != 0) {
                Latch(conv, {low, lowP, lowT}, latchType);
                Latch(conv, {high, highP, highT}, latchType);
                present.level = Mid(low, high);
                present.span = Diff(high, low);
            }
            x.low = low;
            x.lowP = lowP;
            x.lowT = lowT;
            x.high = high;
            x.highP = highP;
            x.highT = highT;
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    return RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, lockAndNotify);
}

RESULT CBasicImageData::UpdateLevelP(double level, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            CenterLevelIn(conv, x, present, kPowerScale, kTempScale, level);
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    return RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, lockAndNotify);
}

RESULT CBasicImageData::UpdateLevelT(double level, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            CenterLevelIn(conv, x, present, kTempScale, kPowerScale, level);
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    return RecalcLatchMode(3, LATCH_LEVEL_SPAN_DERIVE, lockAndNotify);
}

// ---- span

RESULT CBasicImageData::UpdateSpan(std::int32_t span, LOCK_NOTIFY_T lockAndNotify) {
    bool latched = false;
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            latched = SetSignalSpan(conv, x, present, mRecord.adjustParams.typeOfLatchMode, span);
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        if (latched) {
            NotifyNode(mState->subRecords[kPresent]);
        }
        NotifyNode(mState->extraInfo);
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::UpdateSpanP(double span, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            SetSpanIn(conv, x, present, kPowerScale, kTempScale, span);
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifyNode(mState->subRecords[kPresent]);
        NotifyNode(mState->extraInfo);
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::UpdateSpanT(double span, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            SetSpanIn(conv, x, present, kTempScale, kPowerScale, span);
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifyNode(mState->subRecords[kPresent]);
        NotifyNode(mState->extraInfo);
    }
    return VEXO::RES_OK;
}

// ---- ends of the scale

// Moves one end of the scale; the other end keeps its values unless the new end passes it, and then only
// its member of the same representation follows.
RESULT CBasicImageData::UpdateEnd(bool lowEnd, unsigned representation, double value,
                                  LOCK_NOTIFY_T lockAndNotify) {
    const RESULT updated = LockedUpdate(
        lockAndNotify, [&](const CMeasureConv& conv, BASIC_IMAGE_EXTRA_INFO_T& x, PRES_PAR_T& present) {
            Triplet self = lowEnd ? Triplet{x.low, x.lowP, x.lowT} : Triplet{x.high, x.highP, x.highT};
            Triplet other = lowEnd ? Triplet{x.high, x.highP, x.highT} : Triplet{x.low, x.lowP, x.lowT};
            const auto passes = [lowEnd](double mine, double theirs) {
                return lowEnd ? mine > theirs : mine < theirs;
            };
            double power = 0.0;
            switch (representation) {
                case 0:
                    self.signal = static_cast<std::int32_t>(value);
                    if (passes(self.signal, other.signal)) {
                        other.signal = self.signal;
                    }
                    power = conv.ClipPow(conv.ImgToPow(self.signal), nullptr);
                    self.power = power;
                    self.temp = PowToTemp(conv, power);
                    break;
                case 1:
                    self.power = value;
                    if (passes(value, other.power)) {
                        other.power = value;
                    }
                    power = conv.ClipPow(value, nullptr);
                    self.signal = ToSignal16(conv.PowToImg(power));
                    self.temp = PowToTemp(conv, power);
                    break;
                default:
                    self.temp = value;
                    if (passes(value, other.temp)) {
                        other.temp = value;
                    }
                    power = TempToPow(conv, value, nullptr);
                    self.signal = ToSignal16(conv.PowToImg(power));
                    self.power = power;
                    break;
            }
            present.level = Mid(x.low, x.high);
            present.span = Diff(x.high, x.low);
            const double lowPower = conv.ClipPow(x.lowP, nullptr);
            const double highPower = conv.ClipPow(x.highP, nullptr);
            x.levelP = (lowPower + highPower) / 2;
            x.spanP = highPower - lowPower;
            x.levelT = (x.lowT + x.highT) / 2;
            x.spanT = x.highT - x.lowT;
        });
    if (updated != VEXO::RES_OK) {
        return updated;
    }
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifySet(mState->levelSpanSet);
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::UpdateLow(std::int32_t low, LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEnd(true, 0, low, lockAndNotify);
}
RESULT CBasicImageData::UpdateLowP(double low, LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEnd(true, 1, low, lockAndNotify);
}
RESULT CBasicImageData::UpdateLowT(double low, LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEnd(true, 2, low, lockAndNotify);
}
RESULT CBasicImageData::UpdateHigh(std::int32_t high, LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEnd(false, 0, high, lockAndNotify);
}
RESULT CBasicImageData::UpdateHighP(double high, LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEnd(false, 1, high, lockAndNotify);
}
RESULT CBasicImageData::UpdateHighT(double high, LOCK_NOTIFY_T lockAndNotify) {
    return UpdateEnd(false, 2, high, lockAndNotify);
}

RESULT CBasicImageData::UpdateImgLow(unsigned latchType) {
    return UpdateImgEnd(true, latchType);
}

RESULT CBasicImageData::UpdateImgHigh(unsigned latchType) {
    return UpdateImgEnd(false, latchType);
}

RESULT CBasicImageData::UpdateImgEnd(bool lowEnd, unsigned latchType) {
    const RESULT locked = LockImage(LOCK_NOTIFY_LOCK);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    BASIC_IMAGE_EXTRA_INFO_T& x = *GetExtraInfo();
    Latch(ValidConv(),
          lowEnd ? Triplet{x.imgLow, x.imgLowP, x.imgLowT} : Triplet{x.imgHigh, x.imgHighP, x.imgHighT},
          latchType);
    UnlockImage(LOCK_NOTIFY_LOCK);
    NotifySet(mState->imgLowHighSet);
    return VEXO::RES_OK;
}

// ---- pixel limits, test pattern, frames

void CBasicImageData::SetIpixLimits(unsigned mode) {
    ADJUST_PAR_T& adjust = mRecord.adjustParams;
    if (mode == OVERUNDERFLOW_NONE) {
        adjust.ipixUnderflow = 0;
        adjust.ipixOverflow = 0xFFFF;
        return;
    }
    // Limits come from the calibration alone: default object, no clipping.
    CMeasureConv conv(&adjust, nullptr, &mRecord.calibParams, nullptr);
    conv.SetDefObjPar();
    conv.SetClipOn(false);
    adjust.ipixOverflow =
        mode == UNDERFLOW_ONLY
            ? 0xFFFF
            : static_cast<std::uint16_t>(ToSignal16(conv.TempToImg(mRecord.calibParams.TRed)));
    adjust.ipixUnderflow =
        mode == OVERFLOW_ONLY
            ? 0
            : static_cast<std::uint16_t>(ToSignal16(conv.TempToImg(mRecord.calibParams.TBlue)));
}

RESULT CBasicImageData::RecalcIpixOflwUflw(OVERUNDERFLOW_T mode, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT locked = LockImage(lockAndNotify);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    SetIpixLimits(mode);
    UnlockImage(lockAndNotify);
    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifyNode(mState->subRecords[kAdjust]);
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::DisplayTestPattern(std::int32_t level, std::int32_t span) {
    mRecord.distrData.errStatus = 0;
    UpdateLevel(level, LOCK_NOTIFY_NONE);
    SetSignalSpan(ValidConv(), *GetExtraInfo(), mRecord.presentParams, mRecord.adjustParams.typeOfLatchMode,
                  span);
    mRecord.adjustParams.ipixUnderflow = 0;
    mRecord.adjustParams.ipixOverflow = 0xFFFF;
    return VEXO::RES_OK;
}

RESULT CBasicImageData::FramegrabReady(unsigned channel, DISTR_STATE_T state, double captureTime,
                                       bool forceRecalc, LATCH_LEVEL_SPAN_T source, OVERUNDERFLOW_T mode,
                                       LOCK_NOTIFY_T lockAndNotify) {
    // Sensor nodes take their own locks: read them before taking the image's.
    std::vector<double> sensorValues;
    for (unsigned n = 0; n < mState->sensorCount; ++n) {
        VEXO::CResourceValue value;
        mState->sensors[n]->Get(value);
        sensorValues.push_back(value.GetDouble());
    }
    const RESULT locked = LockImage(lockAndNotify);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    IMAGEINFO_T& info = mRecord.imageInfo;
    ADJUST_PAR_T& adjust = mRecord.adjustParams;
    DISTR_DATA_T& distr = mRecord.distrData;
    info.imageTime = SecondsOf(captureTime);
    const double fraction = captureTime - std::floor(captureTime);
    info.imageMilliTime = std::isfinite(fraction) ? static_cast<std::uint32_t>(fraction * 1000.0) : 0;
    info.timeZoneBias = TimeZoneBiasNow();

    const bool offsetChanged = distr.curGlobalOffset != adjust.normOffset;
    if (offsetChanged) {
        adjust.normOffset = distr.curGlobalOffset;
    }
    bool recalc = false;
    bool adjustChanged = false;
    if (distr.curGlobalGain != adjust.normGain || std::isnan(distr.curGlobalGain) ||
        std::isnan(adjust.normGain)) {
        adjust.normGain = distr.curGlobalGain;
        recalc = adjustChanged = true;
    } else if (mode != mState->lastOverUnderflow) {
        recalc = adjustChanged = true;
    } else if (state == kDistrRecalc || !forceRecalc || offsetChanged) {
        recalc = true;
        adjustChanged = offsetChanged;
    }
    if (recalc) {
        RecalcLatchMode(3, source, LOCK_NOTIFY_NONE);
        SetIpixLimits(mode);
        mState->lastOverUnderflow = mode;
    }

    bool distrChanged = false;
    const bool visualChannel = channel == 1;
    if ((visualChannel && distr.visualImage == 0) ||
        (channel != 1 && channel <= 4 && distr.visualImage != 0)) {
        distr.visualImage = visualChannel ? 1 : 0;
        distr.distrLive = IsLiveState(state) ? 1 : 0;
        distrChanged = true;
    }
    const bool keepRecalled = distr.distrRecalled != 0 && state == kDistrRecalled;
    if (!keepRecalled) {
        if (distr.distrRecalled != 0) {
            sysimg::SetFixedText(distr.imgName, "Live");
            distr.distrRecalled = 0;
            distrChanged = true;
        }
        if (state == kDistrRecalc && distr.distrLive != 0) {
            distr.distrLive = 0;
            distrChanged = true;
        } else if (IsLiveState(state) && distr.distrLive == 0) {
            distr.distrLive = 1;
            distrChanged = true;
        }
    }
    if ((distr.errStatus & 0x01) != 0 && distr.visualImage == 0) {
        distr.errStatus = static_cast<std::int16_t>(distr.errStatus & ~0x01);
        distrChanged = true;
    }
    if (GetSystemImage() != nullptr) {
        GetSystemImage()->SetDistrState(state);
    }
    std::time_t seconds = 0;
    unsigned milliseconds = 0;
    unixmillitime(seconds, milliseconds);
    for (std::size_t n = 0; n < sensorValues.size(); ++n) {
        TEMP_SENSOR_ENTRY_T& entry = mRecord.extendedImageInfo.ts[n];
        entry.Temp = static_cast<float>(sensorValues[n]);
        entry.Time = static_cast<std::uint32_t>(seconds);
        entry.MilliTime = milliseconds;
        if (n < 7) {
            info.tsTemp[n] = entry.Temp;
        }
    }
    UnlockImage(lockAndNotify);

    if (lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifySet(mState->timeSet);
        if (adjustChanged) {
            NotifyNode(mState->subRecords[kAdjust]);
        }
        if (distrChanged) {
            NotifyNode(mState->subRecords[kDistr]);
        }
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::UpdateDistrState(DISTR_STATE_T state, const VEXO::CImageBuffer& buffer,
                                         bool keepOtherType, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT locked = LockImage(lockAndNotify);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    DISTR_DATA_T& distr = mRecord.distrData;
    BASIC_IMAGE_EXTRA_INFO_T& x = *GetExtraInfo();
    bool changed = false;
    if (state == kDistrRecalled) {
        distr.distrRecalled = 1;
        sysimg::SetFixedText(distr.imgName, buffer.GetName().AsChar(), 15);
        const char* mode = VEXO::CImageBuffer::GetFileModeName(buffer.GetFileMode());
        if (mode == nullptr) {
            mode = "";
        }
        sysimg::SetFixedText(x.imgType, std::strcmp(mode, "JPEG_no_IR") == 0 ? "JPEG_visual" : mode, 30);
        char* mine = distr.visualImage != 0 ? x.imgTypeVisual : x.imgTypeIR;
        char* theirs = distr.visualImage != 0 ? x.imgTypeIR : x.imgTypeVisual;
        std::memcpy(mine, x.imgType, sizeof x.imgType);
        if (!keepOtherType) {
            std::memset(theirs, 0, sizeof x.imgType);
        }
        distr.distrLive = 0;
        changed = true;
    } else {
        if (distr.distrRecalled != 0) {
            sysimg::SetFixedText(distr.imgName, "Live");
            distr.distrRecalled = 0;
            sysimg::SetFixedText(x.imgType, "");
            sysimg::SetFixedText(x.imgTypeIR, "");
            sysimg::SetFixedText(x.imgTypeVisual, "");
            changed = true;
        }
        if (IsLiveState(state)) {
            if (distr.distrLive == 0) {
                distr.distrLive = 1;
                sysimg::SetFixedText(distr.imgName, "Live");
                changed = true;
            }
        } else if (distr.distrLive == 1) {
            distr.distrLive = 0;
            changed = true;
        }
    }
    if (GetSystemImage() != nullptr) {
        GetSystemImage()->SetDistrState(state);
    }
    UnlockImage(lockAndNotify);
    if (changed && lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifyNode(mState->subRecords[kDistr]);
    }
    return VEXO::RES_OK;
}

RESULT CBasicImageData::UpdateErrStatus(std::int16_t value, std::int16_t mask, LOCK_NOTIFY_T lockAndNotify) {
    const RESULT locked = LockImage(lockAndNotify);
    if (locked != VEXO::RES_OK) {
        return locked;
    }
    const std::int16_t before = mRecord.distrData.errStatus;
    mRecord.distrData.errStatus = static_cast<std::int16_t>((value & mask) | (before & ~mask));
    const bool changed = mRecord.distrData.errStatus != before;
    UnlockImage(lockAndNotify);
    if (changed && lockAndNotify == LOCK_NOTIFY_LOCK) {
        NotifyNode(mState->subRecords[kDistr]);
    }
    return VEXO::RES_OK;
}

void CBasicImageData::ApplyTimeZoneBias() {
    mRecord.imageInfo.timeZoneBias = TimeZoneBiasNow();
}
