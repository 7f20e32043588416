#include <morva/date_time.h>

#include <fmt/core.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace morva::dateTime {

namespace {

// A forward-only reader over a date text; every step fails without consuming when the text does not match.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const noexcept { return position_ == text_.size(); }

    bool literal(char expected) noexcept {
        if (position_ < text_.size() && text_[position_] == expected) {
            ++position_;
            return true;
        }
        return false;
    }

    // Between minDigits and maxDigits decimal digits, as many as there are.
    bool number(int minDigits, int maxDigits, int& value) noexcept {
        int count = 0;
        int result = 0;
        while (count < maxDigits && position_ + count < text_.size() && isDigit(text_[position_ + count])) {
            result = result * 10 + (text_[position_ + count] - '0');
            ++count;
        }
        if (count < minDigits) {
            return false;
        }
        position_ += static_cast<std::size_t>(count);
        value = result;
        return true;
    }

    // A three-letter English month name in any letter case; 1 for January.
    bool monthName(int& month) noexcept {
        static constexpr std::array<std::string_view, 12> names{"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
        if (text_.size() - position_ < 3) {
            return false;
        }
        std::array<char, 3> lower{};
        for (std::size_t i = 0; i < lower.size(); ++i) {
            const char c = text_[position_ + i];
            lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (std::string_view(lower.data(), lower.size()) == names[i]) {
                month = static_cast<int>(i) + 1;
                position_ += 3;
                return true;
            }
        }
        return false;
    }

private:
    static bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

    std::string_view text_;
    std::size_t position_ = 0;
};

struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool readClock(Scanner& in, Fields& fields, bool secondsAllowed) {
    if (!in.number(2, 2, fields.hour) || !in.literal(':') || !in.number(2, 2, fields.minute)) {
        return false;
    }
    if (secondsAllowed && in.literal(':') && !in.number(2, 2, fields.second)) {
        return false;
    }
    return in.atEnd();
}

// "Mmm d HH:MM" or "Mmm d YYYY".
std::optional<Fields> readMonthNameForm(std::string_view text, const std::tm& localNow) {
    Fields fields;
    Scanner in(text);
    if (!in.monthName(fields.month) || !in.literal(' ') || !in.number(1, 2, fields.day) || !in.literal(' ')) {
        return std::nullopt;
    }
    Scanner rest = in;
    if (readClock(rest, fields, false)) {
        fields.year = localNow.tm_year + 1900;
        const bool nowFirstHalf = localNow.tm_mon < 6;
        if (nowFirstHalf && fields.month > 6) {
            --fields.year;
        }
        return fields;
    }
    fields.hour = fields.minute = 0;
    if (in.number(4, 4, fields.year) && in.atEnd()) {
        return fields;
    }
    return std::nullopt;
}

// "YYYY-mm-dd HH:MM[:SS]".
std::optional<Fields> readIsoForm(std::string_view text) {
    Fields fields;
    Scanner in(text);
    if (in.number(4, 4, fields.year) && in.literal('-') && in.number(2, 2, fields.month) && in.literal('-') &&
        in.number(2, 2, fields.day) && in.literal(' ') && readClock(in, fields, true)) {
        return fields;
    }
    return std::nullopt;
}

// "mm-dd-yy HH:MM[:SS]".
std::optional<Fields> readDosForm(std::string_view text) {
    Fields fields;
    Scanner in(text);
    int shortYear = 0;
    if (in.number(2, 2, fields.month) && in.literal('-') && in.number(2, 2, fields.day) && in.literal('-') &&
        in.number(2, 2, shortYear) && in.literal(' ') && readClock(in, fields, true)) {
        fields.year = shortYear < 70 ? 2000 + shortYear : 1900 + shortYear;
        return fields;
    }
    return std::nullopt;
}

int daysInMonth(int year, int month) noexcept {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A day the month does not have (30 February) would be moved into the next month by whoever normalises it.
bool inRange(const Fields& f) noexcept {
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month) &&
           f.hour <= 23 && f.minute <= 59 && f.second <= 60;
}

std::tm toTm(const Fields& f) noexcept {
    std::tm result{};
    result.tm_year = f.year - 1900;
    result.tm_mon = f.month - 1;
    result.tm_mday = f.day;
    result.tm_hour = f.hour;
    result.tm_min = f.minute;
    result.tm_sec = f.second;
    return result;
}

[[noreturn]] void outOfRange() {
    throw std::out_of_range("Time out of range");
}

}  // namespace

std::tm toLocalTm(Seconds instant) {
    const std::time_t time = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm result{};
    if (::localtime_r(&time, &result) == nullptr) {
        outOfRange();
    }
    return result;
}

std::tm toUtcTm(Seconds instant) {
    const std::time_t time = static_cast<std::time_t>(instant.time_since_epoch().count());
    std::tm result{};
    if (::gmtime_r(&time, &result) == nullptr) {
        outOfRange();
    }
    return result;
}

Seconds fromUtcTm(const std::tm& utc) {
    std::tm copy = utc;
    errno = 0;
    const std::time_t time = ::timegm(&copy);
    if (time == static_cast<std::time_t>(-1) && errno == EOVERFLOW) {
        outOfRange();
    }
    return Seconds(std::chrono::seconds(time));
}

std::tm createTm(int year, int month, int day, int hour, int minute, int second) noexcept {
    std::tm result{};
    // Modular arithmetic: no overflow for any input.
    result.tm_year = static_cast<int>(static_cast<unsigned>(year) - 1900u);
    result.tm_mon = static_cast<int>(static_cast<unsigned>(month) - 1u);
    result.tm_mday = day;
    result.tm_hour = hour;
    result.tm_min = minute;
    result.tm_sec = second;
    result.tm_isdst = -1;
    return result;
}

std::tm createTm(int year, int month, int day) noexcept {
    return createTm(year, month, day, 0, 0, 0);
}

std::string formatFileTimestamp(const std::tm& time) {
    return fmt::format("{:04}{:02}{:02}_{:02}{:02}{:02}", static_cast<long long>(time.tm_year) + 1900,
                       static_cast<long long>(time.tm_mon) + 1, time.tm_mday, time.tm_hour, time.tm_min,
                       time.tm_sec);
}

std::optional<std::tm> parseDateTime(const std::string& text) {
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    return detail::parseDateTime(text, toLocalTm(now));
}

namespace detail {

std::optional<std::tm> parseDateTime(const std::string& text, const std::tm& localNow) {
    auto fields = readMonthNameForm(text, localNow);
    if (!fields) {
        fields = readIsoForm(text);
    }
    if (!fields) {
        fields = readDosForm(text);
    }
    if (!fields || !inRange(*fields)) {
        return std::nullopt;
    }
    return toTm(*fields);
}

}  // namespace detail

}  // namespace morva::dateTime
