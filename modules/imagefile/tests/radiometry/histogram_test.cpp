#include <imagefile/radiometry/histogram.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "../pixel_block_fixture.h"

namespace {

using VEXO::CHistogram;
using VEXO::CVexoRect;

const GEOMETRIC_INFO_T* Info(const std::vector<char>& block) {
    return reinterpret_cast<const GEOMETRIC_INFO_T*>(block.data());
}

std::vector<char> Frame(std::uint16_t width, std::uint16_t height, const pixel_test::PixelValue& value) {
    return pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(width, height, 2), value);
}

// The whole 16-bit range in 512 buckets of 128, as automatic presentation starts.
CHistogram Coarse() {
    CHistogram histogram;
    EXPECT_EQ(histogram.SetNumBuckets(512), VEXO::RES_OK);
    histogram.SetSpan(0, 128);
    return histogram;
}

TEST(Histogram, UniformFrameCountsEveryPixelInOneBucket) {
    for (const auto [width, height] : {std::array<std::uint16_t, 2>{640, 480}, {1280, 1024}}) {
        const std::vector<char> frame = Frame(width, height, [](int, int) { return 5000u; });
        CHistogram histogram = Coarse();
        ASSERT_EQ(histogram.CreateHistogram(Info(frame), CVexoRect(width, height)), VEXO::RES_OK);
        EXPECT_EQ(histogram.GetHistDataPtr()[5000 / 128], std::uint32_t{width} * height) << width;
        CVexoRect rect;
        histogram.GetRect(rect);
        EXPECT_EQ(rect, CVexoRect(width, height));
    }
}

TEST(Histogram, OutsideValuesGoToTheEndBucketsAndTheRectangleIsClipped) {
    // Row 0: 0, 99, 100, 139, 140, 60000; row 1 the same plus 1000.
    const std::array<std::uint32_t, 6> row = {0, 99, 100, 139, 140, 60000};
    const std::vector<char> frame =
        Frame(6, 2, [&row](int x, int y) { return row[static_cast<std::size_t>(x)] + 1000u * y; });
    CHistogram histogram;
    ASSERT_EQ(histogram.SetNumBuckets(4), VEXO::RES_OK);
    histogram.SetSpan(100, 10);  // covers 100 .. 139
    CVexoRect rect;
    rect.Set(-5, -5, 100, 0);  // only row 0 lies in the image
    ASSERT_EQ(histogram.CreateHistogram(Info(frame), rect), VEXO::RES_OK);
    const CHistogram::Count* counts = histogram.GetHistDataPtr();
    EXPECT_EQ(counts[0], 3u);  // 0, 99, 100
    EXPECT_EQ(counts[1], 0u);
    EXPECT_EQ(counts[3], 3u);  // 139, 140, 60000
    histogram.GetRect(rect);
    EXPECT_EQ(rect, CVexoRect(6, 1));
}

TEST(Histogram, ZeroSpanIsOneAndBucketCountIsLimited) {
    const std::vector<char> frame = Frame(4, 1, [](int x, int) { return 1000u * x; });
    CHistogram histogram;
    ASSERT_EQ(histogram.SetNumBuckets(4), VEXO::RES_OK);
    histogram.SetSpan(0, 0);
    EXPECT_EQ(histogram.GetBucketSpan(), 1u);
    ASSERT_EQ(histogram.CreateHistogram(Info(frame), CVexoRect(4, 1)), VEXO::RES_OK);
    EXPECT_EQ(histogram.GetHistDataPtr()[0], 1u);
    EXPECT_EQ(histogram.GetHistDataPtr()[3], 3u);
    EXPECT_EQ(histogram.SetNumBuckets(CHistogram::kMaxBuckets + 1), VEXO::ERR_OUT_OF_RANGE);
}

TEST(Histogram, RefusesMissingBucketsAndWrongImages) {
    const std::vector<char> frame = Frame(4, 2, [](int, int) { return 1u; });
    CHistogram fresh;
    EXPECT_EQ(fresh.CreateHistogram(Info(frame), CVexoRect(4, 2)), VEXO::ERR_WRONG_STATE);
    CHistogram histogram = Coarse();
    EXPECT_EQ(histogram.CreateHistogram(nullptr, CVexoRect(4, 2)), VEXO::ERR_BAD_POINTER);
    const std::vector<char> bytes =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(4, 2, 1), [](int, int) { return 1u; });
    EXPECT_EQ(histogram.CreateHistogram(Info(bytes), CVexoRect(4, 2)), VEXO::ERR_BAD_DATA);
}

TEST(Histogram, MaskCountsMarkedPixelsAndMustMatchTheImage) {
    const std::vector<char> frame =
        Frame(4, 2, [](int x, int y) { return 128u * static_cast<unsigned>(x + 4 * y); });
    const std::vector<char> mask = pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(4, 2, 1),
                                                              [](int x, int y) { return x == y ? 1u : 0u; });
    CHistogram histogram = Coarse();
    ASSERT_EQ(histogram.CreateHistogram(Info(frame), Info(mask)), VEXO::RES_OK);
    const CHistogram::Count* counts = histogram.GetHistDataPtr();
    EXPECT_EQ(std::accumulate(counts, counts + 512, 0u), 2u);
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(counts[5], 1u);

    const std::vector<char> narrow =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(3, 2, 1), [](int, int) { return 1u; });
    const std::vector<char> wide =
        pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(4, 2, 2), [](int, int) { return 1u; });
    for (const std::vector<char>* bad : {&narrow, &wide}) {
        EXPECT_EQ(histogram.CreateHistogram(Info(frame), Info(*bad)), VEXO::ERR_BAD_DATA);
    }
    EXPECT_EQ(counts[5], 1u);  // nothing changed
}

// A histogram of 512 buckets filled by hand over a 100 x 100 rectangle.
CHistogram Filled(const std::vector<std::pair<int, std::uint32_t>>& buckets) {
    CHistogram histogram = Coarse();
    for (const auto& [bucket, count] : buckets) {
        histogram.GetHistDataPtr()[bucket] = count;
    }
    histogram.SetRect(CVexoRect(100, 100));
    return histogram;
}

TEST(Histogram, MinMaxBucketsAndAutomaticLimits) {
    std::uint16_t low = 7;
    std::uint16_t high = 7;
    CHistogram ends = Filled({{0, 1}, {511, 1}});
    EXPECT_EQ(ends.FindMinMaxBucket(&low, &high, 0.0f), VEXO::RES_OK);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 511);

    // 10,000 pixels: 20 in bucket 10, 9,960 in 50, 20 in 90; 0.25 % is 25 pixels.
    CHistogram spread = Filled({{10, 20}, {50, 9960}, {90, 20}});
    EXPECT_EQ(spread.FindMinMaxBucket(&low, &high, 0.25f), VEXO::RES_OK);
    EXPECT_EQ(low, 50);
    EXPECT_EQ(high, 50);
    int lowLimit = 0;
    int highLimit = 0;
    EXPECT_EQ(spread.GetAutoSpanLimits(&lowLimit, &highLimit, 0.1f), VEXO::RES_OK);  // 10 pixels
    EXPECT_EQ(lowLimit, 10 * 128);
    EXPECT_EQ(highLimit, 91 * 128);

    // A percentage the pixels cannot meet.
    EXPECT_EQ(spread.FindMinMaxBucket(&low, &high, 200.0f), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 511);
    EXPECT_EQ(spread.FindMinMaxBucket(&low, &high, std::nanf("")), VEXO::ERR_BAD_DATA);

    CHistogram fresh;
    lowLimit = highLimit = -1;
    EXPECT_EQ(fresh.GetAutoSpanLimits(&lowLimit, &highLimit, 1.0f), VEXO::ERR_WRONG_STATE);
    EXPECT_EQ(lowLimit, -1);
    EXPECT_EQ(highLimit, -1);
    low = high = 7;
    EXPECT_EQ(fresh.FindMinMaxBucket(&low, &high, 1.0f), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(low, 7);
}

TEST(Histogram, HighResolutionInputsCentreOnThePopulatedRange) {
    std::vector<std::pair<int, std::uint32_t>> buckets;
    for (int b = 100; b <= 109; ++b) {
        buckets.push_back({b, 1000});
    }
    CHistogram histogram = Filled(buckets);
    std::uint16_t base = 0;
    std::uint16_t log2Span = 0;
    EXPECT_EQ(histogram.GetHighResHistInputs(&base, &log2Span, 0.0f), VEXO::RES_OK);
    EXPECT_EQ(base, 12416);
    EXPECT_EQ(log2Span, 2);

    CHistogram empty;
    EXPECT_EQ(empty.GetHighResHistInputs(&base, &log2Span, 0.0f), VEXO::ERR_BAD_DATA);
}

// 34 buckets of span 1 over [1, 33]: slice i of the distribution takes exactly bucket i + 1.
CHistogram PerSlice(const std::array<std::uint32_t, 32>& slices) {
    CHistogram histogram;
    EXPECT_EQ(histogram.SetNumBuckets(34), VEXO::RES_OK);
    histogram.SetSpan(0, 1);
    for (int i = 0; i < 32; ++i) {
        histogram.GetHistDataPtr()[i + 1] = slices[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(histogram.SetColorDistrFilterParam(0.0f), VEXO::RES_OK);
    return histogram;
}

std::array<std::uint8_t, 32> Distribute(CHistogram& histogram, int numColors, std::uint16_t linearPercent,
                                        std::uint16_t contrastStep = 0) {
    std::array<std::uint8_t, 32> distr{};
    EXPECT_EQ(histogram.CreateColorDistr(distr.data(), 1, 33, numColors, contrastStep, linearPercent,
                                         HIST_MODIFIER_LINEAR, 0),
              VEXO::RES_OK);
    return distr;
}

TEST(Histogram, ColourDistributionSharesLinearAndHistogramColours) {
    std::array<std::uint32_t, 32> one{};
    one[0] = 50;
    CHistogram first = PerSlice(one);
    const std::array<std::uint8_t, 32> distr = Distribute(first, 224, 30);
    EXPECT_EQ(distr[0], 159);
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(distr[static_cast<std::size_t>(i)], i <= 28 ? 2 : 3) << i;
    }

    struct Linear {
        int colors;
        int lastEntry;
    };
    for (const Linear c : {Linear{224, 7}, Linear{225, 8}}) {
        const std::array<std::uint8_t, 32> even = Distribute(first, c.colors, 100);
        EXPECT_EQ(std::accumulate(even.begin(), even.end(), 0), c.colors);
        EXPECT_EQ(even[0], 7);
        EXPECT_EQ(even[31], c.lastEntry);
    }

    // Equal weights with a percentage above 100 (taken as 100) and the contrast limit on.
    std::array<std::uint32_t, 32> flat;
    flat.fill(9);
    CHistogram equal = PerSlice(flat);
    const std::array<std::uint8_t, 32> limited = Distribute(equal, 224, 250, 4);
    EXPECT_EQ(std::accumulate(limited.begin(), limited.end(), 0), 224);
}

TEST(Histogram, ColourDistributionWithoutWeightLeavesTheOutput) {
    CHistogram empty = PerSlice({});
    std::array<std::uint8_t, 32> distr;
    distr.fill(42);
    EXPECT_EQ(empty.CreateColorDistr(distr.data(), 1, 33, 224, 0, 30, HIST_MODIFIER_SQRT, 0), VEXO::RES_OK);
    EXPECT_EQ(distr[0], 42);
    EXPECT_EQ(distr[31], 42);
    CHistogram none;
    EXPECT_EQ(none.CreateColorDistr(distr.data(), 1, 33, 224, 0, 30, HIST_MODIFIER_SQRT, 0),
              VEXO::ERR_BAD_DATA);
}

TEST(Histogram, ColourDistributionSaturatesASliceAtOneByte) {
    std::array<std::uint32_t, 32> one{};
    one[3] = 1;
    CHistogram histogram = PerSlice(one);
    const std::array<std::uint8_t, 32> distr = Distribute(histogram, 1000, 0);
    EXPECT_EQ(distr[3], 255);  // 1000 colours wanted; a wrapped byte would read 232
    EXPECT_EQ(distr[0], 0);
}

TEST(Histogram, SmoothingMovesFourteenPercentTowardsEachFrame) {
    std::array<std::uint32_t, 32> first{};
    first[0] = 100;
    first[31] = 100;
    CHistogram histogram = PerSlice(first);
    ASSERT_EQ(histogram.SetColorDistrFilterParam(0.86f), VEXO::RES_OK);
    std::array<std::uint8_t, 32> distr{};
    ASSERT_EQ(histogram.CreateColorDistr(distr.data(), 1, 33, 200, 0, 0, HIST_MODIFIER_LINEAR, 0),
              VEXO::RES_OK);
    EXPECT_EQ(distr[0], 100);
    // Next frame all in slice 0: the state moves from 100/100 to 114/86.
    histogram.GetHistDataPtr()[1] = 200;
    histogram.GetHistDataPtr()[32] = 0;
    ASSERT_EQ(histogram.CreateColorDistr(distr.data(), 1, 33, 200, 0, 0, HIST_MODIFIER_LINEAR, 0),
              VEXO::RES_OK);
    EXPECT_EQ(distr[0], 114);
    EXPECT_EQ(distr[31], 86);
    histogram.ResetColorDistrFilter();
    ASSERT_EQ(histogram.CreateColorDistr(distr.data(), 1, 33, 200, 0, 0, HIST_MODIFIER_LINEAR, 0),
              VEXO::RES_OK);
    EXPECT_EQ(distr[0], 200);

    for (const float bad : {-0.1f, 1.5f, std::nanf("")}) {
        EXPECT_EQ(histogram.SetColorDistrFilterParam(bad), VEXO::ERR_BAD_DATA) << bad;
    }
}

TEST(Histogram, CopiesOwnTheirCountsButNotTheRectangle) {
    CHistogram source = Filled({{3, 9}});
    source.SetBucketSpanFixed(true, 4);
    CHistogram copy(source);
    source.GetHistDataPtr()[3] = 0;
    EXPECT_EQ(copy.GetHistDataPtr()[3], 9u);
    CVexoRect rect;
    copy.GetRect(rect);
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_FALSE(copy.IsBucketSpanFixed());
    CHistogram assigned;
    assigned = source;
    EXPECT_TRUE(assigned.IsBucketSpanFixed());
    EXPECT_EQ(assigned.GetNumBuckets(), 512u);
}

TEST(Histogram, NaturalDistributionHasAnExactTotal) {
    const std::vector<float> equal(32, 1.0f);
    const std::vector<std::uint8_t> shares =
        VEXO::internal::DistributeNatural<std::uint8_t, float>(equal, 100);
    EXPECT_EQ(std::accumulate(shares.begin(), shares.end(), 0), 100);
    for (const std::uint8_t s : shares) {
        EXPECT_TRUE(s == 3 || s == 4);
    }
    // Weights that are not numbers count as 0; with none left the share is even.
    std::vector<float> broken(32, 0.0f);
    broken[0] = std::nanf("");
    broken[5] = 2.0f;
    const std::vector<std::uint8_t> one = VEXO::internal::DistributeNatural<std::uint8_t, float>(broken, 50);
    EXPECT_EQ(one[5], 50);
    EXPECT_EQ(one[0], 0);
    broken[5] = 0.0f;
    const std::vector<std::uint8_t> even = VEXO::internal::DistributeNatural<std::uint8_t, float>(broken, 64);
    EXPECT_EQ(even[0], 2);
    EXPECT_EQ(std::accumulate(even.begin(), even.end(), 0), 64);
}

}  // namespace
