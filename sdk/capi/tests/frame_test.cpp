#include "internal/frame.h"
#include <tkv/tkv.h>

#include <morva/errors.h>
#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <system_error>

namespace tkv::internal {
namespace {

struct NotAStdException {};

struct ThrownCase {
    const char* name;
    std::function<void()> raise;
    std::error_code code;
    std::string message;
};

std::error_code camera(morva::live::errc code) {
    return morva::live::make_error_code(code);
}

TEST(Frame, StoresEachKindOfExceptionInOrder) {
    const std::error_code internal = camera(morva::live::errc::internalError);
    const ThrownCase cases[] = {
        {"system_error keeps its code",
         [] { throw std::system_error(std::make_error_code(std::errc::timed_out)); },
         std::make_error_code(std::errc::timed_out), std::make_error_code(std::errc::timed_out).message()},
        {"system_error with a prefix",
         [] { throw std::system_error(camera(morva::live::errc::corruptFrame), "decode"); },
         camera(morva::live::errc::corruptFrame), "decode: Received frame is corrupt."},
        {"invalid_argument", [] { throw std::invalid_argument("bad value"); }, internal, "bad value"},
        {"runtime_error", [] { throw std::runtime_error("went wrong"); }, internal, "went wrong"},
        {"out_of_range", [] { throw std::out_of_range("past the end"); }, internal, "past the end"},
        {"logic_error", [] { throw std::logic_error("misuse"); }, internal, "misuse"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, internal, std::bad_alloc().what()},
        {"not a std::exception", [] { throw NotAStdException{}; }, internal, "Unknown exception"},
        {"an int", [] { throw 42; }, internal, "Unknown exception"},
        // A zero code in a system_error is still a failure, never a success.
        {"system_error without a code", [] { throw std::system_error(std::error_code(), "empty"); }, internal,
         std::system_error(std::error_code(), "empty").what()},
    };
    for (const auto& c : cases) {
        recordSuccess();
        wrapExceptions(c.raise);
        EXPECT_EQ(lastErrorCode, c.code) << c.name;
        EXPECT_EQ(lastErrorMessage, c.message) << c.name;
    }
}

TEST(Frame, SuccessResetsToCodeZeroOfTheSystemCategory) {
    wrapExceptions([] { throw std::runtime_error("x"); });
    ASSERT_TRUE(lastErrorCode);
    EXPECT_EQ(wrapExceptions([] { return 7; }), 7);
    EXPECT_EQ(lastErrorCode.value(), 0);
    EXPECT_EQ(&lastErrorCode.category(), &std::system_category());
    EXPECT_EQ(lastErrorMessage, "");
}

TEST(Frame, FailureReturnsNeutralValues) {
    const auto fail = [] { throw std::runtime_error("x"); };
    EXPECT_EQ(wrapExceptions([&]() -> int {
                  fail();
                  return 5;
              }),
              0);
    EXPECT_EQ(wrapExceptions([&]() -> double {
                  fail();
                  return 5.0;
              }),
              0.0);
    EXPECT_FALSE(wrapExceptions([&]() -> bool {
        fail();
        return true;
    }));
    EXPECT_EQ(wrapExceptions([&]() -> const char* {
                  fail();
                  return "text";
              }),
              nullptr);
    const TKV_Rectangle_ rectangle = wrapExceptions([&]() -> TKV_Rectangle_ {
        fail();
        return {1, 2, 3, 4};
    });
    EXPECT_EQ(rectangle.x | rectangle.y | rectangle.width | rectangle.height, 0);
    const TKV_TemperatureRange_ range = wrapExceptions([&]() -> TKV_TemperatureRange_ {
        fail();
        return {{1.0, 1, 1}, {2.0, 2, 2}};
    });
    EXPECT_EQ(range.low.value, 0.0);
    EXPECT_EQ(range.high.unit, 0);
    EXPECT_EQ(range.high.state, 0);
}

TEST(Frame, DerefRejectsNullBeforeAnyWork) {
    int value = 3;
    EXPECT_EQ(&deref(&value), &value);
    bool reached = false;
    const int* missing = nullptr;
    wrapExceptions([&] {
        deref(missing);
        reached = true;
    });
    EXPECT_FALSE(reached);
    EXPECT_EQ(lastErrorCode, camera(morva::live::errc::internalError));
    EXPECT_EQ(lastErrorMessage, "input is null");
}

// Routes the SDK logger into a callback for one test and restores it afterwards.
class FrameLogging : public ::testing::Test {
protected:
    void TearDown() override {
        morva::getLogger().setSink({});
        morva::getLogger().setLevel(morva::LogLevel::off);
    }
};

TEST_F(FrameLogging, FailuresAreLoggedAtDebugAndASinkCallingBackDoesNotClobberTheError) {
    std::string logged;
    morva::getLogger().setLevel(morva::LogLevel::debug);
    morva::getLogger().setSink([&](morva::LogLevel level, std::string_view line) {
        EXPECT_EQ(level, morva::LogLevel::debug);
        logged = line;
        // A client sink may call into the library while the failure is being reported.
        TKV_String_free(TKV_String_createFrom("inside the sink"));
    });
    TKV_String_get(nullptr);
    EXPECT_NE(logged.find("input is null"), std::string::npos) << logged;
    EXPECT_EQ(TKV_getLastErrorCode(), 4);
    EXPECT_STREQ(TKV_getLastErrorMessage(), "input is null");
}

TEST_F(FrameLogging, ASinkMakingAFailingCallDoesNotRecurse) {
    int lines = 0;
    morva::getLogger().setLevel(morva::LogLevel::debug);
    morva::getLogger().setSink([&](morva::LogLevel, std::string_view) {
        ++lines;
        TKV_String_get(nullptr);  // fails, and the failure is logged at debug from inside the sink
    });
    TKV_ByteBuffer_getSize(nullptr);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(TKV_getLastErrorCode(), 4);
    EXPECT_STREQ(TKV_getLastErrorMessage(), "input is null");
}

}  // namespace
}  // namespace tkv::internal
