#include <morva/errors.h>
#include <morva/to_error_code.h>

#include <stdexcept>

namespace morva {

std::error_code toErrorCode(const std::exception_ptr& exception) noexcept {
    if (!exception) {
        return {};
    }
    try {
        std::rethrow_exception(exception);
    } catch (const std::out_of_range&) {
        return std::make_error_code(std::errc::invalid_argument);
    } catch (const std::invalid_argument&) {
        return std::make_error_code(std::errc::invalid_argument);
    } catch (const std::system_error& error) {
        // A failure must never turn into success.
        return error.code() ? error.code() : make_error_code(errcode::internalError);
    } catch (...) {
        return make_error_code(errcode::internalError);
    }
}

std::error_code toErrorCode() noexcept {
    return toErrorCode(std::current_exception());
}

}  // namespace morva
