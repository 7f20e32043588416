#include <morva/stopwatch.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace morva {
namespace {

using namespace std::chrono_literals;

TEST(Stopwatch, ReadsZeroUntilStarted) {
    Stopwatch watch;
    std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.elapsed(), 0ns);
    watch.stop();
    EXPECT_EQ(watch.elapsed(), 0ns);
}

TEST(Stopwatch, AccumulatesAcrossStopAndStart) {
    Stopwatch watch;
    watch.start();
    std::this_thread::sleep_for(1ms);
    watch.stop();
    const auto first = watch.elapsed();
    EXPECT_GE(first, 1ms);
    std::this_thread::sleep_for(1ms);
    EXPECT_EQ(watch.elapsed(), first);  // stopped: frozen

    watch.start();
    EXPECT_TRUE(watch.isRunning());
    std::this_thread::sleep_for(1ms);
    EXPECT_GE(watch.elapsed(), first + 1ms);
}

TEST(Stopwatch, ResetKeepsTheRunningStateAndRestartRuns) {
    Stopwatch watch;
    watch.start();
    std::this_thread::sleep_for(1ms);
    watch.stop();
    watch.reset();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.elapsed(), 0ns);

    watch.restart();
    EXPECT_TRUE(watch.isRunning());
    std::this_thread::sleep_for(1ms);
    EXPECT_GE(watch.elapsed(), 1ms);
    const auto beforeReset = Stopwatch::Clock::now();
    watch.reset();
    const auto afterReset = watch.elapsed();
    EXPECT_TRUE(watch.isRunning());
    EXPECT_LE(afterReset, Stopwatch::Clock::now() - beforeReset);  // counts from the reset only
}

}  // namespace
}  // namespace morva
