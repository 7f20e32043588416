#include <morva/version.h>

#include <charconv>
#include <ostream>

namespace morva {

namespace {

enum class Read { number, none, tooLarge };

// Reads a decimal number at the cursor (an optional '-' then digits) and moves past it.
Read readNumber(const char*& cursor, const char* end, std::int32_t& number) {
    const auto [next, error] = std::from_chars(cursor, end, number);
    if (error == std::errc::result_out_of_range) {
        return Read::tooLarge;
    }
    if (error != std::errc{}) {
        return Read::none;
    }
    cursor = next;
    return Read::number;
}

bool readDot(const char*& cursor, const char* end) {
    if (cursor == end || *cursor != '.') {
        return false;
    }
    ++cursor;
    return true;
}

}  // namespace

std::string toString(const Version& version) {
    return std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
           std::to_string(version.patch);
}

std::ostream& operator<<(std::ostream& stream, const Version& version) {
    return stream << toString(version);
}

std::optional<Version> parseVersionString(const std::string& text) {
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    Version version;
    if (readNumber(cursor, end, version.major) != Read::number || !readDot(cursor, end) ||
        readNumber(cursor, end, version.minor) != Read::number) {
        return std::nullopt;
    }
    // A patch that cannot be read stays 0; one that does not fit is refused rather than read as 0.
    if (readDot(cursor, end) && readNumber(cursor, end, version.patch) == Read::tooLarge) {
        return std::nullopt;
    }
    return version;
}

}  // namespace morva
