#include <vexo/platform/timeutil.h>

#include <chrono>
#include <thread>

namespace {

bool IsInRange(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

std::chrono::milliseconds MonotonicNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

VEXO::RESULT getloctime(std::time_t seconds, unsigned long& year, unsigned long& month, unsigned long& day,
                        unsigned long& hour, unsigned long& minute, unsigned long& second) {
    std::tm fields{};
    if (localtime_r(&seconds, &fields) == nullptr || fields.tm_year < -1900) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    year =
        static_cast<unsigned long>(static_cast<long long>(fields.tm_year) + 1900);  // tm_year may be INT_MAX
    month = static_cast<unsigned long>(fields.tm_mon + 1);
    day = static_cast<unsigned long>(fields.tm_mday);
    hour = static_cast<unsigned long>(fields.tm_hour);
    minute = static_cast<unsigned long>(fields.tm_min);
    second = static_cast<unsigned long>(fields.tm_sec);
    return VEXO::RES_OK;
}

std::time_t unixtime(std::time_t* copy) {
    const std::time_t now = std::time(nullptr);
    if (copy != nullptr) {
        *copy = now;
    }
    return now;
}

void unixmillitime(std::time_t& seconds, unsigned& milliseconds) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000);
    milliseconds = static_cast<unsigned>(sinceEpoch.count() % 1000);
}

std::time_t unixtimefromloc(int year, int month, int day, int hour, int minute, int second) {
    if (!IsInRange(month, 1, 12) || !IsInRange(day, 1, 31) || !IsInRange(hour, 0, 23) ||
        !IsInRange(minute, 0, 59) || !IsInRange(second, 0, 60) || !IsInRange(year, -100000, 100000)) {
        return -1;
    }
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

void Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint32_t GetTickCount() {
    return static_cast<std::uint32_t>(MonotonicNow().count());
}

std::int64_t GetMonotonicTime() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint64_t GetMonotonicMilliTime() {
    return static_cast<std::uint64_t>(MonotonicNow().count());
}
