#include "cl_version_text.h"

#include <sstream>
#include <string_view>
#include <vector>

namespace morva::filterChain {

namespace {

// As a text stream reads an int: sign accepted, stops at the first character that cannot continue.
bool readInt(const std::string& piece, int& value) {
    std::istringstream stream(piece);
    return static_cast<bool>(stream >> value);
}

}  // namespace

void parseVersionString(const std::string& text, int& major, int& minor) {
    major = -1;
    minor = -1;
    std::string rest = text.substr(7);  // "OpenCL ", whatever it says; throws when shorter
    rest = rest.substr(0, rest.find(' '));
    std::vector<std::string> pieces;
    std::string_view remaining(rest);
    while (!remaining.empty()) {
        const std::size_t dot = remaining.find('.');
        const std::string_view piece = remaining.substr(0, dot);
        if (!piece.empty()) {
            pieces.emplace_back(piece);
        }
        remaining = dot == std::string_view::npos ? std::string_view() : remaining.substr(dot + 1);
    }
    if (pieces.size() < 2) {
        return;
    }
    if (!readInt(pieces[0], major)) {
        major = -1;
        return;
    }
    if (!readInt(pieces[1], minor)) {
        major = -1;
        minor = -1;
    }
}

bool isAcceptedVersion(int major, int minor) noexcept {
    return major > 0 && (minor > 1 || major > 1);
}

}  // namespace morva::filterChain
