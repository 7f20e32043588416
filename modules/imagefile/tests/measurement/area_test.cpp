#include <imagefile/measurement/m_area_freq.h>
#include <imagefile/measurement/m_area_stats.h>
#include <imagefile/radiometry/measure_conv.h>

#include "measure_image_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using VEXO::AreaIsoBand;
using VEXO::AreaQueryContext;
using VEXO::CAreaFreqTable;
using VEXO::CMAreaStats;
using VEXO::CMeasureConv;
using VEXO::CTemperature;

using measure_image::PlainConv;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> pixels;
    std::uint16_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Row-major walk over the whole image, the order a box visits.
void Walk(CAreaFreqTable& table, const Image& image) {
    table.Begin();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            table.Count(image.at(x, y), x, y);
        }
    }
}

CMAreaStats Evaluate(const Image& image, const CMeasureConv& conv, const AreaIsoBand& band = {}) {
    CAreaFreqTable& table = CAreaFreqTable::ForThisThread();
    Walk(table, image);
    CMAreaStats stats;
    stats.TakeWalk(table, conv, band);
    table.End();
    stats.FinalCalc(conv);
    return stats;
}

// A 9 x 7 image whose values span several 256-value blocks, with undefined pixels and a repeated maximum and
// minimum.
Image Synthetic() {
    Image image{9, 7, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.pixels.push_back(static_cast<std::uint16_t>(900 + ((x * 37 + y * 101) % 23) * 41));
        }
    }
    image.pixels[3] = 0;
    image.pixels[40] = 0;
    image.pixels[10] = 2500;
    image.pixels[50] = 2500;
    image.pixels[20] = 700;
    image.pixels[30] = 700;
    return image;
}

struct Plain {
    std::int64_t n = 0;
    int max = 0, maxX = 0, maxY = 0, min = 65536, minX = 0, minY = 0;
    double avg = 0, sdev = 0, avgT = 0, sdevT = 0;
    std::vector<int> sorted;
};

Plain PlainLoop(const Image& image, const CMeasureConv& conv) {
    Plain p;
    double s1 = 0, s2 = 0, t1 = 0, t2 = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int v = image.at(x, y);
            if (v == 0) {
                continue;
            }
            ++p.n;
            if (v > p.max) {
                p.max = v, p.maxX = x, p.maxY = y;
            }
            if (v < p.min) {
                p.min = v, p.minX = x, p.minY = y;
            }
            const double t = conv.ImgToDblTemp(v, nullptr);
            s1 += v, s2 += double(v) * v, t1 += t, t2 += t * t;
            p.sorted.push_back(v);
        }
    }
    std::sort(p.sorted.begin(), p.sorted.end());
    const double n = static_cast<double>(p.n);
    p.avg = s1 / n;
    p.avgT = t1 / n;
    p.sdev = std::sqrt((s2 - s1 * s1 / n) / (n - 1));
    p.sdevT = std::sqrt((t2 - t1 * t1 / n) / (n - 1));
    return p;
}

TEST(AreaStatistics, MatchAPlainLoopOverTheConvertedTemperatures) {
    const CMeasureConv conv = PlainConv();
    const Image image = Synthetic();
    const CMAreaStats stats = Evaluate(image, conv);
    const Plain p = PlainLoop(image, conv);
    const auto& r = stats.Results();

    ASSERT_TRUE(stats.Present());
    EXPECT_EQ(stats.Sums().n, p.n);
    EXPECT_EQ(r.maxSignal, p.max);
    EXPECT_EQ(r.maxX, p.maxX);
    EXPECT_EQ(r.maxY, p.maxY);
    EXPECT_EQ(r.minSignal, p.min);
    EXPECT_EQ(r.minX, p.minX);
    EXPECT_EQ(r.minY, p.minY);
    EXPECT_NEAR(r.avgSignal, p.avg, 1e-9);
    EXPECT_NEAR(r.sdevSignal, p.sdev, 1e-6);
    // Temperatures inside a 256-value block are interpolated between its boundaries: within the chord error
    // of this steep calibration.
    EXPECT_NEAR(static_cast<double>(r.avgTemp), p.avgT, 0.25);
    EXPECT_NEAR(static_cast<double>(r.sdevTemp), p.sdevT, 0.25);
    EXPECT_TRUE(r.sdevTemp.GetIsDiff());
    EXPECT_DOUBLE_EQ(static_cast<double>(r.maxTemp), conv.ImgToDblTemp(p.max, nullptr));
    EXPECT_DOUBLE_EQ(static_cast<double>(r.minTemp), conv.ImgToDblTemp(p.min, nullptr));
    EXPECT_EQ(r.maxState, 1);
    EXPECT_EQ(r.minState, 1);
    EXPECT_EQ(r.avgState, 1);
    EXPECT_EQ(r.sdevState, 1);
    // Median: the (n/2)-th smallest value, halfway up to the next one when the count lands exactly on it.
    const auto half = static_cast<std::size_t>(p.n / 2);
    const int expectMedian = p.sorted[half - 1] == p.sorted[half]
                                 ? p.sorted[half - 1]
                                 : (p.sorted[half - 1] + p.sorted[half] + 1) / 2;
    EXPECT_EQ(r.medianSignal, expectMedian);
    EXPECT_EQ(r.isoCoverage, 100);
    EXPECT_EQ(r.isoState, 0);
}

// Values on block boundaries (minimum + k x 256) are converted, not interpolated: the temperature sums are
// those of the plain loop.
TEST(AreaStatistics, BlockBoundaryValuesConvertExactly) {
    const CMeasureConv conv = PlainConv();
    Image image{5, 2, {1000, 1256, 0, 1768, 1000, 2024, 1256, 1256, 3048, 1000}};
    const CMAreaStats stats = Evaluate(image, conv);
    const Plain p = PlainLoop(image, conv);
    EXPECT_NEAR(static_cast<double>(stats.Results().avgTemp), p.avgT, 1e-9);
    EXPECT_NEAR(static_cast<double>(stats.Results().sdevTemp), p.sdevT, 1e-6);
}

TEST(AreaStatistics, TableIsZeroAgainAfterAWalk) {
    const CMeasureConv conv = PlainConv();
    const Image image = Synthetic();
    Evaluate(image, conv);
    const CAreaFreqTable& table = CAreaFreqTable::ForThisThread();
    for (unsigned v = 0; v < CAreaFreqTable::kValues; ++v) {
        ASSERT_EQ(table.CountOf(static_cast<std::uint16_t>(v)), 0u) << v;
    }
}

struct MedianCase {
    std::vector<std::uint16_t> values;
    int median;
};

TEST(AreaStatistics, MedianRule) {
    const CMeasureConv conv = PlainConv();
    const MedianCase cases[] = {
        {{1001, 1002, 1003, 1004}, 1003}, {{1001, 1002, 1003, 1004, 1005}, 1003},
        {{1001, 1001, 1001, 1003}, 1001}, {{1001, 1001, 1002, 1003, 1003}, 1002},
        {{1004, 1001, 1003, 1002}, 1003}, {{1500}, 1500},
    };
    for (const MedianCase& c : cases) {
        Image image{static_cast<int>(c.values.size()), 1, c.values};
        EXPECT_EQ(Evaluate(image, conv).Results().medianSignal, c.median) << c.values.size();
    }
}

TEST(AreaStatistics, OnePixelAndAllUndefined) {
    const CMeasureConv conv = PlainConv();
    const CMAreaStats one = Evaluate(Image{3, 1, {0, 1234, 0}}, conv);
    EXPECT_TRUE(one.Present());
    EXPECT_DOUBLE_EQ(one.Results().avgSignal, 1234.0);
    EXPECT_EQ(one.Results().medianSignal, 1234);
    EXPECT_EQ(one.Results().sdevSignal, 0.0);
    EXPECT_EQ(one.Results().sdevState, 0);
    EXPECT_EQ(one.Results().maxX, 1);
    EXPECT_EQ(one.Results().minX, 1);

    CMAreaStats none = Evaluate(Image{2, 2, {0, 0, 0, 0}}, conv);
    EXPECT_FALSE(none.Present());
    const auto& r = none.Results();
    EXPECT_EQ(r.maxSignal, 0);
    EXPECT_EQ(r.minSignal, 0);
    EXPECT_EQ(r.medianSignal, 0);
    EXPECT_EQ(static_cast<double>(r.maxTemp), 0.0);
    EXPECT_EQ(r.maxState + r.minState + r.avgState + r.sdevState + r.medianState, 0);
}

// 307,200 equal pixels: a 16-bit count would wrap (or saturate) here.
TEST(AreaStatistics, FlatVgaAreaCountsEveryPixel) {
    const CMeasureConv conv = PlainConv();
    Image image{640, 480, std::vector<std::uint16_t>(640 * 480, 2000)};
    CAreaFreqTable& table = CAreaFreqTable::ForThisThread();
    Walk(table, image);
    EXPECT_EQ(table.CountOf(2000), 640u * 480u);
    CMAreaStats stats;
    stats.TakeWalk(table, conv, AreaIsoBand{true, 2000, 65535});
    table.End();
    stats.FinalCalc(conv);
    EXPECT_EQ(stats.Sums().n, 640 * 480);
    EXPECT_DOUBLE_EQ(stats.Results().avgSignal, 2000.0);
    EXPECT_EQ(stats.Results().medianSignal, 2000);
    EXPECT_EQ(stats.Results().sdevSignal, 0.0);
    EXPECT_EQ(stats.Results().isoCoverage, 100);
    EXPECT_EQ(stats.Results().isoState, 1);
    EXPECT_NEAR(static_cast<double>(stats.Results().avgTemp), conv.ImgToDblTemp(2000, nullptr), 1e-9);
}

TEST(AreaStatistics, CoverageCountsThePixelsInTheIsothermBand) {
    const CMeasureConv conv = PlainConv();
    const Image image = Synthetic();
    const std::uint32_t level = 1500;
    const CMAreaStats above = Evaluate(image, conv, AreaIsoBand{true, level, 65535});
    const CMAreaStats interval = Evaluate(image, conv, AreaIsoBand{true, 1000, 2000});
    std::int64_t n = 0, inAbove = 0, inInterval = 0;
    for (std::uint16_t v : image.pixels) {
        if (v != 0) {
            ++n;
            inAbove += v >= level;
            inInterval += v >= 1000 && v <= 2000;
        }
    }
    EXPECT_EQ(above.Results().isoCoverage, 100 * inAbove / n);
    EXPECT_EQ(interval.Results().isoCoverage, 100 * inInterval / n);
    EXPECT_EQ(above.Results().isoState, 1);
}

TEST(AreaStatistics, CombiningTheExtremesStates) {
    struct Case {
        int min, max, expect;
    };
    const Case cases[] = {{1, 1, 1}, {3, 2, 5}, {2, 2, 2}, {0, 2, 0}, {1, 3, 3}, {2, 1, 2},
                          {5, 2, 2}, {3, 5, 3}, {2, 3, 0}, {4, 1, 4}, {0, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CMAreaStats::CombineMinMaxStates(c.min, c.max), c.expect) << c.min << " " << c.max;
    }
}

TEST(AreaStatistics, ClippedExtremesGiveTheAverageAndDeviationStates) {
    const CMeasureConv conv = PlainConv();
    const long hot = conv.TempToImg(1200.0);
    const long cold = conv.TempToImg(150.0);
    ASSERT_GT(hot, 0);
    ASSERT_GT(cold, 0);
    const auto h = static_cast<std::uint16_t>(hot);
    const auto c = static_cast<std::uint16_t>(cold);
    const CMAreaStats both = Evaluate(Image{3, 1, {c, 1000, h}}, conv);
    EXPECT_EQ(both.Results().maxState, 2);
    EXPECT_EQ(both.Results().minState, 3);
    EXPECT_EQ(both.Results().avgState, 5);
    const CMAreaStats under = Evaluate(Image{2, 1, {c, static_cast<std::uint16_t>(c + 1)}}, conv);
    EXPECT_EQ(under.Results().avgState, 3);
    EXPECT_EQ(under.Results().sdevState, 2);
}

TEST(AreaStatistics, QueriesFollowMaskImageOverrideAndReference) {
    const CMeasureConv conv = PlainConv();
    CMAreaStats stats = Evaluate(Synthetic(), conv);
    const auto& r = stats.Results();
    AreaQueryContext ctx;
    ctx.calcMask = CMAreaStats::kValidCalcMask;

    double d = -1;
    EXPECT_EQ(stats.GetResult(2, d, false, ctx), 1);
    EXPECT_EQ(d, r.maxSignal);
    CTemperature t(0.0);
    EXPECT_EQ(stats.GetResult(2, t, ctx), 1);
    EXPECT_EQ(static_cast<double>(t), static_cast<double>(r.maxTemp));

    // Bit cleared or a result the area never has: output untouched.
    AreaQueryContext noMax = ctx;
    noMax.calcMask &= ~(1u << 2);
    d = -1;
    EXPECT_EQ(stats.GetResult(2, d, false, noMax), 0);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(stats.GetResult(9, d, false, ctx), 0);
    EXPECT_EQ(stats.GetResult(3, d, false, ctx), 0);
    EXPECT_EQ(stats.GetResult(14, d, false, ctx), 0);
    EXPECT_EQ(stats.GetResult(11, d, true, ctx), 0);
    EXPECT_EQ(d, -1);

    // Outside the image: 4, the value still written.
    AreaQueryContext outside = ctx;
    outside.inImage = false;
    EXPECT_EQ(stats.GetResult(6, d, false, outside), 4);
    EXPECT_EQ(d, r.avgSignal);
    EXPECT_EQ(stats.GetResult(9, d, false, outside), 4);

    // Reference delta: shifted temperatures with state 7, never the deviation.
    AreaQueryContext ref = ctx;
    ref.referenceDelta = 2.5;
    EXPECT_EQ(stats.GetResult(2, t, ref), 7);
    EXPECT_DOUBLE_EQ(static_cast<double>(t), static_cast<double>(r.maxTemp) + 2.5);
    EXPECT_EQ(stats.GetResult(7, t, ref), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(t), static_cast<double>(r.sdevTemp));
    EXPECT_EQ(stats.GetResult(2, d, false, ref), 1);
    ref.isReference = true;
    EXPECT_EQ(stats.GetResult(2, t, ref), 1);

    // The override replaces a valid state; 6 also a clipped one.
    AreaQueryContext over = ctx;
    over.stateOverride = 8;
    EXPECT_EQ(stats.GetResult(6, d, false, over), 8);
    stats.Results().avgState = 2;
    EXPECT_EQ(stats.GetResult(6, d, false, over), 2);
    over.stateOverride = 6;
    EXPECT_EQ(stats.GetResult(6, d, false, over), 6);

    // Isotherm coverage ignores the temperature flag.
    EXPECT_EQ(stats.GetResult(10, d, true, ctx), 0);
    EXPECT_EQ(d, 100);
}

TEST(AreaStatistics, DimensionStateFromItsFlags) {
    CMAreaStats stats;
    AreaQueryContext ctx;
    ctx.calcMask = CMAreaStats::kValidCalcMask;
    stats.Results().dimArea = 12.5;
    const std::pair<std::uint16_t, int> cases[] = {{0, 0}, {1, 6}, {3, 1}};
    for (const auto& [flags, state] : cases) {
        stats.Results().dimFlags = flags;
        double d = -1;
        EXPECT_EQ(stats.GetResult(13, d, false, ctx), state);
        EXPECT_EQ(d, 0.0);
        EXPECT_EQ(stats.GetResult(19, d, false, ctx), state);
        EXPECT_EQ(d, 12.5);
    }
}

TEST(AreaStatistics, PositionsNeedTheirMaskBits) {
    const CMAreaStats stats = Evaluate(Synthetic(), PlainConv());
    int x = -1, y = -1;
    EXPECT_TRUE(stats.GetMxMnPos(3, x, y, 1u << 3));
    EXPECT_EQ(x, stats.Results().maxX);
    x = -1;
    EXPECT_FALSE(stats.GetMxMnPos(5, x, y, 1u << 3));
    EXPECT_EQ(x, -1);
}

// Two threads evaluate two images at once; each must get its own image's statistics every time.
TEST(AreaStatistics, ConcurrentEvaluationsDoNotShareCounts) {
    const CMeasureConv conv = PlainConv();
    const Image a = Synthetic();
    const Image b{160, 120, std::vector<std::uint16_t>(160 * 120, 3000)};
    const CMAreaStats expectA = Evaluate(a, conv);
    std::vector<int> failures(2, 0);
    auto run = [&](const Image& image, std::int64_t n, int median, int slot) {
        for (int i = 0; i < 200; ++i) {
            const CMAreaStats s = Evaluate(image, conv);
            if (s.Sums().n != n || s.Results().medianSignal != median) {
                ++failures[static_cast<std::size_t>(slot)];
            }
        }
    };
    std::thread ta(run, std::cref(a), expectA.Sums().n, expectA.Results().medianSignal, 0);
    std::thread tb(run, std::cref(b), std::int64_t{160 * 120}, 3000, 1);
    ta.join();
    tb.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

}  // namespace
