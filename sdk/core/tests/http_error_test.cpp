#include <morva/http_error.h>

#include <gtest/gtest.h>

namespace morva {
namespace {

TEST(HttpErrorCategory, ReasonPhrasesOfRegisteredCodesAndAFallback) {
    const std::pair<int, const char*> cases[] = {
        {100, "Continue"},
        {200, "OK"},
        {226, "IM Used"},
        {308, "Permanent Redirect"},
        {401, "Unauthorized"},
        {404, "Not Found"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {511, "Network Authentication Required"},
        {0, "Unknown HTTP error"},
        {-401, "Unknown HTTP error"},
        {99, "Unknown HTTP error"},
        {418, "Unknown HTTP error"},
        {509, "Unknown HTTP error"},
        {512, "Unknown HTTP error"},
        {600, "Unknown HTTP error"},
    };
    EXPECT_STREQ(http_error_category().name(), "HTTP");
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(http_error_category().message(code), text) << code;
    }
    EXPECT_EQ(make_error_code(http_errc::forbidden).message(), "Forbidden");
}

TEST(HttpErrorCategory, GenericEquivalences) {
    EXPECT_EQ(make_error_code(http_errc::unauthorized), std::errc::permission_denied);
    EXPECT_EQ(make_error_code(http_errc::forbidden), std::errc::permission_denied);
    EXPECT_EQ(make_error_code(http_errc::notFound), std::errc::no_such_file_or_directory);
    EXPECT_EQ(make_error_code(http_errc::requestTimeout), std::errc::timed_out);
    EXPECT_EQ(make_error_code(http_errc::gatewayTimeout), std::errc::timed_out);
    EXPECT_NE(make_error_code(http_errc::internalServerError), std::errc::io_error);
    EXPECT_EQ(std::error_code(500, http_error_category()).default_error_condition(),
              std::error_condition(500, http_error_category()));
}

}  // namespace
}  // namespace morva
