// Conversions between C values and core values, and the C layout they rely on.
#include "internal/convert.h"
#include <tkv/tkv.h>

#include <morva/errors.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>

namespace tkv::internal {
namespace {

// The header is C: plain structures of fixed layout that C clients lay out the same way.
static_assert(std::is_standard_layout_v<TKV_Error_> && std::is_trivial_v<TKV_Error_>);
static_assert(sizeof(TKV_Point_) == 8 && sizeof(TKV_Rectangle_) == 16 && sizeof(TKV_Circle_) == 12);
static_assert(sizeof(TKV_Line_) == 8 && sizeof(TKV_Ycbcr_) == 3);
static_assert(offsetof(TKV_ThermalValue_, unit) == 8 && offsetof(TKV_ThermalValue_, state) == 12);
static_assert(offsetof(TKV_TemperatureRange_, high) == sizeof(TKV_ThermalValue_));
static_assert(offsetof(TKV_Error_, category) == sizeof(void*));
static_assert(TKV_ErrorCondition_other == 37);

TEST(Convert, ErrorCodeKeepsValueAndCategoryAddress) {
    const std::error_code code = morva::live::make_error_code(morva::live::errc::notConnected);
    const TKV_Error_ error = wrap(code);
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.category, &morva::live::cameraCategory());
    EXPECT_EQ(unwrap(error), code);
}

TEST(Convert, ErrorWithNullCategoryIsInputNull) {
    try {
        unwrap(TKV_Error_{3, nullptr});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "input is null");
    }
}

constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();

TEST(Convert, PointRoundTripsFieldByField) {
    const morva::Point point{kLow, kHigh};
    const TKV_Point_ cPoint = wrap(point);
    EXPECT_EQ(cPoint.x, kLow);
    EXPECT_EQ(cPoint.y, kHigh);
    EXPECT_EQ(unwrap(cPoint), point);
}

TEST(Convert, RectangleRoundTripsFieldByField) {
    const morva::Rectangle rectangle{1, -2, 3, kHigh};
    const TKV_Rectangle_ cRectangle = wrap(rectangle);
    EXPECT_EQ(cRectangle.x, 1);
    EXPECT_EQ(cRectangle.y, -2);
    EXPECT_EQ(cRectangle.width, 3);
    EXPECT_EQ(cRectangle.height, kHigh);
    EXPECT_EQ(unwrap(cRectangle), rectangle);
}

TEST(Convert, CircleRoundTripsFieldByField) {
    const morva::Circle circle{7, 8, 9};
    const TKV_Circle_ cCircle = wrap(circle);
    EXPECT_EQ(cCircle.x, 7);
    EXPECT_EQ(cCircle.y, 8);
    EXPECT_EQ(cCircle.radius, 9);
    EXPECT_EQ(unwrap(cCircle), circle);
}

TEST(Convert, ColourRoundTripsFieldByField) {
    const morva::Ycbcr color{16, 128, 240};
    const TKV_Ycbcr_ cColor = wrap(color);
    EXPECT_EQ(cColor.y, 16);
    EXPECT_EQ(cColor.cb, 128);
    EXPECT_EQ(cColor.cr, 240);
    EXPECT_EQ(unwrap(cColor), color);
}

TEST(Convert, LineFlagIsWidenedAndNarrowedToItsLowByte) {
    EXPECT_EQ(wrap(morva::Line{12, 0xff}).vertical, 255);
    EXPECT_EQ(wrap(morva::Line{12, 1}).position, 12);
    const struct {
        std::int32_t vertical;
        std::uint8_t expected;
    } cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 0}, {0x1ff, 0xff}, {-1, 0xff}, {-256, 0}};
    for (const auto& c : cases) {
        const morva::Line line = unwrap(TKV_Line_{-4, c.vertical});
        EXPECT_EQ(line.position, -4);
        EXPECT_EQ(line.vertical, c.expected) << c.vertical;
    }
}

TEST(Convert, ToStringOrDefaultCopiesTextOrFallback) {
    EXPECT_EQ(toStringOrDefault("camera", "fallback"), "camera");
    EXPECT_EQ(toStringOrDefault("", "fallback"), "");
    EXPECT_EQ(toStringOrDefault(nullptr, "fallback"), "fallback");
}

}  // namespace
}  // namespace tkv::internal
