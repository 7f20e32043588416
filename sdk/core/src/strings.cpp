#include <morva/strings.h>
#include <morva/utf.h>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace morva {

namespace {

char asciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isAsciiSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr unsigned char noBreakSpace = 0xA0;

std::string_view skipLeadingSpace(std::string_view text) noexcept {
    const auto first = std::find_if_not(text.begin(), text.end(), isAsciiSpace);
    return text.substr(static_cast<std::size_t>(first - text.begin()));
}

// A decimal integer at the start of the text, after white space, with an optional sign.
template <typename Integer>
std::optional<Integer> readLeadingInteger(std::string_view text) noexcept {
    text = skipLeadingSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool startsWith(std::string_view text, std::string_view prefix) noexcept {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) noexcept {
    return text.find(part) != std::string_view::npos;
}

std::string toLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), asciiLower);
    return text;
}

bool equalCaseInsensitive(const std::string& a, const std::string& b) noexcept {
    return equalIgnoringCase(a, b);
}

std::string removeAllWhitespaces(std::string text) {
    std::size_t write = 0;
    std::size_t read = 0;
    const std::string_view all(text);
    while (read < text.size()) {
        const std::size_t sequence = decodeUtf8(all.substr(read)).length;
        if (sequence > 1) {
            const bool isNoBreakSpace = sequence == 2 &&
                                        static_cast<unsigned char>(text[read + 1]) == noBreakSpace &&
                                        text[read] == '\xC2';
            if (!isNoBreakSpace) {
                std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(read), sequence,
                            text.begin() + static_cast<std::ptrdiff_t>(write));
                write += sequence;
            }
            read += sequence;
            continue;
        }
        const char c = text[read++];
        if (!isAsciiSpace(c) && static_cast<unsigned char>(c) != noBreakSpace) {
            text[write++] = c;
        }
    }
    text.resize(write);
    return text;
}

long long to_longlong(const std::string& text) noexcept {
    return readLeadingInteger<long long>(text).value_or(0);
}

std::vector<std::string> splitString(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (std::size_t found = text.find(separator); found != std::string_view::npos;
         found = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::optional<bool> parseBool(const std::string& text) noexcept {
    for (const std::string_view word : {"true", "on", "yes"}) {
        if (equalIgnoringCase(text, word)) {
            return true;
        }
    }
    for (const std::string_view word : {"false", "off", "no"}) {
        if (equalIgnoringCase(text, word)) {
            return false;
        }
    }
    const std::optional<std::int32_t> number = readLeadingInteger<std::int32_t>(text);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0;
}

std::string enforceEndingSlash(std::string text) {
    if (text.empty() || text.back() != '/') {
        text.push_back('/');
    }
    return text;
}

}  // namespace morva
