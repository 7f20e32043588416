#include "internal/conditions.h"

#include <array>
#include <utility>

namespace tkv::internal {
namespace {

// In the order of TKV_ErrorCondition_, from 1.
constexpr std::array<std::pair<std::errc, TKV_ErrorCondition_>, 36> conditions{{
    {std::errc::invalid_argument, TKV_ErrorCondition_invalidArgument},
    {std::errc::timed_out, TKV_ErrorCondition_timedOut},
    {std::errc::permission_denied, TKV_ErrorCondition_permissionDenied},
    {std::errc::operation_not_permitted, TKV_ErrorCondition_operationNotPermitted},
    {std::errc::not_connected, TKV_ErrorCondition_notConnected},
    {std::errc::connection_refused, TKV_ErrorCondition_connectionRefused},
    {std::errc::connection_reset, TKV_ErrorCondition_connectionReset},
    {std::errc::connection_aborted, TKV_ErrorCondition_connectionAborted},
    {std::errc::host_unreachable, TKV_ErrorCondition_hostUnreachable},
    {std::errc::network_down, TKV_ErrorCondition_networkDown},
    {std::errc::network_unreachable, TKV_ErrorCondition_networkUnreachable},
    {std::errc::device_or_resource_busy, TKV_ErrorCondition_deviceOrResourceBusy},
    {std::errc::not_supported, TKV_ErrorCondition_notSupported},
    {std::errc::function_not_supported, TKV_ErrorCondition_functionNotSupported},
    {std::errc::no_such_file_or_directory, TKV_ErrorCondition_noSuchFileOrDirectory},
    {std::errc::file_exists, TKV_ErrorCondition_fileExists},
    {std::errc::io_error, TKV_ErrorCondition_ioError},
    {std::errc::no_space_on_device, TKV_ErrorCondition_noSpaceOnDevice},
    {std::errc::not_enough_memory, TKV_ErrorCondition_notEnoughMemory},
    {std::errc::bad_message, TKV_ErrorCondition_badMessage},
    {std::errc::protocol_error, TKV_ErrorCondition_protocolError},
    {std::errc::interrupted, TKV_ErrorCondition_interrupted},
    {std::errc::resource_unavailable_try_again, TKV_ErrorCondition_tryAgain},
    {std::errc::operation_in_progress, TKV_ErrorCondition_operationInProgress},
    {std::errc::operation_canceled, TKV_ErrorCondition_operationCanceled},
    {std::errc::broken_pipe, TKV_ErrorCondition_brokenPipe},
    {std::errc::address_in_use, TKV_ErrorCondition_addressInUse},
    {std::errc::result_out_of_range, TKV_ErrorCondition_resultOutOfRange},
    {std::errc::value_too_large, TKV_ErrorCondition_valueTooLarge},
    {std::errc::no_buffer_space, TKV_ErrorCondition_noBufferSpace},
    {std::errc::not_a_directory, TKV_ErrorCondition_notADirectory},
    {std::errc::is_a_directory, TKV_ErrorCondition_isADirectory},
    {std::errc::directory_not_empty, TKV_ErrorCondition_directoryNotEmpty},
    {std::errc::filename_too_long, TKV_ErrorCondition_filenameTooLong},
    {std::errc::address_not_available, TKV_ErrorCondition_addressNotAvailable},
    {std::errc::no_such_device, TKV_ErrorCondition_noSuchDevice},
}};

// Aliases on this platform (EOPNOTSUPP, EWOULDBLOCK) that std::errc spells apart.
std::int32_t fromGenericValue(int value) noexcept {
    if (value == static_cast<int>(std::errc::operation_not_supported)) {
        return TKV_ErrorCondition_notSupported;
    }
    if (value == static_cast<int>(std::errc::operation_would_block)) {
        return TKV_ErrorCondition_tryAgain;
    }
    for (const auto& [errc, condition] : conditions) {
        if (value == static_cast<int>(errc)) {
            return condition;
        }
    }
    return TKV_ErrorCondition_other;
}

}  // namespace

std::int32_t conditionOf(const std::error_code& code) noexcept {
    if (!code) {
        return TKV_ErrorCondition_none;
    }
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() == std::generic_category()) {
        return fromGenericValue(condition.value());
    }
    // Categories may declare equivalences without a default generic condition.
    for (const auto& [errc, number] : conditions) {
        if (code == errc) {
            return number;
        }
    }
    return TKV_ErrorCondition_other;
}

}  // namespace tkv::internal
