#pragma once
// The frequency table through which the area shapes (box, circle, ellipse, line, polyline) compute their
// statistics: one count per raw 16-bit value, filled by a shape's pixel walk, then reduced to sample count,
// sums, isotherm coverage and median in one pass over the values between minimum and maximum.
//
// Counts are 32-bit: a frame of at most 65535 x 65535 pixels cannot wrap one. Each thread owns one table
// (ForThisThread), allocated on its first evaluation and reused after, so evaluations of different images on
// different threads never share counts and a warm evaluation allocates nothing.

#include <cstdint>
#include <memory>

namespace VEXO {

class CMeasureConv;

// The raw values the coverage counts: lo <= v <= hi. found: an isotherm 1 defined the band.
struct AreaIsoBand {
    bool found = false;
    std::uint32_t lo = 0;
    std::uint32_t hi = 65535;
};

// Sample count and sums of one evaluation; signal sums are exact up to double precision, temperature sums
// interpolate linearly inside blocks of 256 values.
struct AreaSums {
    std::int64_t n = 0;
    double s1 = 0.0;  // sum of raw values
    double t1 = 0.0;  // sum of temperatures (Kelvin)
    double s2 = 0.0;  // sum of squared raw values
    double t2 = 0.0;  // sum of squared temperatures
    std::uint64_t inBand = 0;
};

struct AreaFreqResult {
    AreaSums sums;
    std::int32_t median = 0;     // valid when sums.n > 0
    std::uint16_t coverage = 0;  // percent of counted pixels inside the band; valid when sums.n > 0
    int isoState = 0;            // 1 with an isotherm band, else 0
};

class CAreaFreqTable {
public:
    static constexpr unsigned kValues = 65536;
    static constexpr unsigned kBlock = 256;

    CAreaFreqTable();
    CAreaFreqTable(const CAreaFreqTable&) = delete;
    CAreaFreqTable& operator=(const CAreaFreqTable&) = delete;

    // The calling thread's table; every count is 0 between evaluations.
    static CAreaFreqTable& ForThisThread();

    // Starts a walk: no value counted, extremes reset. The counts must be 0 (End of the previous walk).
    void Begin();
    // Counts one pixel at (x, y) in visiting order. The undefined value 0 is not counted; the first pixel
    // with a repeated extreme keeps the position.
    void Count(std::uint16_t value, int x, int y) {
        if (value == 0) {
            return;
        }
        ++mCounts[value];
        if (!mAny) {
            mAny = true;
            mMin = mMax = value;
            mMinX = mMaxX = x;
            mMinY = mMaxY = y;
            return;
        }
        if (value > mMax) {
            mMax = value;
            mMaxX = x;
            mMaxY = y;
        }
        if (value < mMin) {
            mMin = value;
            mMinX = x;
            mMinY = y;
        }
    }
    // Sets the counts of the walk's range back to 0; Begin starts the next walk.
    void End();

    bool Counted() const { return mAny; }
    std::uint16_t Min() const { return mMin; }
    std::uint16_t Max() const { return mMax; }
    int MinX() const { return mMinX; }
    int MinY() const { return mMinY; }
    int MaxX() const { return mMaxX; }
    int MaxY() const { return mMaxY; }
    std::uint32_t CountOf(std::uint16_t value) const { return mCounts[value]; }

    // Reduces the counts of Min()..Max(): sums by blocks of kBlock values (conv converts the block
    // boundaries, see AreaTemp), the share in band and the median. Nothing counted: n = 0.
    AreaFreqResult Evaluate(const CMeasureConv& conv, const AreaIsoBand& band) const;

private:
    std::unique_ptr<std::uint32_t[]> mCounts;
    bool mAny = false;
    std::uint16_t mMin = 0;
    std::uint16_t mMax = 0;
    int mMinX = 0;
    int mMinY = 0;
    int mMaxX = 0;
    int mMaxY = 0;
};

// The area's conversion of a raw value: power, clipped, object signal, Kelvin; clip gets the converter's
// clip code.
double AreaTemp(const CMeasureConv& conv, long raw, int* clip);

}  // namespace VEXO
