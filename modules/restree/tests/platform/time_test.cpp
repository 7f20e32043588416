#include <vexo/platform/threads.h>
#include <vexo/platform/timeutil.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Sets TZ for the test and puts the previous value back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

TEST(PlatformTime, LocalTimeAndUtcFieldsRoundTrip) {
    TimeZone utc("UTC");
    EXPECT_EQ(unixtimefromloc(1970, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(unixtimefromloc(2000, 1, 1, 0, 0, 0), 946684800);
    const std::time_t moments[] = {0, 951782400 /* 2000-02-29 */, 1700000000, 4102444799 /* 2099-12-31 */};
    for (const std::time_t moment : moments) {
        unsigned long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        ASSERT_EQ(getloctime(moment, year, month, day, hour, minute, second), VEXO::RES_OK);
        EXPECT_EQ(unixtimefromloc(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                                  static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second)),
                  moment);
    }
    unsigned long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    getloctime(1700000000, year, month, day, hour, minute, second);
    EXPECT_EQ(year, 2023u);
    EXPECT_EQ(month, 11u);
    EXPECT_EQ(day, 14u);
    EXPECT_EQ(hour, 22u);
    EXPECT_EQ(minute, 13u);
    EXPECT_EQ(second, 20u);
}

TEST(PlatformTime, LocalTimeFollowsTheTimeZone) {
    TimeZone zone("CET-1");
    unsigned long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ASSERT_EQ(getloctime(0, year, month, day, hour, minute, second), VEXO::RES_OK);
    EXPECT_EQ(hour, 1u);
    EXPECT_EQ(unixtimefromloc(1970, 1, 1, 1, 0, 0), 3600);  // the fields are UTC whatever the zone
}

TEST(PlatformTime, FieldsOutsideTheCalendarAreRefused) {
    const int fields[][6] = {{2020, 0, 1, 0, 0, 0},  {2020, 13, 1, 0, 0, 0}, {2020, 1, 0, 0, 0, 0},
                             {2020, 1, 32, 0, 0, 0}, {2020, 1, 1, 24, 0, 0}, {2020, 1, 1, 0, 60, 0},
                             {2020, 1, 1, 0, 0, 61}, {2020, 1, 1, -1, 0, 0}};
    for (const auto& f : fields) {
        EXPECT_EQ(unixtimefromloc(f[0], f[1], f[2], f[3], f[4], f[5]), -1) << f[1] << " " << f[2];
    }
}

TEST(PlatformTime, LocalTimeAtTheEndsOfTheCalendar) {
    TimeZone utc("UTC");
    unsigned long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The last second the C library breaks down: its year field holds INT_MAX, the full year more.
    ASSERT_EQ(getloctime(67768036191676799, year, month, day, hour, minute, second), VEXO::RES_OK);
    EXPECT_EQ(year, 2147485547UL);
    EXPECT_EQ(month, 12UL);
    EXPECT_EQ(second, 59UL);
    year = 7;
    EXPECT_EQ(getloctime(std::numeric_limits<std::time_t>::max(), year, month, day, hour, minute, second),
              VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(year, 7UL);
}

TEST(PlatformTime, WallClockReadingsAgree) {
    std::time_t copy = 0;
    const std::time_t now = unixtime(&copy);
    EXPECT_EQ(copy, now);
    std::time_t seconds = 0;
    unsigned millis = 1000;
    unixmillitime(seconds, millis);
    EXPECT_LT(millis, 1000u);
    EXPECT_LE(seconds - now, 1);
}

TEST(PlatformTime, MonotonicClockAdvancesAcrossASleep) {
    const std::uint64_t before = GetMonotonicMilliTime();
    Sleep(2);
    EXPECT_GE(GetMonotonicMilliTime() - before, 2u);
}

TEST(PlatformTime, MonotonicReadingsComeFromOneClock) {
    // Taken in order: ticks, seconds, milliseconds.
    const std::uint32_t ticks = GetTickCount();
    const std::int64_t monotonicSeconds = GetMonotonicTime();
    const std::uint64_t monotonicMillis = GetMonotonicMilliTime();
    EXPECT_LE(static_cast<std::uint32_t>(monotonicMillis) - ticks, 1000u);
    EXPECT_LE(monotonicSeconds, static_cast<std::int64_t>(monotonicMillis / 1000));
    EXPECT_GE(monotonicSeconds + 1, static_cast<std::int64_t>(monotonicMillis / 1000));
}

TEST(PlatformThreads, ProcessAndThreadIds) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentProcessId());  // the test's main thread
    std::uint32_t other = 0;
    std::thread([&other] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, GetCurrentThreadId());
}

TEST(PlatformThreads, CallsOnANullHandleDoNothing) {
    EXPECT_EQ(GetThreadPriority(nullptr), 0);
    EXPECT_EQ(SetThreadPriority(nullptr, 5), 1);
    EXPECT_EQ(FSuspendThread(nullptr), 1);
    EXPECT_EQ(FResumeThread(nullptr), 1);
    EXPECT_EQ(FCloseProcess(nullptr), 1);
}

TEST(PlatformThreads, LastErrorReadsBackWhatWasSet) {
    SetLastError(2);
    EXPECT_EQ(GetLastError(), 2);
}

TEST(PlatformThreads, TerminateProcessRefusesGroupIds) {
    EXPECT_FALSE(FTerminateProcess(0, 1));   // would signal our own process group
    EXPECT_FALSE(FTerminateProcess(-1, 1));  // would signal every process we may signal
}

TEST(PlatformThreads, ModuleFileNameIsTheExecutable) {
    wchar_t path[4096];
    const std::uint32_t length = GetModuleFileName(nullptr, path, 4096);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::wstring(path).size(), length);
    EXPECT_NE(std::wstring(path).find(L"tkv_restree_tests"), std::wstring::npos);
    wchar_t tiny[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(GetModuleFileName(nullptr, tiny, 4), 0u);  // never cut
    EXPECT_EQ(tiny[3], L'x');
}

}  // namespace
