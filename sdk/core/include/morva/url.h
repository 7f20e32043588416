#pragma once
// URL texts split into and joined from their parts. Nothing is percent-encoded or decoded.

#include <morva/span.h>

#include <cstdint>
#include <optional>
#include <string>

namespace morva {

struct UrlAuthority {
    std::optional<std::string> userInfo;
    std::string host;
    std::optional<std::int32_t> port;

    friend bool operator==(const UrlAuthority&, const UrlAuthority&) = default;
};

struct UrlParts {
    std::string scheme;
    std::optional<UrlAuthority> authority;
    std::string path;
    std::optional<std::string> query;     // without the "?"
    std::optional<std::string> fragment;  // without the "#"

    friend bool operator==(const UrlParts&, const UrlParts&) = default;
};

// Splits "scheme:[//[userinfo@]host[:port]]path[?query][#fragment]". The path keeps the "/" that follows the
// authority. Throws std::invalid_argument "Invalid URL" when there is no valid scheme, or when the authority
// has a port that is not a number from 0 to 65535 (everything after the first ":" outside "[...]") or an
// unclosed "[" host.
UrlParts splitUrl(std::string url);

// scheme ":" ["//" authority] path ["?" query] ["#" fragment].
std::string joinUrl(const UrlParts& parts);
// [userinfo "@"] host [":" port].
std::string joinUrlAuthority(const UrlAuthority& authority);
// The items joined with "&"; empty for no items.
std::string joinQuery(span<const std::string> items);

}  // namespace morva
