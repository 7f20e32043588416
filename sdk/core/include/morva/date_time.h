#pragma once
// Calendar conversions and the date texts of file names and listings. Thread-safe: no shared static buffers.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace morva::dateTime {

using Seconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// Broken-down local or UTC time of an instant. Throws std::out_of_range "Time out of range" when the
// instant cannot be represented.
std::tm toLocalTm(Seconds instant);
std::tm toUtcTm(Seconds instant);
// The instant of UTC calendar fields (normalised as timegm does). Throws std::out_of_range "Time out of
// range".
Seconds fromUtcTm(const std::tm& utc);

// tm_year = year - 1900, tm_mon = month - 1, the other given fields as they are, tm_isdst = -1, the rest 0.
// Nothing is checked or normalised.
std::tm createTm(int year, int month, int day, int hour, int minute, int second) noexcept;
// Midnight of the date.
std::tm createTm(int year, int month, int day) noexcept;

// "YYYYmmdd_HHMMSS".
std::string formatFileTimestamp(const std::tm& time);

// The date forms of file listings, each matched against the whole text:
//   "Mmm d HH:MM"            (month name in any case; the year is this year, or last year for a month from
//   July
//                             to December seen in January to June)
//   "Mmm d YYYY"             (midnight)
//   "YYYY-mm-dd HH:MM[:SS]"
//   "mm-dd-yy HH:MM[:SS]"    (years below 70 are 20yy, the others 19yy)
// Fields a form does not set are zero. Out-of-range fields (month 13, hour 24...) give no value.
std::optional<std::tm> parseDateTime(const std::string& text);

namespace detail {
// parseDateTime against a given local "now", for callers and tests that need a fixed current date.
std::optional<std::tm> parseDateTime(const std::string& text, const std::tm& localNow);
}  // namespace detail

}  // namespace morva::dateTime
