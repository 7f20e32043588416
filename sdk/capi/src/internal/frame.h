#pragma once
// The frame every exported function runs in: argument checks, exception-to-error translation and the
// calling thread's last error, which the TKV_getLast... functions read.

#include <tkv/tkv.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>

namespace tkv::internal {

// The outcome of this thread's last call that ran in the frame; success is code 0 of the system category.
extern thread_local std::error_code lastErrorCode;
extern thread_local std::string lastErrorMessage;

void recordSuccess() noexcept;
// Stores code and text; a zero code is stored as the camera category's internal error, so that a
// failure never reads as success.
void recordFailure(std::error_code code, const char* message) noexcept;
// Records the exception in flight, in the frame's order of matching.
void recordCurrentException() noexcept;

// Runs body; returns its value and records success, or records the exception and returns a
// value-initialised (neutral) result: null, 0, false or an all-zero structure.
template <typename Body>
auto wrapExceptions(Body&& body) noexcept -> std::invoke_result_t<Body&> {
    using R = std::invoke_result_t<Body&>;
    try {
        if constexpr (std::is_void_v<R>) {
            body();
            recordSuccess();
            return;
        } else {
            R result = body();
            recordSuccess();
            return result;
        }
    } catch (...) {
        recordCurrentException();
    }
    if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

// The frame's argument check: a null pointer throws std::invalid_argument "input is null".
template <typename T>
T& deref(T* pointer) {
    if (pointer == nullptr) {
        throw std::invalid_argument("input is null");
    }
    return *pointer;
}

}  // namespace tkv::internal
