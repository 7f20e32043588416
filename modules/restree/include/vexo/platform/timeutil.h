#pragma once
// Time functions of the portability layer: calendar time, UTC seconds, monotonic clocks and sleeping.

#include <cstdint>
#include <ctime>

#include <vexo/result_codes.h>

// The local calendar time of seconds since 1970: full year, month 1-12, day 1-31, hour, minute, second.
// ERR_BAD_PARAMETER (fields untouched) when the time cannot be broken down.
VEXO::RESULT getloctime(std::time_t seconds, unsigned long& year, unsigned long& month, unsigned long& day,
                        unsigned long& hour, unsigned long& minute, unsigned long& second);
// Seconds since 1970 (UTC); also stored into copy when given.
std::time_t unixtime(std::time_t* copy = nullptr);
// The current UTC time from the system clock as seconds and milliseconds.
void unixmillitime(std::time_t& seconds, unsigned& milliseconds);
// Seconds since 1970 of the fields taken as UTC; -1 for fields outside their calendar ranges
// (month 1-12, day 1-31, hour 0-23, minute 0-59, second 0-60).
std::time_t unixtimefromloc(int year, int month, int day, int hour, int minute, int second);

void Sleep(std::uint32_t milliseconds);
// The monotonic clock in milliseconds, truncated to 32 bits.
std::uint32_t GetTickCount();
// The monotonic clock in seconds.
std::int64_t GetMonotonicTime();
// The monotonic clock in milliseconds.
std::uint64_t GetMonotonicMilliTime();
