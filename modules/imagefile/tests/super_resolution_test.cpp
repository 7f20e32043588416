#include <imagefile/super_resolution.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <imagefile/pixel_transform.h>

#include "pixel_block_fixture.h"

namespace {

std::vector<char> Frame(std::uint16_t width, std::uint16_t height) {
    return pixel_test::MakeBlockBytes(VEXO::MakeGeometricInfo(width, height, 2), [](int x, int y) {
        return static_cast<std::uint32_t>(100 * x + 37 * y);
    });
}

TEST(SuperResolution, FirstFrameIsInterpolatedToTwiceItsSize) {
    std::vector<char> first = Frame(160, 120);
    std::vector<char> second = Frame(160, 120);
    GEOMETRIC_INFO_T* frames[] = {reinterpret_cast<GEOMETRIC_INFO_T*>(first.data()),
                                  reinterpret_cast<GEOMETRIC_INFO_T*>(second.data())};
    const std::uint64_t sizes[] = {first.size(), second.size()};
    VEXO::CSuperResolution combiner;
    GEOMETRIC_INFO_T* result = nullptr;
    VEXO::CSuperResolution::RESULT_T state = 99;
    ASSERT_EQ(combiner.Create(frames, sizes, 2, 2.0, &result, state), VEXO::RES_OK);
    const std::unique_ptr<char[]> owned(reinterpret_cast<char*>(result));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(state, 0u);
    GEOMETRIC_INFO_T info{};
    std::memcpy(&info, result, sizeof(info));
    EXPECT_EQ(info.imageWidth, 320);
    EXPECT_EQ(info.imageHeight, 240);
    EXPECT_EQ(info.pixelSize, 2);

    // The same pixels as up-scaling the frame directly.
    const VEXO::CResourceValue value(first.data(), static_cast<unsigned>(first.size()),
                                     VEXO::CResourceValue::COPY_REFERENCE, VEXO::CResourceValue::HINT_NONE,
                                     0);
    VEXO::CResourceValue expected(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(RescaleImage(value, 320, 240, expected, nullptr, nullptr, nullptr, COLOR_SPACE_YCBCR601),
              VEXO::RES_OK);
    EXPECT_EQ(std::memcmp(result, pixel_test::BytesOf(expected), 320 * 240 * 2 + 32), 0);
    // Between two columns of 100 apart the interpolated pixel lies between them.
    std::uint16_t between = 0;
    std::memcpy(&between, reinterpret_cast<const char*>(result) + 32 + 2 * 1, sizeof(between));
    EXPECT_GT(between, 0);
    EXPECT_LT(between, 100);
}

TEST(SuperResolution, FrameShorterThanItsRecordIsNotWrapped) {
    std::vector<char> first = Frame(16, 12);
    GEOMETRIC_INFO_T* frames[] = {reinterpret_cast<GEOMETRIC_INFO_T*>(first.data())};
    VEXO::CSuperResolution combiner;
    VEXO::CSuperResolution::RESULT_T state = 99;
    // The record claims 16 x 12 pixels but only part of them (or only part of the record) is there.
    for (const std::uint64_t held : {std::uint64_t{first.size() - 1}, std::uint64_t{32}, std::uint64_t{31}}) {
        GEOMETRIC_INFO_T* result = reinterpret_cast<GEOMETRIC_INFO_T*>(first.data());
        const std::uint64_t sizes[] = {held};
        EXPECT_EQ(combiner.Create(frames, sizes, 1, 2.0, &result, state), VEXO::ERR_BAD_DATA) << held;
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(state, 99u);
    }
}

TEST(SuperResolution, RefusesMissingFramesAndBadFactors) {
    std::vector<char> first = Frame(16, 12);
    GEOMETRIC_INFO_T* frames[] = {reinterpret_cast<GEOMETRIC_INFO_T*>(first.data())};
    const std::uint64_t sizes[] = {first.size()};
    VEXO::CSuperResolution combiner;
    GEOMETRIC_INFO_T* result = nullptr;
    VEXO::CSuperResolution::RESULT_T state = 0;
    EXPECT_EQ(combiner.Create(nullptr, sizes, 1, 2.0, &result, state), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(combiner.Create(frames, sizes, 0, 2.0, &result, state), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(combiner.Create(frames, nullptr, 1, 2.0, &result, state), VEXO::ERR_BAD_DATA);
    for (const double factor : {0.0, -2.0, std::nan(""), 1e6, 0.01}) {
        EXPECT_EQ(combiner.Create(frames, sizes, 1, factor, &result, state), VEXO::ERR_BAD_PARAMETER)
            << factor;
    }

    // Factor 1: nothing to combine, no block made.
    EXPECT_EQ(combiner.Create(frames, sizes, 1, 1.0, &result, state), VEXO::RES_OK);
    EXPECT_EQ(result, nullptr);
}

}  // namespace
