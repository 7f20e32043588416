// EXIF date-times are local calendar time in both directions, so a time written and read back in the same
// time zone is the same instant.

#include <imagefile/exif_fields.h>

#include <cstdio>
#include <cstring>

#include <vexo/platform/timeutil.h>

namespace VEXO {

namespace {

bool IsLeap(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long DaysIn(long year, long month) {
    static constexpr long kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

bool Digits(const char* text, int count) {
    for (int i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

long Number(const char* text, int count) {
    long value = 0;
    for (int i = 0; i < count; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

RESULT FormatExifDateTime(std::time_t seconds, char (&text)[20]) {
    unsigned long year = 0;
    unsigned long month = 0;
    unsigned long day = 0;
    unsigned long hour = 0;
    unsigned long minute = 0;
    unsigned long second = 0;
    if (getloctime(seconds, year, month, day, hour, minute, second) != RES_OK || year > 9999) {
        return ERR_OUT_OF_RANGE;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%04lu:%02lu:%02lu %02lu:%02lu:%02lu", year, month, day, hour,
                  minute, second);
    std::memcpy(text, buffer, sizeof(text));
    text[sizeof(text) - 1] = 0;
    return RES_OK;
}

RESULT ParseExifDateTime(const char* text, std::size_t size, std::time_t& seconds) {
    // "yyyy:mm:dd hh:mm:ss", every field its full width.
    static constexpr char kPattern[] = "dddd:dd:dd dd:dd:dd";
    constexpr std::size_t kLength = sizeof(kPattern) - 1;
    if (text == nullptr || size < kLength || (size > kLength && text[kLength] != 0)) {
        return ERR_BAD_DATA;
    }
    for (std::size_t i = 0; i < kLength; ++i) {
        if (kPattern[i] == 'd' ? !Digits(text + i, 1) : text[i] != kPattern[i]) {
            return ERR_BAD_DATA;
        }
    }
    const long year = Number(text, 4);
    const long month = Number(text + 5, 2);
    const long day = Number(text + 8, 2);
    const long hour = Number(text + 11, 2);
    const long minute = Number(text + 14, 2);
    const long second = Number(text + 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return ERR_BAD_DATA;
    }
    std::tm local{};
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = static_cast<int>(month - 1);
    local.tm_mday = static_cast<int>(day);
    local.tm_hour = static_cast<int>(hour);
    local.tm_min = static_cast<int>(minute);
    local.tm_sec = static_cast<int>(second);
    local.tm_isdst = -1;
    const std::time_t instant = std::mktime(&local);
    if (instant == static_cast<std::time_t>(-1) && local.tm_year != 69) {
        return ERR_BAD_DATA;
    }
    // A leap second moves into the next minute; past 9999:12:31 no text could name that instant.
    if (local.tm_year > 9999 - 1900) {
        return ERR_BAD_DATA;
    }
    seconds = instant;
    return RES_OK;
}

}  // namespace VEXO
