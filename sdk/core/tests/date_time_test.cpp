#include <morva/date_time.h>
#include <morva/timezone.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace morva::dateTime {
namespace {

std::tm fields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm result{};
    result.tm_year = year - 1900;
    result.tm_mon = month - 1;
    result.tm_mday = day;
    result.tm_hour = hour;
    result.tm_min = minute;
    result.tm_sec = second;
    return result;
}

void expectSameFields(const std::tm& actual, const std::tm& expected) {
    EXPECT_EQ(actual.tm_year, expected.tm_year);
    EXPECT_EQ(actual.tm_mon, expected.tm_mon);
    EXPECT_EQ(actual.tm_mday, expected.tm_mday);
    EXPECT_EQ(actual.tm_hour, expected.tm_hour);
    EXPECT_EQ(actual.tm_min, expected.tm_min);
    EXPECT_EQ(actual.tm_sec, expected.tm_sec);
}

// Switches the process time zone for the scope of a test and puts the old one back.
class ScopedTimezone {
public:
    explicit ScopedTimezone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimezone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST(DateTime, CreateTmSetsOnlyTheGivenFields) {
    const std::tm full = createTm(2024, 1, 31, 14, 25, 61);
    expectSameFields(full, fields(2024, 1, 31, 14, 25, 61));
    EXPECT_EQ(full.tm_isdst, -1);
    EXPECT_EQ(full.tm_wday, 0);
    EXPECT_EQ(full.tm_yday, 0);
    expectSameFields(createTm(1999, 12, 31), fields(1999, 12, 31));
    EXPECT_EQ(createTm(1999, 12, 31).tm_isdst, -1);
    EXPECT_EQ(formatFileTimestamp(full), "20240131_142561") << "nothing is normalised";
    EXPECT_EQ(formatFileTimestamp(fields(2024, 1, 31, 14, 25, 1)), "20240131_142501");
    (void)createTm(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0);
}

TEST(DateTime, UtcConversionsRoundTrip) {
    struct Case {
        long long seconds;
        std::tm utc;
    };
    const Case cases[] = {
        {0, fields(1970, 1, 1)},
        {1709164800, fields(2024, 2, 29)},
        {1706711101, fields(2024, 1, 31, 14, 25, 1)},
        {-1, fields(1969, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Seconds instant{std::chrono::seconds(c.seconds)};
        expectSameFields(toUtcTm(instant), c.utc);
        EXPECT_EQ(fromUtcTm(c.utc), instant);
    }
    EXPECT_EQ(fromUtcTm(createTm(2024, 1, 1)) + std::chrono::seconds(5),
              fromUtcTm(createTm(2024, 1, 1, 0, 0, 5)));
    const Seconds far{std::chrono::seconds(std::numeric_limits<long long>::max())};
    EXPECT_THROW((void)toUtcTm(far), std::out_of_range);
    EXPECT_THROW((void)toLocalTm(far), std::out_of_range);
}

TEST(DateTime, LocalTimeFollowsTheTimezone) {
    const Seconds winter{std::chrono::seconds(1706711101)};  // 2024-01-31 14:25:01 UTC
    const Seconds summer{std::chrono::seconds(1719836701)};  // 2024-07-01 12:25:01 UTC
    {
        ScopedTimezone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        expectSameFields(toLocalTm(winter), fields(2024, 1, 31, 15, 25, 1));
        expectSameFields(toLocalTm(summer), fields(2024, 7, 1, 14, 25, 1));
        const auto offset = timezone::getCurrentTimezoneOffset().count();
        EXPECT_TRUE(offset == 60 || offset == 120) << offset;
    }
    {
        ScopedTimezone zone("EST5");
        expectSameFields(toLocalTm(winter), fields(2024, 1, 31, 9, 25, 1));
        EXPECT_EQ(timezone::getCurrentTimezoneOffset(), std::chrono::minutes(-300));
    }
    {
        ScopedTimezone zone("IST-5:30");
        EXPECT_EQ(timezone::getCurrentTimezoneOffset(), std::chrono::minutes(330));
    }
}

// "Now" for the listing parser: 15 March 2024 local time.
const std::tm kMarch = fields(2024, 3, 15, 10, 0, 0);

TEST(DateTime, ParsesTheListingForms) {
    struct Case {
        const char* text;
        std::tm expected;
    };
    const Case cases[] = {
        {"Jan 5 12:34", fields(2024, 1, 5, 12, 34)},
        {"MAR 15 09:00", fields(2024, 3, 15, 9, 0)},
        {"Feb 29 2020", fields(2020, 2, 29)},
        {"2024-01-31 14:25", fields(2024, 1, 31, 14, 25)},
        {"2024-01-31 14:25:01", fields(2024, 1, 31, 14, 25, 1)},
        {"01-31-24 14:25", fields(2024, 1, 31, 14, 25)},
        {"12-24-69 08:00:30", fields(2069, 12, 24, 8, 0, 30)},
        {"12-24-70 08:00", fields(1970, 12, 24, 8, 0)},
        {"2000-02-29 00:00", fields(2000, 2, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = detail::parseDateTime(c.text, kMarch);
        ASSERT_TRUE(parsed.has_value());
        expectSameFields(*parsed, c.expected);
        EXPECT_EQ(parsed->tm_isdst, 0);
        EXPECT_EQ(parsed->tm_wday, 0);
    }
}

TEST(DateTime, RefusesMalformedListingForms) {
    for (const char* text :
         {"Jan 5 12:34:56", "Jan  5 12:34", "Jan 5 2024 ", "Janu 5 2024", "Jan 123 2024", "2024-1-31 14:25",
          "2024-01-31 14:25:1", "2024-01-31T14:25", "2024-13-01 00:00", "2024-01-32 00:00",
          "2024-01-00 00:00", "2024-02-30 00:00", "2023-02-29 00:00", "1900-02-29 00:00", "2024-04-31 00:00",
          "2024-01-31 24:00", "2024-01-31 23:60", "Jan 0 2024", ""}) {
        EXPECT_FALSE(detail::parseDateTime(text, kMarch).has_value()) << text;
    }
}

TEST(DateTime, AListingDateWithoutYearIsNeverLaterThanNow) {
    // A month after now's in the first half year is last year's; in the second half year, this year's.
    const std::tm september = fields(2024, 9, 15, 10, 0, 0);
    expectSameFields(detail::parseDateTime("jul 31 23:59", kMarch).value(), fields(2023, 7, 31, 23, 59));
    expectSameFields(detail::parseDateTime("Dec 01 00:00", kMarch).value(), fields(2023, 12, 1));
    expectSameFields(detail::parseDateTime("jul 31 23:59", september).value(), fields(2024, 7, 31, 23, 59));
    expectSameFields(detail::parseDateTime("Jan 5 12:34", september).value(), fields(2024, 1, 5, 12, 34));
}

TEST(DateTime, ThePublicParserReadsAListingForm) {
    EXPECT_TRUE(parseDateTime("2024-01-31 14:25").has_value());
}

}  // namespace
}  // namespace morva::dateTime
