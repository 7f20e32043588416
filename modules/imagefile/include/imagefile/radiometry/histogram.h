#pragma once
// CHistogram: counts of the 16-bit raw signal of a thermal image in equal buckets, and what automatic
// presentation derives from them: the signal limits that leave a percentage of the pixels outside at each
// end, the base and bucket width of a finer histogram around the populated range, and the 32-slice colour
// distribution (histogram equalisation with a linear share, a compressing modifier, optional contrast
// limiting and smoothing over successive frames).
//
// Bucket k counts the values v with base + k x span <= v < base + (k + 1) x span; bucket 0 also counts every
// value below the base and the last bucket every value above the covered range. Counts are 32-bit, so a whole
// frame fits in one bucket. A histogram allocates only its bucket array (when SetNumBuckets grows it).

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/vexo_rect.h>
#include <vexo/result_codes.h>

// Compression of a slice's pixel count before colours are shared out.
enum HIST_MODIFIER_T : std::int32_t {
    HIST_MODIFIER_SQRT = 0,       // square root, rounded to nearest
    HIST_MODIFIER_CUBE_ROOT = 1,  // count^0.333, truncated
    HIST_MODIFIER_LN = 2,         // natural logarithm, truncated; 0 for counts 0 and 1
    HIST_MODIFIER_LOG10 = 3,      // base-10 logarithm, truncated; 0 for counts 0 and 1
    HIST_MODIFIER_CLIPPED = 4,    // the count, each bucket first limited to the clip count (when not 0)
    HIST_MODIFIER_LINEAR = 5,     // the count (and every higher value)
};

namespace VEXO {

class CHistogram {
public:
    using Count = std::uint32_t;
    // Buckets and bucket indices fit the 16-bit outputs of FindMinMaxBucket.
    static constexpr std::uint32_t kMaxBuckets = 65536;
    static constexpr int kSlices = 32;

    CHistogram() = default;
    // The copy owns its own counts; the rectangle is not copied and the fixed-span flag starts cleared.
    CHistogram(const CHistogram& other);
    // Reuses the own array when it is large enough; keeps the own rectangle; copies the fixed-span flag.
    CHistogram& operator=(const CHistogram& other);
    ~CHistogram();

    // Grows the array (zeroed) when n exceeds the capacity, else only sets the count in use and keeps the
    // counts. More than kMaxBuckets: ERR_OUT_OF_RANGE, nothing changed.
    RESULT Init(std::uint32_t n) { return SetNumBuckets(n); }
    RESULT SetNumBuckets(std::uint32_t n);

    std::uint32_t GetNumBuckets() const { return mNumBuckets; }
    std::int32_t GetBase() const { return mBase; }
    std::uint32_t GetBucketSpan() const { return mBucketSpan; }
    // The bucket array, for a routine that fills it by itself (then SetRect).
    Count* GetHistDataPtr() { return mData; }
    const Count* GetHistDataPtr() const { return mData; }
    void GetRect(CVexoRect& rect) const { rect = mRect; }
    void SetRect(const CVexoRect& rect) { mRect = rect; }
    // A span of 0 is taken as 1.
    void SetSpan(std::uint32_t base, std::uint32_t span);
    void SetBucketSpanFixed(bool fixed, int span) {
        mSpanFixed = fixed;
        mFixedSpan = span;
    }
    bool IsBucketSpanFixed() const { return mSpanFixed; }

    // Counts the 16-bit pixels inside rect (clipped to the image), which becomes the histogram's rectangle.
    // ERR_BAD_POINTER without an image, ERR_BAD_DATA for an image that is not 16-bit, ERR_WRONG_STATE
    // without buckets.
    RESULT CreateHistogram(const GEOMETRIC_INFO_T* image, const CVexoRect& rect);
    // Counts the pixels whose mask byte is not 0; the mask must be one byte per pixel and as large as the
    // image (ERR_BAD_DATA, nothing changed). The rectangle is left alone: the caller sets it.
    RESULT CreateHistogram(const GEOMETRIC_INFO_T* image, const GEOMETRIC_INFO_T* mask);

    // The buckets where the pixels below (above) them first exceed percent of the rectangle's pixels.
    // ERR_BAD_DATA with fewer than 2 buckets (outputs untouched), for a percentage that is not a number, or
    // when it cannot be met at both ends (outputs 0 and n - 1).
    RESULT FindMinMaxBucket(std::uint16_t* minBucket, std::uint16_t* maxBucket, float percent) const;
    // The signal limits of FindMinMaxBucket's buckets; ERR_WRONG_STATE before any bucket was allocated.
    RESULT GetAutoSpanLimits(int* low, int* high, float percent) const;
    // Base and log2 bucket span of a histogram of the same bucket count centred on the populated range of
    // this one (whose base is 0). The outputs are written even when FindMinMaxBucket fails.
    RESULT GetHighResHistInputs(std::uint16_t* newBase, std::uint16_t* log2Span, float percent);

    // The number of palette colours for each of 32 equal slices of [low, high]. contrastStep (signal) limits
    // the contrast when not 0; linearPercent (at most 100) of the colours are shared evenly. With no weight
    // at all the output is left as it was. ERR_BAD_DATA with fewer than 2 buckets, ERR_BAD_POINTER without an
    // output, ERR_BAD_PARAMETER for a negative colour count.
    RESULT CreateColorDistr(std::uint8_t* distr, int low, int high, int numColors, std::uint16_t contrastStep,
                            std::uint16_t linearPercent, HIST_MODIFIER_T modifier, std::uint32_t clipCount);

    // alpha in [0, 1] (else ERR_BAD_DATA): the weight of the previous distribution; 0 switches smoothing off.
    RESULT SetColorDistrFilterParam(float alpha);
    // The next distribution starts the smoothing afresh (after a break in the image sequence).
    void ResetColorDistrFilter() { mFilterPrimed = false; }

private:
    void CopyFrom(const CHistogram& other);
    // Bucket of every pixel for which take(index) is true; the counts are cleared first.
    template <typename Take>
    void Count16(const GEOMETRIC_INFO_T* image, int rowBegin, int rowEnd, int colBegin, int colEnd,
                 Take take);
    void SmoothWeights(std::int64_t* weights, std::int64_t& total);

    Count* mData = nullptr;
    std::uint32_t mCapacity = 0;
    std::uint32_t mNumBuckets = 0;
    std::int32_t mBase = 0;
    std::uint32_t mBucketSpan = 1;
    CVexoRect mRect;
    bool mFilterOn = true;
    bool mFilterPrimed = false;
    float mFilterState[kSlices] = {7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f,
                                   7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f,
                                   7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f, 7.0f};
    float mFilterAlpha = 0.86f;
    bool mSpanFixed = false;
    int mFixedSpan = 0;  // kept with the flag; nothing reads it
};

namespace internal {

// Shares total out over the weights in proportion, with an exact sum (each entry limited to Out's maximum).
// Weights that are negative or not finite count as 0; when no weight is left the share is even.
template <typename Out, typename Weight>
std::vector<Out> DistributeNatural(std::span<const Weight> weights, int total) {
    std::vector<Out> out(weights.size(), Out{0});
    const auto usable = [](Weight w) {
        const double d = static_cast<double>(w);
        return std::isfinite(d) && d > 0.0 ? d : 0.0;
    };
    double sum = 0.0;
    for (const Weight w : weights) {
        sum += usable(w);
    }
    const bool even = !(sum > 0.0) || !std::isfinite(sum);
    if (even) {
        sum = static_cast<double>(weights.size());
    }
    const long long limit = static_cast<long long>(std::numeric_limits<Out>::max());
    double fraction = 0.0;
    long long handedOut = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        fraction += (even ? 1.0 : usable(weights[i])) / sum;
        long long d = std::llround(static_cast<double>(total) * fraction) - handedOut;
        d = d < 0 ? 0 : (d > limit ? limit : d);
        out[i] = static_cast<Out>(d);
        handedOut += d;
    }
    return out;
}

}  // namespace internal

}  // namespace VEXO
