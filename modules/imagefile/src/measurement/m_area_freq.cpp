#include <imagefile/measurement/m_area_freq.h>

#include <algorithm>
#include <cstring>

#include <imagefile/radiometry/measure_conv.h>

namespace VEXO {

CAreaFreqTable::CAreaFreqTable() : mCounts(std::make_unique<std::uint32_t[]>(kValues)) {}

CAreaFreqTable& CAreaFreqTable::ForThisThread() {
    thread_local CAreaFreqTable table;
    return table;
}

void CAreaFreqTable::Begin() {
    mAny = false;
    mMin = mMax = 0;
    mMinX = mMinY = mMaxX = mMaxY = 0;
}

void CAreaFreqTable::End() {
    if (mAny) {
        std::memset(&mCounts[mMin], 0, (static_cast<std::size_t>(mMax) - mMin + 1) * sizeof(mCounts[0]));
    }
    mAny = false;
}

double AreaTemp(const CMeasureConv& conv, long raw, int* clip) {
    const double power = conv.ClipPow(conv.ImgToPow(raw), clip);
    return static_cast<double>(conv.ObjSigToTemp(conv.PowToObjSig(power)));
}

AreaFreqResult CAreaFreqTable::Evaluate(const CMeasureConv& conv, const AreaIsoBand& band) const {
    AreaFreqResult out;
    out.isoState = band.found ? 1 : 0;
    if (!mAny) {
        return out;
    }
    AreaSums& s = out.sums;
    const std::uint32_t m = mMin;
    const std::uint32_t top = mMax;
    bool previousCounted = false;
    double t1 = 0.0;
    for (std::uint32_t b = m; b <= top; b += kBlock) {
        const std::uint32_t w = std::min<std::uint32_t>(kBlock, top - b + 1);
        // Exact: at most 2^32 counts per value, e^2 < 2^16, 256 values.
        std::uint64_t g = 0;
        std::uint64_t f = 0;
        std::uint64_t q = 0;
        std::uint64_t in = 0;
        for (std::uint32_t e = 0; e < w; ++e) {
            const std::uint64_t c = mCounts[b + e];
            g += c;
            f += e * c;
            q += std::uint64_t{e} * e * c;
            if (b + e >= band.lo && b + e <= band.hi) {
                in += c;
            }
        }
        if (g == 0) {
            previousCounted = false;
            continue;
        }
        const double t0 = previousCounted ? t1 : AreaTemp(conv, static_cast<long>(b), nullptr);
        t1 = AreaTemp(conv, static_cast<long>(b + w), nullptr);
        previousCounted = true;
        const double G = static_cast<double>(g);
        const double F = static_cast<double>(f);
        const double Q = static_cast<double>(q);
        const double B = static_cast<double>(b);
        const double W = static_cast<double>(w);
        const double dt = t1 - t0;
        s.n += static_cast<std::int64_t>(g);
        s.s1 += G * B + F;
        s.s2 += G * B * B + 2.0 * B * F + Q;
        s.t1 += G * t0 + F * dt / W;
        s.t2 += G * t0 * t0 + 2.0 * t0 * dt * F / W + dt * dt * Q / (W * W);
        s.inBand += in;
    }
    if (s.n <= 0) {
        return out;
    }
    out.coverage = static_cast<std::uint16_t>((100 * s.inBand) / static_cast<std::uint64_t>(s.n));
    const std::uint64_t half = static_cast<std::uint64_t>(s.n) / 2;
    std::uint64_t running = 0;
    std::uint32_t v = m;
    for (; v <= top; ++v) {
        running += mCounts[v];
        if (running >= half) {
            break;
        }
    }
    out.median = static_cast<std::int32_t>(v);
    if (v <= top && running == half) {
        std::uint32_t u = v + 1;
        while (u <= top && mCounts[u] == 0) {
            ++u;
        }
        out.median = static_cast<std::int32_t>((v + u + 1) / 2);
    }
    return out;
}

}  // namespace VEXO
