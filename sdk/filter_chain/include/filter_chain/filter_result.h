#pragma once
// The outcome of a filter-chain step (an update, a delivery on a pin, a compile, a wait) with the filter it
// arose in, and the chain's own error codes in the "VEXO filter" category. Codes of other categories
// (OpenCL, system) travel in the same result.
//
// Generic equivalences: only the four buffer-creation failures (25-28) equal std::errc::not_enough_memory;
// no other code equals any generic condition. A code's default condition is itself.

#include <cstdint>
#include <system_error>

namespace morva::filterChain {

class Filter;

// Only the low 8 bits of a code value count: 256 + 6 reads as 6. 0 names no code.
enum class errc : std::uint8_t {
    inputBufferNull = 1,
    invalidInput = 2,
    invalidFrame = 3,
    invalidParameter = 4,
    invalidInputPin = 5,
    outputPinDisconnected = 6,
    filterInactive = 7,
    filterExecutionFailed = 8,
    openCvNotSupported = 9,
    openGlNotSupported = 10,
    openClNotSupported = 11,
    openClGlInteropNotSupported = 12,
    cudaNotSupported = 13,
    noOpenGlContext = 14,
    noOpenClContext = 15,
    noCudaEngine = 16,
    openGlShaderCompileFailed = 17,
    openClKernelCompileFailed = 18,
    unsupportedOpenGlVersion = 19,
    unsupportedOpenClVersion = 20,
    notImplemented = 21,
    notSourceFilter = 22,
    notInPipeline = 23,
    cannotUpdateSourceFilter = 24,
    cpuBufferCreationFailed = 25,
    clBufferCreationFailed = 26,
    glBufferCreationFailed = 27,
    cudaBufferCreationFailed = 28,
    inlineBufferNotProcessable = 29,
    frameFedNoOutput = 30,
    unsupportedPixelType = 31,
    pinnedMemoryFailed = 32,
    openClKernelLoadFailed = 33,
    unsupportedColorSpaceType = 34,
    noOpenClCommandQueue = 35,
    unsupportedInterpolationType = 36,
    bufferEmpty = 37,
    unsupportedKernelType = 38,
    unsupportedArithmeticOperation = 39,
    openGlContextMismatch = 40,
    openClContextMismatch = 41,
    invalidBufferDeviceType = 42,
    unsupportedConversionType = 43,
    openGlPackPboFailed = 44,
    openGlUnpackPboFailed = 45,
    noMetalEngine = 46,
    metalNotSupported = 47,
    mtlBufferCreationFailed = 48,
    metalDefaultLibraryLoadFailed = 49,
    metalFunctionNotFound = 50,
    noMetalDevice = 51,
    computePipelineStateCreationFailed = 52,
    noMetalCommandQueue = 53,
    unsupportedMetalStorageMode = 54,
    noMetalComputeCommandEncoder = 55,
    unsupportedThresholdType = 56,
    unsupportedReductionType = 57,
    vulkanInstanceCreationFailed = 58,
    vulkanDeviceCreationFailed = 59,
    vulkanBufferCreationFailed = 60,
    vulkanMemoryAllocationFailed = 61,
    vulkanPinnedMemoryMapFailed = 62,
    noVulkanDevice = 63,
    noVulkanEngine = 64,
    vulkanCommandPoolCreationFailed = 65,
    vulkanNotSupported = 66,
    unsupportedAgcMode = 67,
    openClKernelResourcesExhausted = 68,
    metalKernelResourcesExhausted = 69,
    cudaEngineMismatch = 70,
    vulkanEngineMismatch = 71,
    metalEngineMismatch = 72,
    unsupportedLogicalOperationType = 73,
    inlineProcessingNotSupported = 74,
    noOpenClKernel = 75,
    noOpenClDevice = 76,
    imageNotEnabled = 77,
    noInternalFormat = 78,
    noInternalFrame = 79,
    noCudaStream = 80,
    noQelCudaContext = 81,
};

// A default code (0, system category) and no filter is plain success. filterChain::errc::frameFedNoOutput
// is the one code that is not a failure: the frame was accepted, but nothing is ready to hand on yet.
struct FilterResult {
    std::error_code code;
    Filter* filter = nullptr;  // not owned; null when no filter is named
};

const std::error_category& error_category() noexcept;
std::error_code make_error_code(errc code) noexcept;
std::error_condition make_error_condition(errc code) noexcept;

// Did the step produce output: the code's value is 0, whatever its category.
bool isReady(const FilterResult& result) noexcept;
inline bool isReady(FilterResult&& result) noexcept {
    return isReady(result);
}
// Did the step not fail: ready, or a frame accepted without output.
bool isSuccess(const FilterResult& result) noexcept;
inline bool isSuccess(FilterResult&& result) noexcept {
    return isSuccess(result);
}

// Keeps the first outcome with a non-zero value: a first result of value 0 becomes the second entirely
// (filter included), any other first result stays.
void merge(FilterResult& first, FilterResult&& second) noexcept;
FilterResult merge(FilterResult&& first, FilterResult&& second) noexcept;

// Throws std::system_error with the code alone (its text is the category's message) unless isSuccess.
void throwOnFailure(const FilterResult& result);
inline void throwOnFailure(FilterResult&& result) {
    throwOnFailure(result);
}

// Writes "Filter \"<name>\" failed: <message>" (or "Filter <null> failed: <message>") at error level,
// whatever the code; the message comes from the code's own category.
void logFilterError(const FilterResult& result) noexcept;
// logFilterError unless isSuccess.
void logOnFailure(const FilterResult& result) noexcept;

}  // namespace morva::filterChain

template <>
struct std::is_error_code_enum<morva::filterChain::errc> : std::true_type {};
