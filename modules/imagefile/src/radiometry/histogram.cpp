#include <imagefile/radiometry/histogram.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include <vexo/platform/syslog.h>

namespace VEXO {

namespace {

constexpr std::uint64_t kMaxSliceSum = std::numeric_limits<std::uint32_t>::max();

const std::uint16_t* PixelsOf(const GEOMETRIC_INFO_T* image) {
    return reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const char*>(image) + kGeometricInfoSize);
}

std::int64_t ApplyModifier(std::uint64_t sum, HIST_MODIFIER_T modifier) {
    const double count = static_cast<double>(sum);
    switch (modifier) {
        case HIST_MODIFIER_SQRT:
            return static_cast<std::int64_t>(std::floor(std::sqrt(count) + 0.5));
        case HIST_MODIFIER_CUBE_ROOT:
            return static_cast<std::int64_t>(std::pow(count, 0.333));
        case HIST_MODIFIER_LN:
            return sum <= 1 ? 0 : static_cast<std::int64_t>(std::log(count));
        case HIST_MODIFIER_LOG10:
            return sum <= 1 ? 0 : static_cast<std::int64_t>(std::log10(count));
        default:
            return static_cast<std::int64_t>(sum);
    }
}

}  // namespace

CHistogram::CHistogram(const CHistogram& other) {
    CopyFrom(other);
}

CHistogram& CHistogram::operator=(const CHistogram& other) {
    if (this != &other) {
        CopyFrom(other);
        mSpanFixed = other.mSpanFixed;
    }
    return *this;
}

CHistogram::~CHistogram() {
    delete[] mData;
}

void CHistogram::CopyFrom(const CHistogram& other) {
    if (mCapacity < other.mNumBuckets) {
        delete[] mData;
        mData = new Count[other.mNumBuckets]();
        mCapacity = other.mNumBuckets;
    }
    mNumBuckets = other.mNumBuckets;
    if (mNumBuckets != 0) {
        std::memcpy(mData, other.mData, sizeof(Count) * mNumBuckets);
    }
    mBase = other.mBase;
    mBucketSpan = other.mBucketSpan;
    mFilterOn = other.mFilterOn;
    mFilterPrimed = other.mFilterPrimed;
    std::copy(std::begin(other.mFilterState), std::end(other.mFilterState), std::begin(mFilterState));
    mFilterAlpha = other.mFilterAlpha;
}

RESULT CHistogram::SetNumBuckets(std::uint32_t n) {
    if (n > kMaxBuckets) {
        return ERR_OUT_OF_RANGE;
    }
    if (mCapacity < n) {
        Count* grown = new (std::nothrow) Count[n]();
        if (grown == nullptr) {
            return ERR_OUT_OF_MEMORY;
        }
        delete[] mData;
        mData = grown;
        mCapacity = n;
    }
    mNumBuckets = n;
    return RES_OK;
}

void CHistogram::SetSpan(std::uint32_t base, std::uint32_t span) {
    mBase = static_cast<std::int32_t>(base);
    mBucketSpan = std::max<std::uint32_t>(span, 1);
}

template <typename Take>
void CHistogram::Count16(const GEOMETRIC_INFO_T* image, int rowBegin, int rowEnd, int colBegin, int colEnd,
                         Take take) {
    std::fill_n(mData, mNumBuckets, Count{0});
    // Values are clamped into [0, upper] after the base is taken off, so every index lies in the array
    // whatever base, span and bucket count were set.
    const std::int64_t covered = std::int64_t{mNumBuckets} * mBucketSpan;
    const std::int32_t upper = static_cast<std::int32_t>(std::min<std::int64_t>(covered - 1, 0x7FFFFFFF));
    const std::int64_t base = mBase;
    const std::uint16_t* pixels = PixelsOf(image);
    const std::size_t width = image->imageWidth;
    const auto clamped = [base, upper](std::uint16_t v) {
        const std::int64_t d = std::int64_t{v} - base;
        return static_cast<std::uint32_t>(d < 0 ? 0 : (d > upper ? upper : d));
    };
    // Spans in use are powers of two: a shift instead of a division per pixel.
    if (std::has_single_bit(mBucketSpan)) {
        const int shift = std::countr_zero(mBucketSpan);
        for (int row = rowBegin; row < rowEnd; ++row) {
            const std::size_t rowStart = static_cast<std::size_t>(row) * width;
            for (int col = colBegin; col < colEnd; ++col) {
                if (take(rowStart + static_cast<std::size_t>(col))) {
                    ++mData[clamped(pixels[rowStart + static_cast<std::size_t>(col)]) >> shift];
                }
            }
        }
        return;
    }
    const std::uint32_t span = mBucketSpan;
    for (int row = rowBegin; row < rowEnd; ++row) {
        const std::size_t rowStart = static_cast<std::size_t>(row) * width;
        for (int col = colBegin; col < colEnd; ++col) {
            if (take(rowStart + static_cast<std::size_t>(col))) {
                ++mData[clamped(pixels[rowStart + static_cast<std::size_t>(col)]) / span];
            }
        }
    }
}

RESULT CHistogram::CreateHistogram(const GEOMETRIC_INFO_T* image, const CVexoRect& rect) {
    if (image == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (image->pixelSize != 2) {
        return ERR_BAD_DATA;
    }
    if (mData == nullptr || mNumBuckets == 0) {
        return ERR_WRONG_STATE;
    }
    CVexoRect inside = rect;
    inside.ClipTo(CVexoRect(image->imageWidth, image->imageHeight));
    Count16(image, inside.top, inside.top + std::max(inside.Height(), 0), inside.left,
            inside.left + std::max(inside.Width(), 0), [](std::size_t) { return true; });
    mRect = inside;
    return RES_OK;
}

RESULT CHistogram::CreateHistogram(const GEOMETRIC_INFO_T* image, const GEOMETRIC_INFO_T* mask) {
    if (image == nullptr || mask == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (image->pixelSize != 2 || mask->pixelSize != 1 || mask->imageWidth != image->imageWidth ||
        mask->imageHeight != image->imageHeight) {
        return ERR_BAD_DATA;
    }
    if (mData == nullptr || mNumBuckets == 0) {
        return ERR_WRONG_STATE;
    }
    const std::uint8_t* maskBytes = reinterpret_cast<const std::uint8_t*>(mask) + kGeometricInfoSize;
    Count16(image, 0, image->imageHeight, 0, image->imageWidth,
            [maskBytes](std::size_t index) { return maskBytes[index] != 0; });
    return RES_OK;
}

RESULT CHistogram::FindMinMaxBucket(std::uint16_t* minBucket, std::uint16_t* maxBucket, float percent) const {
    const std::uint32_t n = mNumBuckets;
    if (mData == nullptr || n <= 1) {
        return ERR_BAD_DATA;
    }
    if (minBucket == nullptr || maxBucket == nullptr) {
        return ERR_BAD_POINTER;
    }
    const float area =
        static_cast<float>(std::max(mRect.Width(), 0)) * static_cast<float>(std::max(mRect.Height(), 0));
    const float threshold = area * percent / 100.0f;
    if (std::isnan(threshold)) {
        return ERR_BAD_DATA;
    }
    // Truncated toward zero like the single-precision product it comes from, held in 64 bits.
    const std::int64_t t = static_cast<std::int64_t>(std::clamp(threshold, -1e18f, 1e18f));
    const auto exceeds = [t](std::uint64_t sum) { return static_cast<std::int64_t>(sum) > t; };

    std::uint64_t sum = mData[0];
    std::uint32_t low = 0;
    if (!exceeds(sum)) {
        for (std::uint32_t k = 1; k + 2 <= n; ++k) {
            sum += mData[k];
            low = k;
            if (exceeds(sum)) {
                break;
            }
        }
    }
    std::uint64_t sum2 = mData[n - 1];
    std::uint32_t high = n - 1;
    if (!exceeds(sum2) && n - 2 >= low) {
        for (std::uint32_t k = n - 2;; --k) {
            sum2 += mData[k];
            high = k;
            if (exceeds(sum2) || k == low) {
                break;
            }
        }
    }
    if (static_cast<std::int64_t>(std::min(sum, sum2)) < t) {
        *minBucket = 0;
        *maxBucket = static_cast<std::uint16_t>(n - 1);
        return ERR_BAD_DATA;
    }
    *minBucket = static_cast<std::uint16_t>(low);
    *maxBucket = static_cast<std::uint16_t>(high);
    return RES_OK;
}

RESULT CHistogram::GetAutoSpanLimits(int* low, int* high, float percent) const {
    if (mCapacity == 0) {
        return ERR_WRONG_STATE;
    }
    if (low == nullptr || high == nullptr) {
        return ERR_BAD_POINTER;
    }
    std::uint16_t minBucket = 0;
    std::uint16_t maxBucket = 0;
    const RESULT result = FindMinMaxBucket(&minBucket, &maxBucket, percent);
    if (result != RES_OK) {
        return result;
    }
    const auto limit = [this](std::int64_t bucket) {
        const std::int64_t v = std::int64_t{mBase} + std::int64_t{mBucketSpan} * bucket;
        return static_cast<int>(
            std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    *low = limit(minBucket);
    *high = limit(std::int64_t{maxBucket} + 1);
    return RES_OK;
}

RESULT CHistogram::GetHighResHistInputs(std::uint16_t* newBase, std::uint16_t* log2Span, float percent) {
    const std::uint32_t n = mNumBuckets;
    if (n == 0) {
        return ERR_BAD_DATA;
    }
    if (newBase == nullptr || log2Span == nullptr) {
        return ERR_BAD_POINTER;
    }
    std::uint16_t minBucket = 0;
    std::uint16_t maxBucket = 0;
    const RESULT result = FindMinMaxBucket(&minBucket, &maxBucket, percent);
    const std::uint64_t s = mBucketSpan;
    const std::uint16_t c = static_cast<std::uint16_t>(maxBucket + 1 - minBucket);
    const std::uint64_t h = std::min<std::uint64_t>(c * s / n + 1, s);
    unsigned k = 0;
    if (s > 1 && h > 1) {
        k = static_cast<unsigned>(std::bit_width(h - 1));  // smallest k >= 1 with 2^k >= h
    }
    const std::int64_t base = static_cast<std::int64_t>((std::uint64_t{c} / 2 + minBucket) * s) -
                              static_cast<std::int64_t>((std::uint64_t{n} << k) / 2);
    *newBase = static_cast<std::uint16_t>(base < 0 || base > 65535 ? 0 : base);
    *log2Span = static_cast<std::uint16_t>(k);
    return result;
}

void CHistogram::SmoothWeights(std::int64_t* weights, std::int64_t& total) {
    total = 0;
    for (int i = 0; i < kSlices; ++i) {
        if (mFilterPrimed) {
            mFilterState[i] =
                (1.0f - mFilterAlpha) * static_cast<float>(weights[i]) + mFilterAlpha * mFilterState[i];
            weights[i] = static_cast<std::int64_t>(mFilterState[i] + 0.5f);
        } else {
            mFilterState[i] = static_cast<float>(weights[i]);
        }
        total += weights[i];
    }
    mFilterPrimed = true;
}

RESULT CHistogram::CreateColorDistr(std::uint8_t* distr, int low, int high, int numColors,
                                    std::uint16_t contrastStep, std::uint16_t linearPercent,
                                    HIST_MODIFIER_T modifier, std::uint32_t clipCount) {
    const std::uint32_t n = mNumBuckets;
    if (mData == nullptr || n <= 1) {
        return ERR_BAD_DATA;
    }
    if (distr == nullptr) {
        return ERR_BAD_POINTER;
    }
    if (numColors < 0) {
        return ERR_BAD_PARAMETER;
    }
    const std::int64_t span = mBucketSpan;
    const std::int64_t width = std::int64_t{high} - low;
    const float sliceWidth = static_cast<float>(width) / kSlices;
    std::int64_t bucket = std::max<std::int64_t>(1, (std::int64_t{low} - mBase) / span);
    std::int64_t bound = mBase + bucket * span;
    const bool clip = modifier == HIST_MODIFIER_CLIPPED && clipCount != 0;

    std::int64_t weights[kSlices];
    std::int64_t total = 0;
    for (int i = 0; i < kSlices; ++i) {
        const float sliceEnd = static_cast<float>(low) + static_cast<float>(i + 1) * sliceWidth;
        std::uint64_t sum = 0;
        while (bucket <= std::int64_t{n} - 2 && sliceEnd > static_cast<float>(bound)) {
            const Count count = mData[bucket];
            sum += clip ? std::min(count, clipCount) : count;
            ++bucket;
            bound += span;
        }
        // Limited so that weight x colours stays inside 64 bits below.
        weights[i] = ApplyModifier(std::min(sum, kMaxSliceSum), modifier);
        total += weights[i];
    }

    if (contrastStep != 0) {
        // Kept within [0, total]: no weight exceeds the total, so a larger limit changes nothing.
        float limit = static_cast<float>(total) * static_cast<float>(width) / (contrastStep * 32.0f);
        limit = std::clamp(limit, 0.0f, static_cast<float>(total));
        const std::int64_t intLimit = static_cast<std::int64_t>(limit);
        int clipped = 0;
        std::int64_t pool = 0;
        for (std::int64_t& w : weights) {
            if (static_cast<float>(w) > limit) {
                ++clipped;
                pool += static_cast<std::int64_t>(static_cast<float>(w) - limit);
                w = intLimit;
            }
        }
        if (clipped < kSlices) {
            const std::int64_t share = pool / (kSlices - clipped);
            for (std::int64_t& w : weights) {
                w = static_cast<float>(w) < limit - static_cast<float>(share) ? w + share : intLimit;
            }
        }
        total = 0;
        for (const std::int64_t w : weights) {
            total += w;
        }
    }

    if (mFilterOn) {
        SmoothWeights(weights, total);
    }
    if (total <= 0) {
        return RES_OK;
    }

    const std::int64_t colors = numColors;
    std::int64_t linear = colors * std::min<std::uint16_t>(linearPercent, 100) / 100;
    std::int64_t byHistogram = colors - linear;
    int sum = 0;
    for (int i = 1; i <= kSlices; ++i) {
        const std::int64_t q = linear / (33 - i);
        linear -= q;
        std::int64_t h = 0;
        if (total > 0) {
            const std::int64_t product = weights[i - 1] * byHistogram;
            h = product / total;
            if (product % total > (total >> 1)) {
                ++h;
            }
            h = std::min(h, byHistogram);
            total -= weights[i - 1];
            byHistogram -= h;
        }
        // A slice that would need more than a byte holds 255, never a wrapped count.
        distr[i - 1] = static_cast<std::uint8_t>(std::min<std::int64_t>(q + h, 255));
        sum += distr[i - 1];
    }
    if (sum != numColors) {
        SysLogExt::PrintF(3, "CHistogram::CreateColorDistr: %d colours distributed, the palette has %d", sum,
                          numColors);
    }
    return RES_OK;
}

RESULT CHistogram::SetColorDistrFilterParam(float alpha) {
    if (!(alpha >= 0.0f && alpha <= 1.0f)) {
        return ERR_BAD_DATA;
    }
    mFilterAlpha = alpha;
    mFilterOn = alpha != 0.0f;
    return RES_OK;
}

}  // namespace VEXO
