// Float-to-16-bit conversion, mean squared error and the super-resolution seam.
#include <kernels/conversion.h>
#include <kernels/plenix.h>
#include <kernels/statistics.h>

#include <tkv_testing/log_capture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace morva::imageProcessing {
namespace {

TEST(Conversion, RoundsAndSaturatesAndKeepsThePaddingOfBothStrides) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two rows of three values, source rows padded to four floats.
    const std::vector<float> source = {1.4f, 1.6f, 70000.0f, 99.0f, -3.0f, 65535.4f, nan, 99.0f};
    std::vector<std::uint16_t> destination(2 * 5, 7);
    Conversion::convert(source.data(), 4 * sizeof(float), destination.data(), 5 * sizeof(std::uint16_t), 3,
                        2);
    const std::vector<std::uint16_t> expected = {1, 2, 65535, 7, 7, 0, 65535, 0, 7, 7};
    EXPECT_EQ(destination, expected);
}

TEST(Statistics, MeanSquaredErrorOverStridedRows) {
    // 2 x 2 pixels; the first image's rows carry one pixel of padding that must not count.
    const std::vector<std::uint16_t> first = {0, 10, 999, 65535, 3, 999};
    const std::vector<std::uint16_t> second = {2, 10, 0, 0};
    const double mse = Statistics::meanSquaredError(first.data(), 3 * 2, second.data(), 2 * 2, 2, 2);
    EXPECT_DOUBLE_EQ(mse, (4.0 + 0.0 + 65535.0 * 65535.0 + 9.0) / 4.0);
}

TEST(Statistics, MeanSquaredErrorIsExactOnLargeImagesAndRefusesNoRows) {
    const int width = 640;
    const int height = 480;
    const std::vector<std::uint16_t> zeros(static_cast<std::size_t>(width) * height, 0);
    const std::vector<std::uint16_t> full(zeros.size(), 65535);
    EXPECT_EQ(Statistics::meanSquaredError(zeros.data(), width * 2, full.data(), width * 2, width, height),
              65535.0 * 65535.0);
    try {
        Statistics::meanSquaredError(zeros.data(), 2, full.data(), 2, 1, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "outerLoopSize must be greater than 0");
    }
    EXPECT_TRUE(std::isnan(Statistics::meanSquaredError(zeros.data(), 2, full.data(), 2, 0, 3)));
}

TEST(Plenix, ReportsNoResultLeavesOutputsAndLogsOnce) {
    tkv_test::LogCapture log(LogLevel::warn);
    std::vector<std::uint16_t> pixels(4, 100);
    std::vector<Pixels> frames(1);
    frames[0] = Pixels{2, 2, 4, pixels.data(), nullptr};
    int tx = 5;
    int ty = 6;
    float rotation = 0.5f;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Plenix::create(frames, 2, 2, 4, &tx, &ty, &rotation, 90).has_value());
    }
    EXPECT_EQ(tx, 5);
    EXPECT_EQ(ty, 6);
    EXPECT_EQ(rotation, 0.5f);
    EXPECT_EQ(pixels, std::vector<std::uint16_t>(4, 100));
    // Nothing else in this binary asks, so the one line falls inside the capture.
    EXPECT_EQ(log.Texts().size(), 1u);
}

}  // namespace
}  // namespace morva::imageProcessing
