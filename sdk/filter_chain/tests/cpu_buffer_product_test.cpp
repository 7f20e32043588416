// Saturating 16-bit products over rows long enough for whole vector steps and a scalar tail: every pair of
// values around the saturation edges, in place, into a new buffer, and with both operands the same buffer.

#include <filter_chain/cpu_buffer_operators.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morva::filterChain {
namespace {

constexpr std::array<std::uint16_t, 14> kValues = {0,     1,     2,     255,   256,   257,   4095,
                                                   16383, 32767, 32768, 32769, 65279, 65534, 65535};
constexpr int kPairs = static_cast<int>(kValues.size() * kValues.size());

std::uint16_t expectedProduct(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{a} * b, 65535u));
}

// Element k of row y pairs kValues[k % n] (first operand) with kValues[(k / n + y) % n] (second); the rows
// are padded, and a row holds every pair and a few more elements, which no whole vector step covers.
std::uint16_t valueAt(int element, int row, bool second) {
    const int n = static_cast<int>(kValues.size());
    return kValues[static_cast<std::size_t>(second ? (element / n + row) % n : element % n)];
}

CPUBuffer operand(PixelType pixelType, bool second) {
    const int channels = pixelType == PixelType::u16c2 ? 2 : 1;
    CPUBuffer buffer((kPairs + 3) / channels, 3, pixelType);
    for (int y = 0; y < buffer.getHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(buffer.getData(0, y));
        for (int e = 0; e < buffer.getWidth() * channels; ++e) {
            row[e] = valueAt(e, y, second);
        }
    }
    return buffer;
}

struct ProductCase {
    std::string name;
    PixelType pixelType;
    std::function<CPUBuffer(CPUBuffer& a, const CPUBuffer& b)> run;
    bool squared;  // the operation multiplies a by itself
};

class SaturatedProduct : public testing::TestWithParam<ProductCase> {};

TEST_P(SaturatedProduct, MatchesTheClampedWideProduct) {
    const ProductCase& c = GetParam();
    CPUBuffer a = operand(c.pixelType, false);
    const CPUBuffer b = operand(c.pixelType, true);
    const CPUBuffer result = c.run(a, b);
    const int elements = result.getWidth() * (c.pixelType == PixelType::u16c2 ? 2 : 1);
    for (int y = 0; y < result.getHeight(); ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(result.getData(0, y));
        for (int e = 0; e < elements; ++e) {
            const std::uint16_t x = valueAt(e, y, false);
            const std::uint16_t expected = expectedProduct(x, c.squared ? x : valueAt(e, y, true));
            ASSERT_EQ(row[e], expected) << "row " << y << ", element " << e;
        }
    }
}

std::vector<ProductCase> cases() {
    std::vector<ProductCase> all;
    for (const PixelType type : {PixelType::u16c1, PixelType::u16c2}) {
        const std::string suffix = type == PixelType::u16c1 ? "U16c1" : "U16c2";
        all.push_back({"New" + suffix, type, [](CPUBuffer& a, const CPUBuffer& b) { return a * b; }, false});
        all.push_back({"InPlace" + suffix, type,
                       [](CPUBuffer& a, const CPUBuffer& b) { return CPUBuffer(a *= b); }, false});
        all.push_back({"SelfInPlace" + suffix, type,
                       [](CPUBuffer& a, const CPUBuffer&) { return CPUBuffer(a *= a); }, true});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Operators, SaturatedProduct, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<ProductCase>& info) { return info.param.name; });

}  // namespace
}  // namespace morva::filterChain
