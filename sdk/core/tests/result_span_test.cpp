#include <morva/errors.h>
#include <morva/result.h>
#include <morva/span.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva {
namespace {

TEST(Result, RefusesAZeroCodeForValueTypes) {
    try {
        Result<int> result{std::error_code{}};
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "ec must contain an actual error");
    }
    EXPECT_TRUE(Result<void>{std::error_code{}}.hasValue());
}

TEST(Result, ValueOfAnErrorThrowsTheCode) {
    Result<std::string> failed = make_error_code(errcode::internalError);
    ASSERT_TRUE(failed.hasError());
    try {
        (void)failed.value();
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), make_error_code(errcode::internalError));
    }
    Result<std::string> ok = std::string("text");
    EXPECT_EQ(std::move(ok).value(), "text");
    EXPECT_THROW(Result<void>{live::errc::notConnected}.value(), std::system_error);
}

TEST(Span, SubspanChecksItsBounds) {
    std::vector<std::uint8_t> bytes{1, 2, 3};
    Bytes view = bytes;
    EXPECT_EQ(view.subspan(3).size(), 0u);
    EXPECT_EQ(view.subspan(1)[0], 2);
    EXPECT_THROW(view.subspan(4), std::invalid_argument);
    EXPECT_THROW(view.subspan(2, 2), std::invalid_argument);
    EXPECT_TRUE(span<const int>(nullptr, 5).empty());
}

TEST(ErrorCategories, NamesAndTexts) {
    EXPECT_STREQ(commonCategory().name(), "Morva");
    EXPECT_EQ(make_error_code(errcode::internalError).message(), "Internal error");
    EXPECT_EQ(std::error_code(7, commonCategory()).message(), "Unknown Morva error");
    EXPECT_STREQ(live::cameraCategory().name(), "camera");
    EXPECT_EQ(make_error_code(live::errc::internalError).message(), "Internal camera error");
    EXPECT_EQ(std::error_code(99, live::cameraCategory()).message(), "Unknown connection error");
    EXPECT_EQ(make_error_code(live::errc::unsupportedCameraType), std::errc::operation_not_supported);
}

}  // namespace
}  // namespace morva
