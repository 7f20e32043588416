#include <morva/frame_pacer.h>
#include <morva/log.h>
#include <morva/log/spd_logger.h>
#include <tkv_testing/log_capture.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morva {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

template <typename F>
std::string invalidArgumentText(F&& f) {
    try {
        f();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "no exception";
}

constexpr const char* badRate = "Invalid frame rate. Frame rate is zero or negative.";
constexpr const char* badInterval = "Invalid logging interval. Logging interval is zero or negative.";

TEST(FramePacer, ConstructionChecksRateFirstThenInterval) {
    struct Case {
        double rate;
        int interval;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 1, badRate},
        {-5.0, 0, badRate},
        {std::numeric_limits<double>::quiet_NaN(), 1, badRate},
        {1e-20, 1, "Invalid frame rate. Frame rate is too small."},
        {30.0, 0, badInterval},
        {30.0, -1, badInterval},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(invalidArgumentText([&] { FramePacer pacer(entry.rate, true, entry.interval); }),
                  entry.text)
            << entry.rate << " " << entry.interval;
    }
}

TEST(FramePacer, SettersRefuseBadValuesAndKeepTheOldOnes) {
    FramePacer pacer(3.0, false, 10);
    EXPECT_DOUBLE_EQ(pacer.getFrameRate(), 1e9 / 333333333.0);  // period cut to whole nanoseconds
    EXPECT_EQ(invalidArgumentText([&] { pacer.setFrameRate(0.0); }), badRate);
    EXPECT_EQ(invalidArgumentText([&] { pacer.setLogInterval(0); }), badInterval);
    EXPECT_DOUBLE_EQ(pacer.getFrameRate(), 1e9 / 333333333.0);
    EXPECT_EQ(pacer.getLogInterval(), 10);

    pacer.setFrameRate(1000.0);
    pacer.setLogInterval(5);
    pacer.setLogging(true);
    EXPECT_DOUBLE_EQ(pacer.getFrameRate(), 1000.0);
    EXPECT_EQ(pacer.getLogInterval(), 5);
    EXPECT_TRUE(pacer.getLogging());
}

TEST(FramePacer, UnknownStrategyIsRefusedByValue) {
    FramePacer pacer(1000.0, false, 1);
    EXPECT_EQ(invalidArgumentText([&] { pacer.frameSync(static_cast<FrameSynchronizationStrategy>(7)); }),
              "FramePacer invalid SynchronizationStrategy: 7");
}

TEST(FramePacer, WaitingStrategiesHoldEachFrameForAPeriod) {
    for (const auto strategy :
         {FrameSynchronizationStrategy::sleep, FrameSynchronizationStrategy::busyWait}) {
        FramePacer pacer(1000.0, false, 1);
        const auto start = Clock::now();
        pacer.reset();
        for (int frame = 0; frame < 3; ++frame) {
            pacer.frameSync(strategy);
        }
        EXPECT_GE(Clock::now() - start, 3ms) << static_cast<int>(strategy);
    }
}

TEST(FramePacer, NoneStrategyStartsTheNextFrameAtOnce) {
    FramePacer pacer(1.0, false, 1);
    pacer.reset();
    const auto start = Clock::now();
    pacer.frameSync(FrameSynchronizationStrategy::none);
    EXPECT_LT(Clock::now() - start, 500ms);
    const auto remaining = pacer.remainingFrameTime();
    EXPECT_GT(remaining, 0);
    EXPECT_LE(remaining, 1'000'000);
    EXPECT_GE(pacer.usedFrameTime(), 0);
}

TEST(FramePacer, FirstFrameAfterConstructionDoesNotWait) {
    FramePacer pacer(1.0, false, 1);
    const auto start = Clock::now();
    pacer.frameSync(FrameSynchronizationStrategy::sleep);
    EXPECT_LT(Clock::now() - start, 500ms);
}

TEST(FramePacer, RemainingTimeIsZeroOnceTheFrameIsOver) {
    FramePacer pacer(1000.0, false, 1);
    pacer.reset();
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(pacer.remainingFrameTime(), 0);
    EXPECT_GE(pacer.usedFrameTime(), 2000);
}

TEST(FramePacer, MovedFromPacerRefusesUse) {
    FramePacer first(1000.0, false, 1);
    FramePacer second(std::move(first));
    EXPECT_DOUBLE_EQ(second.getFrameRate(), 1000.0);
    EXPECT_THROW(first.frameSync(FrameSynchronizationStrategy::none),
                 std::logic_error);  // NOLINT(bugprone-use-after-move)
}

class FramePacerLog : public ::testing::Test {
protected:
    std::vector<std::string> Lines() const { return capture_.Texts(); }

    tkv_test::LogCapture capture_{LogLevel::info};
};

TEST_F(FramePacerLog, LogsRatesEveryIntervalFrames) {
    FramePacer pacer(1000.0, true, 2);
    pacer.reset();
    for (int frame = 0; frame < 5; ++frame) {
        pacer.frameSync(FrameSynchronizationStrategy::none);
    }
    ASSERT_EQ(Lines().size(), 2u);
    for (const auto& line : Lines()) {
        const auto text = line.substr(line.find("FramePacer"));
        EXPECT_TRUE(text.starts_with("FramePacer rendering: ")) << line;
        EXPECT_NE(text.find(" Hz, playback: "), std::string::npos) << line;
        EXPECT_TRUE(text.ends_with(" fps. Average over 2 frames")) << line;
    }

    pacer.setLogging(false);
    pacer.frameSync(FrameSynchronizationStrategy::none);
    pacer.frameSync(FrameSynchronizationStrategy::none);
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(FramePacerLog, FirstWindowDoesNotCountTheTimeBeforeTheFirstFrame) {
    FramePacer pacer(1000.0, true, 1);
    pacer.frameSync(FrameSynchronizationStrategy::none);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("FramePacer rendering: 0 Hz"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace morva
