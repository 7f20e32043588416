#pragma once
// Turns a caught exception into the SDK's error code.

#include <exception>
#include <system_error>

namespace morva {

// No exception: 0 of the system category. std::out_of_range and std::invalid_argument: generic 22 (invalid
// argument). std::system_error: its own code, except that a zero code (which would read as success) becomes
// the common category's "Internal error". Anything else: the common category's "Internal error" (1). Never
// throws.
std::error_code toErrorCode(const std::exception_ptr& exception) noexcept;

// The same for the exception in flight (the one a catch block is handling).
std::error_code toErrorCode() noexcept;

}  // namespace morva
