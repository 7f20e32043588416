// SysImg presentation parameters: other distributions only clear the histogram flag; histogram equalisation
// takes level and span from the stored record or from a 512-bucket histogram of the pixels, which a given
// counting routine fills.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <filter_chain/cpu_buffer_view.h>
#include <imagefile/records/palette_data.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

constexpr int kRampFirst = 100;
constexpr int kRampStep = 1;

class SysImgPresentParams : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
        // A ramp 100, 101, ... inside the calibrated range over the whole frame.
        ramp.resize(static_cast<std::size_t>(kIrSize.width) * kIrSize.height);
        for (std::size_t i = 0; i < ramp.size(); ++i) {
            ramp[i] = static_cast<std::uint16_t>(kRampFirst + kRampStep * static_cast<int>(i));
        }
        const filterChain::CPUBufferView view(reinterpret_cast<std::uint8_t*>(ramp.data()), kIrSize.width * 2,
                                              kIrSize.width, kIrSize.height, filterChain::PixelType::u16c1);
        ASSERT_FALSE(image.insertIr(view));
        ASSERT_NE(image.getCalibParameters(), nullptr);
        image.getCalibParameters()->TSpanMin = 0.0f;
        image.getCalibParameters()->TSpanMinAuto = 0.0f;
    }

    int rampLast() const { return kRampFirst + kRampStep * (static_cast<int>(ramp.size()) - 1); }

    SysImg image;
    std::vector<std::uint16_t> ramp;
};

TEST_F(SysImgPresentParams, OtherDistributionsOnlyClearTheHistogramFlag) {
    auto* stored = image.getPresentParameters();
    stored->useHistogram = 3;
    stored->level = 1234;
    stored->span = 567;
    stored->colorDistr[5] = 9;
    for (const auto kind : {ColorDistribution::temperatureLinear, ColorDistribution::signalLinear,
                            ColorDistribution::dde, ColorDistribution::plateauHistogramEqualization}) {
        auto expected = *stored;
        expected.useHistogram = 0;
        const auto result = image.createPresentParams(true, kind, nullptr);
        EXPECT_EQ(std::memcmp(&result, &expected, sizeof(PRES_PAR_T)), 0) << static_cast<int>(kind);
    }
    EXPECT_EQ(stored->useHistogram, 3);
}

TEST(SysImgPresentParamsNoPixels, HistogramEqualisationWithoutIrHeaderOnlySetsTheFlag) {
    SysImg image;
    const auto frame = rewrittenFrame(simulatorFrame(), QVZ_TAG_IR_PIXELS);
    ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    ASSERT_EQ(image.getGeometricInfo(), nullptr);
    auto expected = *image.getPresentParameters();
    expected.useHistogram = 1;
    const auto result = image.createPresentParams(true, ColorDistribution::histogramEqualization, nullptr);
    EXPECT_EQ(std::memcmp(&result, &expected, sizeof(PRES_PAR_T)), 0);
}

TEST_F(SysImgPresentParams, StoredLevelAndSpanRaisedToTheMinimumSpan) {
    auto* stored = image.getPresentParameters();
    stored->level = 500;
    stored->span = 301;  // halves truncate: 350 .. 650
    auto result = image.createPresentParams(false, ColorDistribution::histogramEqualization, nullptr);
    EXPECT_EQ(result.useHistogram, 1);
    EXPECT_EQ(result.level, 500);
    EXPECT_EQ(result.span, 300);
    int colours = 0;
    for (const auto slot : result.colorDistr) {
        colours += slot;
    }
    EXPECT_EQ(colours, image.getPaletteData()->noOfColors);

    image.getCalibParameters()->TSpanMin = 100.0f;
    const auto mid = image.imageToTemp(500);
    ASSERT_EQ(mid.state, 1);
    const long minimum = image.tempToImage(mid.value + 100.0) - 500;
    ASSERT_GT(minimum, 300);
    result = image.createPresentParams(false, ColorDistribution::histogramEqualization, nullptr);
    EXPECT_EQ(result.level, 500);
    EXPECT_EQ(result.span, minimum);
}

TEST_F(SysImgPresentParams, AutomaticSpanCoversTheRamp) {
    const auto result = image.createPresentParams(true, ColorDistribution::histogramEqualization, nullptr);
    // The fine histogram's buckets are 2 signals wide here.
    EXPECT_NEAR(result.level, (kRampFirst + rampLast()) / 2, 16);
    EXPECT_NEAR(result.span, rampLast() - kRampFirst, 32);
}

struct FillCall {
    int stride, buckets, base, bucketSpan, width, height;
    bool flag;
};
std::vector<FillCall> fillCalls;
constexpr int kFilledSignal = 600;

// Counts every pixel as kFilledSignal, far from the ramp.
void fillAtOneSignal(const std::uint16_t* pixels, int stride, std::uint32_t* counts, int buckets, int base,
                     int bucketSpan, int width, int height, bool flag) {
    EXPECT_NE(pixels, nullptr);
    fillCalls.push_back({stride, buckets, base, bucketSpan, width, height, flag});
    std::fill(counts, counts + buckets, 0u);
    const int bucket = std::clamp((kFilledSignal - base) / bucketSpan, 0, buckets - 1);
    counts[bucket] = static_cast<std::uint32_t>(width * height);
}

TEST_F(SysImgPresentParams, GivenHistogramFunctionFillsTheBuckets) {
    fillCalls.clear();
    const auto result =
        image.createPresentParams(true, ColorDistribution::histogramEqualization, &fillAtOneSignal);
    ASSERT_EQ(fillCalls.size(), 2u);
    for (const auto& call : fillCalls) {
        EXPECT_EQ(call.buckets, 512);
        EXPECT_EQ(call.stride, 2 * kIrSize.width);
        EXPECT_EQ(call.width, kIrSize.width);
        EXPECT_EQ(call.height, kIrSize.height);
        EXPECT_FALSE(call.flag);
    }
    EXPECT_EQ(fillCalls[0].base, 0);
    EXPECT_EQ(fillCalls[0].bucketSpan, 128);
    EXPECT_LE(fillCalls[1].base, kFilledSignal);
    EXPECT_EQ(fillCalls[1].bucketSpan, 1);
    EXPECT_NEAR(result.level, kFilledSignal, 2);
}

}  // namespace
}  // namespace morva::formats::alpha::test
