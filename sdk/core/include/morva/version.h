#pragma once
// A three-part version number, compared part by part and printed as "major.minor.patch".

#include <fmt/core.h>

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace morva {

struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;

    friend auto operator<=>(const Version&, const Version&) = default;
};

// "1.2.3"
std::string toString(const Version& version);
std::ostream& operator<<(std::ostream& stream, const Version& version);

// "major.minor" (patch 0) or "major.minor.patch"; whatever follows the numbers read is ignored. Empty when
// fewer than two numbers can be read or a number does not fit 32 bits.
std::optional<Version> parseVersionString(const std::string& text);

}  // namespace morva

template <>
struct fmt::formatter<morva::Version> : fmt::formatter<std::string> {
    template <typename FormatContext>
    auto format(const morva::Version& version, FormatContext& context) const {
        return fmt::formatter<std::string>::format(morva::toString(version), context);
    }
};
