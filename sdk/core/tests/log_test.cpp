#include <morva/log.h>
#include <morva/log/spd_logger.h>

#include <tkv_testing/log_capture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morva::log {
namespace {

// Routes the SDK logger into a list for the test's lifetime and restores the default afterwards.
class LogCapture : public ::testing::Test {
protected:
    tkv_test::LogCapture capture_{LogLevel::off};
};

TEST(LogLevelParsing, FollowsTheEnvironmentRule) {
    const std::pair<const char*, LogLevel> cases[] = {
        {"off", LogLevel::off},      {"ERROR", LogLevel::error}, {"warn", LogLevel::warn},
        {"Warning", LogLevel::warn}, {"info", LogLevel::info},   {"DeBuG", LogLevel::debug},
        {"trace", LogLevel::trace},  {"", LogLevel::off},        {"verbose", LogLevel::off},
        {"3", LogLevel::off},
    };
    for (const auto& [text, level] : cases) {
        EXPECT_EQ(parseLogLevel(text), level) << text;
    }
}

TEST(LogLevelParsing, ToSpdLevelRejectsUnknownLevels) {
    EXPECT_EQ(toSpdLevel(LogLevel::error), spdlog::level::err);
    EXPECT_THROW(toSpdLevel(static_cast<LogLevel>(9)), std::invalid_argument);
}

TEST_F(LogCapture, LinesBelowTheLevelAreDroppedWithoutFormatting) {
    getLogger().setLevel(LogLevel::warn);
    struct Throwing {};
    info("not {}", 1);
    warn("kept {}", 2);
    const auto lines = capture_.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::warn);
    EXPECT_NE(lines[0].text.find("[morva_logger] [warning] kept 2"), std::string::npos) << lines[0].text;
}

TEST_F(LogCapture, SourceLocationIsPrintedInBrackets) {
    getLogger().setLevel(LogLevel::error);
    write(SourceLocation{"file.cpp", 42, "run"}, LogLevel::error, "failed {}", "x");
    error("plain");
    const auto lines = capture_.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("[error] [file.cpp:42 run] failed x"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[1].text.find("[error] plain"), std::string::npos) << lines[1].text;
}

TEST_F(LogCapture, MacrosSkipTheirArgumentsBelowTheLevelAndCarryTheLocation) {
    getLogger().setLevel(LogLevel::debug);
    int evaluated = 0;
    const auto count = [&] { return ++evaluated; };
    MORVA_LOG_TRACE("hidden {}", count());
    MORVA_LOG_DEBUG("shown {}", count());
    EXPECT_EQ(evaluated, 1);
    getLogger().setLevel(LogLevel::trace);
    trace("traced");
    const auto lines = capture_.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("[debug] ["), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("log_test.cpp:"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("] shown 1"), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[1].text.find("[trace] traced"), std::string::npos) << lines[1].text;
}

TEST_F(LogCapture, OffLevelWritesNothing) {
    getLogger().setLevel(LogLevel::off);
    error("nothing");
    SpdLogger::getInternalLogger().error("nothing either");
    EXPECT_TRUE(capture_.Lines().empty());
}

TEST_F(LogCapture, ASinkThatLogsItselfDoesNotRecurse) {
    getLogger().setLevel(LogLevel::info);
    int calls = 0;
    std::vector<std::string> lines;
    getLogger().setSink([&](LogLevel, std::string_view line) {
        ++calls;
        lines.emplace_back(line);
        // A client sink that reports through the library (or makes a failing call that is logged).
        info("from the sink {}", calls);
    });
    info("outer");
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("outer"), std::string::npos);
    info("second");
    EXPECT_EQ(calls, 2);  // the guard ends with the callback
}

TEST(ErrorCodeText, FormatsMessageCodeAndCategory) {
    EXPECT_EQ(formatErrorCode({}), "No error");
    EXPECT_EQ(formatErrorCode(std::make_error_code(std::errc::invalid_argument)),
              "Error: Invalid argument (code=22, category=generic)");
}

}  // namespace
}  // namespace morva::log
