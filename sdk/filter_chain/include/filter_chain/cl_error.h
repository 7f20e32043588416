#pragma once
// OpenCL statuses as error codes of the "OpenCL" category, with the standard status names as messages.

#include <string>
#include <system_error>

namespace morva::filterChain {

// The status's macro name ("CL_OUT_OF_RESOURCES"), or "Unknown OpenCL error"; a static text, never null.
const char* getOpenCLStrError(int status) noexcept;

class cl_error_category_ : public std::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int status) const override;
    // Only CL_OUT_OF_HOST_MEMORY matches a generic condition (not enough memory).
    bool equivalent(int status, const std::error_condition& condition) const noexcept override;
};

// The one instance; codes compare equal only through it.
const std::error_category& cl_error_category() noexcept;
// Status 0 gives a code that tests false.
std::error_code make_cl_error_code(int status) noexcept;

// Kept for callers of the interface; does nothing.
void checkOpenCLError(const char* call, const char* file, int line, int status);

}  // namespace morva::filterChain
