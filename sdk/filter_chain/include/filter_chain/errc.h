#pragma once
// The filter chain's own error codes (category "VEXO filter"): the codes the buffers report. The numbers and
// messages are fixed; the rest of the list joins them with the filter results.

#include <cstdint>
#include <system_error>

namespace morva::filterChain {

enum class errc : std::uint8_t {
    invalidInput = 2,
    invalidParameter = 4,
    filterExecutionFailed = 8,
    openGlNotSupported = 10,
    cudaNotSupported = 13,
    noOpenClContext = 15,
    notImplemented = 21,
    cpuBufferCreationFailed = 25,
    clBufferCreationFailed = 26,
    unsupportedPixelType = 31,
    pinnedMemoryFailed = 32,
    unsupportedColorSpaceType = 34,
    metalNotSupported = 47,
    vulkanNotSupported = 66,
};

const std::error_category& error_category() noexcept;
std::error_code make_error_code(errc code) noexcept;
std::error_condition make_error_condition(errc code) noexcept;

}  // namespace morva::filterChain

template <>
struct std::is_error_code_enum<morva::filterChain::errc> : std::true_type {};
