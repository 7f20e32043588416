#include <filter_chain/color_lut.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include <filter_chain/conversion_filter.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/filter_result.h>

namespace morva::filterChain {
namespace {

// A table over its own vector; entry k reads (k low byte, k high byte, 0x5a), so a pixel names its index.
class VectorLut : public ColorLut {
public:
    explicit VectorLut(std::size_t count, int shift = 0,
                       ColorSpaceType colorSpace = ColorSpaceType::ycbcrJfif)
        : shift_(shift), colorSpace_(colorSpace) {
        allocateLut(count);
        for (std::size_t k = 0; k < count; ++k) {
            entries_[k] = Entry{{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8), 0x5a}};
        }
    }
    span<Entry> getLut() override { return entries_; }
    span<const Entry> getConstLut() const override { return entries_; }
    std::int32_t getLutShift() const override { return shift_; }
    void setLutShift(int shift) override { shift_ = shift; }
    ColorSpaceType getColorSpace() const override { return colorSpace_; }
    bool allocateLut(std::size_t count) override {
        entries_.resize(count);
        return true;
    }

private:
    std::vector<Entry> entries_;
    int shift_;
    ColorSpaceType colorSpace_;
};

std::vector<unsigned> indicesOf(const CPUBuffer& bar) {
    std::vector<unsigned> indices;
    for (int row = 0; row < bar.getHeight(); ++row) {
        const std::uint8_t* pixel = bar.getData(0, row);
        EXPECT_EQ(pixel[2], 0x5a);
        indices.push_back(pixel[0] | pixel[1] << 8);
    }
    return indices;
}

struct SpanCase {
    int count;
    std::uint16_t low;
    std::uint16_t high;
    int shift;
    std::vector<unsigned> indices;
};

class ColorLutSpan : public testing::TestWithParam<SpanCase> {};

TEST_P(ColorLutSpan, RowsStepFromHighTowardsLow) {
    const SpanCase& c = GetParam();
    const VectorLut lut(65536, c.shift);
    CPUBuffer bar;
    lut.getSpanColors(bar, c.count, c.low, c.high);
    EXPECT_EQ(indicesOf(bar), c.indices);
    EXPECT_EQ(bar.getWidth(), 1);
    EXPECT_EQ(bar.getStride(), 3);
    EXPECT_EQ(bar.getPixelType(), PixelType::u8c3);
    EXPECT_EQ(bar.getColorSpace(), ColorSpaceType::ycbcrJfif);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, ColorLutSpan,
    testing::Values(SpanCase{4, 0, 400, 0, {400, 300, 200, 100}}, SpanCase{4, 0, 400, 8, {1, 1, 0, 0}},
                    // The shift counts modulo 32.
                    SpanCase{4, 0, 400, 40, {1, 1, 0, 0}}, SpanCase{3, 400, 100, 0, {100, 200, 300}},
                    SpanCase{2, 7, 7, 0, {7, 7}}, SpanCase{3, 0, 65535, 0, {65535, 43690, 21845}},
                    // A step below one signal unit repeats entries after truncation.
                    SpanCase{4, 10, 12, 0, {12, 11, 11, 10}}));

// Long bars against the single-precision walk done by hand.
TEST(ColorLut, LongBarsMatchAPlainWalk) {
    for (const auto& [count, low, high, shift] :
         {std::tuple{1000, 0, 65535, 0}, std::tuple{777, 1234, 50000, 3}, std::tuple{513, 60000, 17, 5}}) {
        const VectorLut lut(65536, shift);
        CPUBuffer bar;
        lut.getSpanColors(bar, count, static_cast<std::uint16_t>(low), static_cast<std::uint16_t>(high));
        const float step = (static_cast<float>(high) - static_cast<float>(low)) / static_cast<float>(count);
        std::vector<unsigned> expected;
        for (int i = 0; i < count; ++i) {
            expected.push_back(
                static_cast<unsigned>(static_cast<float>(high) - static_cast<float>(i) * step) >> shift);
        }
        EXPECT_EQ(indicesOf(bar), expected) << count << " rows " << low << ".." << high;
    }
}

TEST(ColorLut, ReusesAnOutputOfTheSameShape) {
    const VectorLut lut(65536);
    CPUBuffer bar(1, 2, PixelType::u8c3);
    const std::uint8_t* memory = bar.getData();
    lut.getSpanColors(bar, 2, 0, 2);
    EXPECT_EQ(bar.getData(), memory);
    EXPECT_EQ(indicesOf(bar), (std::vector<unsigned>{2, 1}));
}

struct FailureCase {
    std::string name;
    std::size_t entries;
    ColorSpaceType colorSpace;
    int count;
    std::error_code code;
    std::string text;
};

class ColorLutFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ColorLutFailure, ThrowsWithCodeAndLeavesOutputAlone) {
    const FailureCase& c = GetParam();
    const VectorLut lut(c.entries, 0, c.colorSpace);
    CPUBuffer bar(2, 2, PixelType::u16c1, Buffer::Flag::zeroFill);
    try {
        lut.getSpanColors(bar, c.count, 0, 400);
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.what(), c.text);
    }
    if (c.code != make_error_code(errc::cpuBufferCreationFailed)) {
        EXPECT_EQ(bar.getPixelType(), PixelType::u16c1);
        EXPECT_EQ(bar.getColorSpace(), ColorSpaceType::undefined);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ColorLutFailure,
    testing::Values(FailureCase{"NoRows", 65536, ColorSpaceType::ycbcrJfif, 0,
                                make_error_code(errc::cpuBufferCreationFailed),
                                "Could not allocate color span buffer: " +
                                    make_error_code(errc::cpuBufferCreationFailed).message()},
                    FailureCase{"NegativeRows", 65536, ColorSpaceType::ycbcrJfif, -4,
                                make_error_code(errc::cpuBufferCreationFailed),
                                "Could not allocate color span buffer: " +
                                    make_error_code(errc::cpuBufferCreationFailed).message()},
                    FailureCase{"NoPixelType", 65536, ColorSpaceType::undefined, 4,
                                make_error_code(errc::cpuBufferCreationFailed),
                                "Could not allocate color span buffer: " +
                                    make_error_code(errc::cpuBufferCreationFailed).message()},
                    FailureCase{"NarrowPixels", 65536, ColorSpaceType::gray, 4,
                                make_error_code(errc::unsupportedColorSpaceType),
                                make_error_code(errc::unsupportedColorSpaceType).message()},
                    FailureCase{"ShortTable", 400, ColorSpaceType::ycbcrJfif, 4,
                                make_error_code(errc::invalidInput),
                                make_error_code(errc::invalidInput).message()},
                    FailureCase{"EmptyTable", 0, ColorSpaceType::rgb, 1, make_error_code(errc::invalidInput),
                                make_error_code(errc::invalidInput).message()}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(ConversionFilter, ColorSpacesOutsideTheListAreRefused) {
    EXPECT_EQ(ConversionFilter::getPixelType(ColorSpaceType::nv12), PixelType::u8c1);
    try {
        ConversionFilter::getPixelType(static_cast<ColorSpaceType>(14));
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid ColorSpaceType (14)");
    }
}

}  // namespace
}  // namespace morva::filterChain
