#include <morva/url.h>

#include <stdexcept>
#include <string_view>

namespace morva {

namespace {

[[noreturn]] void invalidUrl() {
    throw std::invalid_argument("Invalid URL");
}

bool isAlpha(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool isValidScheme(std::string_view scheme) noexcept {
    if (scheme.empty() || !isAlpha(scheme.front())) {
        return false;
    }
    for (const char c : scheme) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// An empty text is no port; anything but a number from 0 to 65535 is refused.
std::optional<std::int32_t> parsePort(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text.size() > 5) {
        invalidUrl();
    }
    std::int32_t port = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            invalidUrl();
        }
        port = port * 10 + (c - '0');
    }
    if (port > 65535) {
        invalidUrl();
    }
    return port;
}

UrlAuthority parseAuthority(std::string_view text) {
    UrlAuthority authority;
    if (const auto at = text.rfind('@'); at != std::string_view::npos) {
        authority.userInfo = std::string(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            invalidUrl();
        }
        const auto after = text.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            invalidUrl();
        }
        portText = after.empty() ? after : after.substr(1);
        text = text.substr(0, close + 1);
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        // Outside brackets a host holds no colon, so everything after the first one is the port.
        portText = text.substr(colon + 1);
        text = text.substr(0, colon);
    }
    authority.host = std::string(text);
    authority.port = parsePort(portText);
    return authority;
}

}  // namespace

UrlParts splitUrl(std::string url) {
    const std::string_view text(url);
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || !isValidScheme(text.substr(0, colon))) {
        invalidUrl();
    }
    UrlParts parts;
    parts.scheme = std::string(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) == "//") {
        const auto end = rest.find_first_of("/?#", 2);
        parts.authority = parseAuthority(rest.substr(2, end == std::string_view::npos ? end : end - 2));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    const auto pathEnd = rest.find_first_of("?#");
    parts.path = std::string(rest.substr(0, pathEnd));
    rest = pathEnd == std::string_view::npos ? std::string_view() : rest.substr(pathEnd);
    if (!rest.empty() && rest.front() == '?') {
        const auto queryEnd = rest.find('#');
        parts.query =
            std::string(rest.substr(1, queryEnd == std::string_view::npos ? queryEnd : queryEnd - 1));
        rest = queryEnd == std::string_view::npos ? std::string_view() : rest.substr(queryEnd);
    }
    if (!rest.empty() && rest.front() == '#') {
        parts.fragment = std::string(rest.substr(1));
    }
    return parts;
}

std::string joinUrlAuthority(const UrlAuthority& authority) {
    std::string text;
    if (authority.userInfo) {
        text += *authority.userInfo;
        text += '@';
    }
    text += authority.host;
    if (authority.port) {
        text += ':';
        text += std::to_string(*authority.port);
    }
    return text;
}

std::string joinUrl(const UrlParts& parts) {
    std::string text = parts.scheme;
    text += ':';
    if (parts.authority) {
        text += "//";
        text += joinUrlAuthority(*parts.authority);
    }
    text += parts.path;
    if (parts.query) {
        text += '?';
        text += *parts.query;
    }
    if (parts.fragment) {
        text += '#';
        text += *parts.fragment;
    }
    return text;
}

std::string joinQuery(span<const std::string> items) {
    std::string text;
    for (const auto& item : items) {
        if (&item != items.begin()) {
            text += '&';
        }
        text += item;
    }
    return text;
}

}  // namespace morva
