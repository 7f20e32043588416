#include <morva/errors.h>
#include <morva/to_error_code.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <variant>

namespace morva {
namespace {

struct NotAnException {};

struct Case {
    const char* name;
    std::exception_ptr exception;
    std::error_code expected;
};

TEST(ToErrorCode, MapsEveryKindOfException) {
    const std::error_code invalidArgument = std::make_error_code(std::errc::invalid_argument);
    const std::error_code internal = make_error_code(errcode::internalError);
    const Case cases[] = {
        {"none", nullptr, std::error_code(0, std::system_category())},
        {"out_of_range", std::make_exception_ptr(std::out_of_range("x")), invalidArgument},
        {"invalid_argument", std::make_exception_ptr(std::invalid_argument("x")), invalidArgument},
        {"system_error",
         std::make_exception_ptr(std::system_error(make_error_code(live::errc::notConnected))),
         make_error_code(live::errc::notConnected)},
        {"future_error (a system_error's sibling)",
         std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)), internal},
        {"system_error holding zero", std::make_exception_ptr(std::system_error(std::error_code())),
         internal},
        {"runtime_error", std::make_exception_ptr(std::runtime_error("x")), internal},
        {"logic_error", std::make_exception_ptr(std::logic_error("x")), internal},
        {"bad_variant_access", std::make_exception_ptr(std::bad_variant_access()), internal},
        {"bad_function_call", std::make_exception_ptr(std::bad_function_call()), internal},
        {"not a std::exception", std::make_exception_ptr(NotAnException{}), internal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::error_code code = toErrorCode(c.exception);
        EXPECT_EQ(code.value(), c.expected.value());
        EXPECT_EQ(&code.category(), &c.expected.category());
    }
}

TEST(ToErrorCode, ReadsTheExceptionInFlight) {
    EXPECT_EQ(toErrorCode(), std::error_code(0, std::system_category()));
    try {
        throw std::out_of_range("index");
    } catch (...) {
        EXPECT_EQ(toErrorCode(), std::errc::invalid_argument);
    }
}

}  // namespace
}  // namespace morva
