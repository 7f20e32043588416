#include <imagefile/measurement/m_area_stats.h>

#include <cmath>

#include <imagefile/radiometry/measure_conv.h>

namespace VEXO {

namespace {

constexpr int kStateValid = 1;
constexpr int kStateOver = 2;
constexpr int kStateUnder = 3;
constexpr int kStateOutside = 4;
constexpr int kStateWarn = 5;
constexpr int kStateApprox = 6;
constexpr int kStateDelta = 7;

bool IsDimension(int id) {
    return id == AREA_RES_DIM_STATE || (id >= AREA_RES_DIM_AREA && id <= AREA_RES_DIM_RADIUS_Y);
}

bool HasTemperature(int id) {
    return id == AREA_RES_VALUE || id == AREA_RES_MAX || id == AREA_RES_MIN || id == AREA_RES_AVG ||
           id == AREA_RES_SDEV || id == AREA_RES_MEDIAN;
}

int WithOverride(int own, int override) {
    if (override == 0) {
        return own;
    }
    if (own == kStateValid) {
        return override;
    }
    if (override == kStateApprox && (own == kStateOver || own == kStateUnder)) {
        return kStateApprox;
    }
    return own;
}

// The sample standard deviation of sums s1, s2 over n >= 2 samples; 0 when rounding leaves nothing.
double SampleDeviation(double s1, double s2, std::int64_t n) {
    const double count = static_cast<double>(n);
    const double radicand = (s2 - s1 * s1 / count) / (count - 1.0);
    return radicand > 0.0 ? std::sqrt(radicand) : 0.0;
}

}  // namespace

int CMAreaStats::ClipState(int clip) {
    switch (clip) {
        case CMeasureConv::CLIP_IN_RANGE:
            return kStateValid;
        case CMeasureConv::CLIP_OVERFLOW:
            return kStateOver;
        case CMeasureConv::CLIP_UNDERFLOW:
            return kStateUnder;
        case CMeasureConv::CLIP_WARNING:
            return kStateWarn;
        default:
            return 0;
    }
}

int CMAreaStats::CombineMinMaxStates(int a, int b) {
    if (a == b || b == kStateValid) {
        return a;
    }
    if (a == kStateValid) {
        return b;
    }
    if (a == kStateWarn) {
        return b;
    }
    if (b == kStateWarn) {
        return a;
    }
    if (a == kStateUnder && b == kStateOver) {
        return kStateWarn;
    }
    return 0;
}

void CMAreaStats::TakeWalk(const CAreaFreqTable& table, const CMeasureConv& conv, const AreaIsoBand& band) {
    mPresent = false;
    if (!table.Counted()) {
        return;
    }
    mRes.maxSignal = table.Max();
    mRes.maxX = table.MaxX();
    mRes.maxY = table.MaxY();
    mRes.minSignal = table.Min();
    mRes.minX = table.MinX();
    mRes.minY = table.MinY();
    const AreaFreqResult eval = table.Evaluate(conv, band);
    mSums = eval.sums;
    mRes.isoState = eval.isoState;
    if (eval.sums.n > 0) {
        mRes.isoCoverage = eval.coverage;
        mRes.medianSignal = eval.median;
    }
    mPresent = true;
}

void CMAreaStats::FinalCalc(const CMeasureConv& conv) {
    if (!mPresent) {
        mRes.maxSignal = mRes.minSignal = mRes.medianSignal = 0;
        mRes.avgSignal = mRes.sdevSignal = 0.0;
        mRes.maxTemp = mRes.minTemp = mRes.avgTemp = mRes.sdevTemp = mRes.medianTemp = 0.0;
        mRes.maxState = mRes.minState = mRes.avgState = mRes.sdevState = mRes.medianState = 0;
        mRes.isoState = 0;
        mRes.rawValue = 0;
        mRes.rawPresent = false;
        mRes.power = mRes.powerLoss = 0.0;
        mRes.powerValid = mRes.powerLossValid = 0;
        return;
    }
    int clip = 0;
    mRes.maxTemp = AreaTemp(conv, mRes.compMaxRaw != 0 ? mRes.compMaxRaw : mRes.maxSignal, &clip);
    mRes.maxState = ClipState(clip);
    clip = 0;
    mRes.minTemp = AreaTemp(conv, mRes.compMinRaw != 0 ? mRes.compMinRaw : mRes.minSignal, &clip);
    mRes.minState = ClipState(clip);
    const std::int64_t n = mSums.n;
    if (n > 0) {
        mRes.avgSignal = mSums.s1 / static_cast<double>(n);
        mRes.avgTemp = mSums.t1 / static_cast<double>(n);
        mRes.avgState = CombineMinMaxStates(mRes.minState, mRes.maxState);
        clip = 0;
        mRes.medianTemp = AreaTemp(conv, mRes.medianSignal, &clip);
        mRes.medianState = ClipState(clip);
    }
    if (n >= 2) {
        mRes.sdevSignal = SampleDeviation(mSums.s1, mSums.s2, n);
        mRes.sdevTemp = SampleDeviation(mSums.t1, mSums.t2, n);
        mRes.sdevState = mRes.avgState == kStateUnder ? kStateOver : mRes.avgState;
    } else {
        mRes.sdevSignal = 0.0;
        mRes.sdevTemp = 0.0;
        mRes.sdevState = 0;
    }
    mRes.sdevTemp.SetIsDiff(true);
}

int CMAreaStats::Query(int id, double* number, CTemperature* temp, const AreaQueryContext& ctx,
                       bool& written) const {
    written = false;
    const int unavailable = ctx.inImage ? 0 : kStateOutside;
    const int bit = IsDimension(id) ? AREA_RES_DIM_STATE : id;
    if (id <= 0 || (id > AREA_RES_DIM_STATE && !IsDimension(id)) || (ctx.calcMask & (1u << bit)) == 0) {
        return unavailable;
    }
    const bool asTemp = temp != nullptr;
    if (id == AREA_RES_MAXPOS || id == AREA_RES_MINPOS || (asTemp && !HasTemperature(id)) ||
        (id == AREA_RES_RAW && !mRes.rawPresent) || (id == AREA_RES_POWER && mRes.powerValid == 0) ||
        (id == AREA_RES_POWER_LOSS && mRes.powerLossValid == 0)) {
        return unavailable;
    }
    double value = 0.0;
    CTemperature t(0.0);
    int own = 0;
    switch (id) {
        case AREA_RES_VALUE:
            value = mRes.valueSignal, t = mRes.valueTemp, own = mRes.valueState;
            break;
        case AREA_RES_MAX:
            value = mRes.maxSignal, t = mRes.maxTemp, own = mRes.maxState;
            break;
        case AREA_RES_MIN:
            value = mRes.minSignal, t = mRes.minTemp, own = mRes.minState;
            break;
        case AREA_RES_AVG:
            value = mRes.avgSignal, t = mRes.avgTemp, own = mRes.avgState;
            break;
        case AREA_RES_SDEV:
            value = mRes.sdevSignal, t = mRes.sdevTemp, own = mRes.sdevState;
            break;
        case AREA_RES_MEDIAN:
            value = mRes.medianSignal, t = mRes.medianTemp, own = mRes.medianState;
            break;
        case AREA_RES_RAW:
            value = mRes.rawValue, own = kStateValid;
            break;
        case AREA_RES_ISO:
            value = mRes.isoCoverage, own = mRes.isoState;
            break;
        case AREA_RES_POWER:
            value = mRes.power;
            break;
        case AREA_RES_POWER_LOSS:
            value = mRes.powerLoss;
            break;
        case AREA_RES_DIM_AREA:
            value = mRes.dimArea;
            break;
        case AREA_RES_DIM_HEIGHT:
            value = mRes.dimHeight;
            break;
        case AREA_RES_DIM_WIDTH:
            value = mRes.dimWidth;
            break;
        case AREA_RES_DIM_LENGTH:
            value = mRes.dimLength;
            break;
        case AREA_RES_DIM_RADIUS:
            value = mRes.dimRadius;
            break;
        case AREA_RES_DIM_RADIUS_X:
            value = mRes.dimRadiusX;
            break;
        case AREA_RES_DIM_RADIUS_Y:
            value = mRes.dimRadiusY;
            break;
        default:
            break;
    }
    const bool shifted = asTemp && id != AREA_RES_SDEV && !ctx.isReference && ctx.referenceDelta != 0.0;
    if (shifted) {
        t = static_cast<double>(t) + ctx.referenceDelta;
    }
    if (asTemp) {
        *temp = t;
    } else {
        *number = value;
    }
    written = true;
    if (!ctx.inImage) {
        return kStateOutside;
    }
    if (IsDimension(id)) {
        if ((mRes.dimFlags & 1) == 0) {
            return 0;
        }
        return (mRes.dimFlags & 2) != 0 ? kStateValid : kStateApprox;
    }
    if (shifted) {
        return kStateDelta;
    }
    if (id == AREA_RES_POWER || id == AREA_RES_POWER_LOSS) {
        return ctx.stateOverride != 0 ? ctx.stateOverride : kStateValid;
    }
    return WithOverride(own, ctx.stateOverride);
}

int CMAreaStats::GetResult(int id, double& out, bool temperature, const AreaQueryContext& ctx) const {
    bool written = false;
    if (temperature && id != AREA_RES_ISO) {
        CTemperature t(0.0);
        const int state = Query(id, nullptr, &t, ctx, written);
        if (written) {
            out = static_cast<double>(t);
        }
        return state;
    }
    return Query(id, &out, nullptr, ctx, written);
}

int CMAreaStats::GetResult(int id, CTemperature& out, const AreaQueryContext& ctx) const {
    bool written = false;
    return Query(id, nullptr, &out, ctx, written);
}

bool CMAreaStats::GetMxMnPos(int id, int& x, int& y, std::uint16_t calcMask) const {
    if (id == AREA_RES_MAXPOS && (calcMask & (1u << AREA_RES_MAXPOS)) != 0) {
        x = mRes.maxX;
        y = mRes.maxY;
        return mRes.maxState != 0;
    }
    if (id == AREA_RES_MINPOS && (calcMask & (1u << AREA_RES_MINPOS)) != 0) {
        x = mRes.minX;
        y = mRes.minY;
        return mRes.minState != 0;
    }
    return false;
}

}  // namespace VEXO
