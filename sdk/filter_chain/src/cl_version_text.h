#pragma once
// Reading "OpenCL <major>.<minor> <vendor words>" device version texts.

#include <string>

namespace morva::filterChain {

// Skips the first 7 characters ("OpenCL "), cuts at the next space and reads the first two non-empty
// dot-separated pieces as integers; -1 and -1 when that fails.
// std::out_of_range for a text shorter than 7 characters.
void parseVersionString(const std::string& text, int& major, int& minor);

// Whether the version is 1.2 or later.
bool isAcceptedVersion(int major, int minor) noexcept;

}  // namespace morva::filterChain
