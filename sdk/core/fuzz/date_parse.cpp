// Parses arbitrary text as a listing date against a fixed "now" (a January, so the year rule of the
// month-name form is exercised). An accepted date must have every field in range and must read back the
// same when written in the year-month-day form.

#include <morva/date_time.h>

#include <fmt/core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

bool inRange(const std::tm& t) {
    return t.tm_year >= -1900 && t.tm_year <= 9999 - 1900 && t.tm_mon >= 0 && t.tm_mon <= 11 &&
           t.tm_mday >= 1 && t.tm_mday <= 31 && t.tm_hour >= 0 && t.tm_hour <= 23 && t.tm_min >= 0 &&
           t.tm_min <= 59 && t.tm_sec >= 0 && t.tm_sec <= 60;
}

bool sameFields(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour && a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::tm now{};
    now.tm_year = 2024 - 1900;
    now.tm_mon = 0;
    now.tm_mday = 15;
    const auto parsed = morva::dateTime::detail::parseDateTime(text, now);
    if (!parsed) {
        return 0;
    }
    if (!inRange(*parsed)) {
        std::abort();
    }
    const std::string iso =
        fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", parsed->tm_year + 1900, parsed->tm_mon + 1,
                    parsed->tm_mday, parsed->tm_hour, parsed->tm_min, parsed->tm_sec);
    const auto again = morva::dateTime::detail::parseDateTime(iso, now);
    if (!again || !sameFields(*again, *parsed)) {
        std::abort();
    }
    return 0;
}
