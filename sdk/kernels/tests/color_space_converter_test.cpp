#include <kernels/color_space_converter.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace morva::imageProcessing {
namespace {

struct Geometry {
    int width;
    int height;
    int padding;  // extra bytes at the end of every row of every plane
};

class Yuv420Unpack : public testing::TestWithParam<Geometry> {
protected:
    void SetUp() override {
        const Geometry g = GetParam();
        chromaWidth = (g.width + 1) / 2;
        chromaHeight = (g.height + 1) / 2;
        lumaPitch = g.width + g.padding;
        nv12Pitch = 2 * chromaWidth + g.padding;
        planePitch = chromaWidth + g.padding;
        outPitch = 3 * g.width + g.padding;
        luma = pattern(static_cast<std::size_t>(lumaPitch) * g.height, 3);
        nv12 = pattern(static_cast<std::size_t>(nv12Pitch) * chromaHeight, 5);
        first = pattern(static_cast<std::size_t>(planePitch) * chromaHeight, 11);
        second = pattern(static_cast<std::size_t>(planePitch) * chromaHeight, 17);
    }

    static std::vector<std::uint8_t> pattern(std::size_t size, unsigned step) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * step + 1);
        }
        return bytes;
    }

    // The plain loop: luma at (x, y), chroma of the 2 x 2 block holding the pixel.
    template <typename Chroma>
    std::vector<std::uint8_t> reference(Chroma chromaAt) const {
        const Geometry g = GetParam();
        std::vector<std::uint8_t> out(static_cast<std::size_t>(outPitch) * g.height, 0xEE);
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                std::uint8_t* pixel = out.data() + y * outPitch + 3 * x;
                pixel[0] = luma[y * lumaPitch + x];
                chromaAt(x, y, pixel + 1);
            }
        }
        return out;
    }

    int chromaWidth = 0;
    int chromaHeight = 0;
    int lumaPitch = 0;
    int nv12Pitch = 0;
    int planePitch = 0;
    int outPitch = 0;
    std::vector<std::uint8_t> luma, nv12, first, second;
};

TEST_P(Yuv420Unpack, Nv12MatchesThePlainLoopAndLeavesRowPaddingAlone) {
    const Geometry g = GetParam();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outPitch) * g.height, 0xEE);
    ColorSpaceConverter::nv12ToYcbcrJfif(luma.data(), lumaPitch, nv12.data(), nv12Pitch, out.data(), outPitch,
                                         g.width, g.height);
    EXPECT_EQ(out, reference([&](int x, int y, std::uint8_t* chroma) {
                  const std::uint8_t* pair = nv12.data() + (y / 2) * nv12Pitch + (x / 2) * 2;
                  chroma[0] = pair[0];
                  chroma[1] = pair[1];
              }));
}

TEST_P(Yuv420Unpack, Yv12TakesThePlanesInTheOrderPassed) {
    const Geometry g = GetParam();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(outPitch) * g.height, 0xEE);
    ColorSpaceConverter::yv12ToYcbcrJfif(luma.data(), lumaPitch, first.data(), planePitch, second.data(),
                                         planePitch, out.data(), outPitch, g.width, g.height);
    EXPECT_EQ(out, reference([&](int x, int y, std::uint8_t* chroma) {
                  chroma[0] = first[(y / 2) * planePitch + x / 2];
                  chroma[1] = second[(y / 2) * planePitch + x / 2];
              }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Yuv420Unpack,
                         testing::Values(Geometry{2, 2, 0}, Geometry{1, 1, 0}, Geometry{7, 5, 3},
                                         Geometry{64, 33, 0}, Geometry{640, 480, 16}, Geometry{33, 2, 1}));

TEST(Yuv420Unpack, HeightBelowOneThrows) {
    std::uint8_t plane[4] = {};
    try {
        ColorSpaceConverter::nv12ToYcbcrJfif(plane, 2, plane, 2, plane, 6, 2, 0);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "outerLoopSize must be greater than 0");
    }
    EXPECT_THROW(ColorSpaceConverter::yv12ToYcbcrJfif(plane, 2, plane, 1, plane, 1, plane, 6, 2, -1),
                 std::out_of_range);
}

}  // namespace
}  // namespace morva::imageProcessing
