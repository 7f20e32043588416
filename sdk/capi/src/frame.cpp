#include "internal/frame.h"

#include <morva/errors.h>
#include <morva/log.h>

namespace tkv::internal {

thread_local std::error_code lastErrorCode;
thread_local std::string lastErrorMessage;

void recordSuccess() noexcept {
    lastErrorCode = std::error_code();
    lastErrorMessage.clear();
}

void recordFailure(std::error_code code, const char* message) noexcept {
    if (!code) {
        code = morva::live::make_error_code(morva::live::errc::internalError);
    }
    // Logged before it is stored: a client's log sink may itself call into the library on this thread.
    morva::log::debug("C interface call failed: {} ({} {})", message, code.category().name(), code.value());
    lastErrorCode = code;
    try {
        lastErrorMessage = message;
    } catch (...) {
        lastErrorMessage.clear();
    }
}

void recordCurrentException() noexcept {
    try {
        throw;
    } catch (const std::system_error& e) {
        recordFailure(e.code(), e.what());
    } catch (const std::exception& e) {
        recordFailure(morva::live::make_error_code(morva::live::errc::internalError), e.what());
    } catch (...) {
        recordFailure(morva::live::make_error_code(morva::live::errc::internalError), "Unknown exception");
    }
}

}  // namespace tkv::internal
