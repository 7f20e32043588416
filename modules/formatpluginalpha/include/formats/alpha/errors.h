#pragma once
// The "VEXO internal" category: the image-record and resource-tree library's 32-bit result codes carried
// as std::error_code.
//
// A code that is not negative as a signed 32-bit number is stored unchanged. A negative one (a result a
// camera or resource server reported, top bit set) is stored as 0x7FFFFFFF minus the code in 32-bit
// wrapping arithmetic, which is negative again and gives the code back by the same step.

#include <cstdint>
#include <system_error>

namespace morva::formats::alpha {

const std::error_category& error_category() noexcept;

// 0 is success (0 of the system category).
std::error_code make_error_code(std::uint32_t code) noexcept;

// For results of operations that went over a socket: a socket failure of the library (or -1) becomes the
// operating system's socket error when there is one; a negative code the library has no text for holds a
// negated operating-system error number and becomes that error.
std::error_code make_network_error_code(std::uint32_t code);

// The library code a stored value stands for (the step above is its own inverse).
constexpr std::uint32_t libraryCode(int stored) noexcept {
    const auto value = static_cast<std::uint32_t>(stored);
    return stored < 0 ? 0x7FFFFFFFu - value : value;
}

}  // namespace morva::formats::alpha
