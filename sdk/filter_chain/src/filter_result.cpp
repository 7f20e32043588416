#include <filter_chain/filter_result.h>

#include <array>
#include <string>

#include <filter_chain/filter.h>
#include <morva/log.h>

namespace morva::filterChain {
namespace {

struct Message {
    errc code;
    const char* text;
};

// Every code with its message, in code order from 1.
constexpr std::array<Message, 81> messages{{
    {errc::inputBufferNull, "Input buffer is nullptr"},
    {errc::invalidInput, "Invalid input"},
    {errc::invalidFrame, "Invalid frame"},
    {errc::invalidParameter, "Invalid parameter"},
    {errc::invalidInputPin, "Invalid input pin"},
    {errc::outputPinDisconnected, "Output pin is disconnected"},
    {errc::filterInactive, "Filter is inactive"},
    {errc::filterExecutionFailed, "Filter execution failed"},
    {errc::openCvNotSupported, "OpenCV is not supported"},
    {errc::openGlNotSupported, "OpenGL is not supported"},
    {errc::openClNotSupported, "OpenCL is not supported"},
    {errc::openClGlInteropNotSupported, "OpenCL <=> OpenGL interoperability is not supported"},
    {errc::cudaNotSupported, "CUDA is not supported"},
    {errc::noOpenGlContext, "No OpenGL context"},
    {errc::noOpenClContext, "No OpenCL context"},
    {errc::noCudaEngine, "No CUDA engine"},
    {errc::openGlShaderCompileFailed, "Failed to compile the OpenGL shader"},
    {errc::openClKernelCompileFailed, "Failed to compile the OpenCL kernel"},
    {errc::unsupportedOpenGlVersion, "Unsupported OpenGL version"},
    {errc::unsupportedOpenClVersion, "Unsupported OpenCL version"},
    {errc::notImplemented, "Not implemented"},
    {errc::notSourceFilter, "This filter is not a source filter"},
    {errc::notInPipeline, "This filter has not been added to a Pipeline"},
    {errc::cannotUpdateSourceFilter,
     "Cannot update or deliver to source filters - Source filters must be updated via updateFromSource()"},
    {errc::cpuBufferCreationFailed, "Failed to create a CPUBuffer"},
    {errc::clBufferCreationFailed, "Failed to create a CLBuffer"},
    {errc::glBufferCreationFailed, "Failed to create a GLBuffer"},
    {errc::cudaBufferCreationFailed, "Failed to create a CUDABuffer"},
    {errc::inlineBufferNotProcessable, "Filter cannot process buffer inline"},
    {errc::frameFedNoOutput, "Successfully fed frame. No output is ready yet"},
    {errc::unsupportedPixelType, "Unsupported pixel type"},
    {errc::pinnedMemoryFailed, "Failed to get pinned memory"},
    {errc::openClKernelLoadFailed, "Failed to load OpenCL kernel"},
    {errc::unsupportedColorSpaceType, "Unsupported color space type"},
    {errc::noOpenClCommandQueue, "No opencl command queue"},
    {errc::unsupportedInterpolationType, "Unsupported interpolation type"},
    {errc::bufferEmpty, "Buffer is empty"},
    {errc::unsupportedKernelType, "Unsupported kernel type"},
    {errc::unsupportedArithmeticOperation, "Unsupported arithmetic operation"},
    {errc::openGlContextMismatch, "OpenGL context mismatch on input buffers"},
    {errc::openClContextMismatch, "OpenCL context mismatch on input buffers"},
    {errc::invalidBufferDeviceType, "Invalid buffer device type"},
    {errc::unsupportedConversionType, "Unsupported conversion type"},
    {errc::openGlPackPboFailed, "OpenGL pack PBO failed"},
    {errc::openGlUnpackPboFailed, "OpenGL unpack PBO failed"},
    {errc::noMetalEngine, "No Metal engine"},
    {errc::metalNotSupported, "Metal is not supported"},
    {errc::mtlBufferCreationFailed, "Failed to create a MTLBuffer"},
    {errc::metalDefaultLibraryLoadFailed, "Failed to load default metal library"},
    {errc::metalFunctionNotFound, "Failed to find metal function"},
    {errc::noMetalDevice, "No Metal device"},
    {errc::computePipelineStateCreationFailed, "Failed to create compute pipeline state"},
    {errc::noMetalCommandQueue, "No metal command queue"},
    {errc::unsupportedMetalStorageMode, "Unsupported metal storage mode"},
    {errc::noMetalComputeCommandEncoder, "No metal compute command encoder"},
    {errc::unsupportedThresholdType, "Unsupported threshold type"},
    {errc::unsupportedReductionType, "Unsupported reduction type"},
    {errc::vulkanInstanceCreationFailed, "Failed to create Vulkan instance"},
    {errc::vulkanDeviceCreationFailed, "Failed to create logical Vulkan device"},
    {errc::vulkanBufferCreationFailed, "Failed to create Vulkan buffer"},
    {errc::vulkanMemoryAllocationFailed, "Failed to allocate Vulkan buffer memory"},
    {errc::vulkanPinnedMemoryMapFailed, "Failed to map Vulkan pinned memory"},
    {errc::noVulkanDevice, "No Vulkan device"},
    {errc::noVulkanEngine, "No Vulkan engine"},
    {errc::vulkanCommandPoolCreationFailed, "Failed to create Vulkan command pool"},
    {errc::vulkanNotSupported, "Vulkan is not supported"},
    {errc::unsupportedAgcMode, "Unsupported agc mode"},
    {errc::openClKernelResourcesExhausted, "Not enough OpenCL kernel resources"},
    {errc::metalKernelResourcesExhausted, "Not enough Metal kernel resources"},
    {errc::cudaEngineMismatch, "Cuda engine mismatch on input buffers"},
    {errc::vulkanEngineMismatch, "Vulkan engine mismatch on input buffers"},
    {errc::metalEngineMismatch, "Metal engine mismatch on input buffers"},
    {errc::unsupportedLogicalOperationType, "Unsupported logical operation type"},
    {errc::inlineProcessingNotSupported, "Inline processing is not supported"},
    {errc::noOpenClKernel, "No OpenCL kernel"},
    {errc::noOpenClDevice, "No OpenCL device"},
    {errc::imageNotEnabled, "Morva::Image is not enabled"},
    {errc::noInternalFormat,
     "No internal morva::formats::Format was available. Make sure it is available with a call to "
     "filter->setFormat(&image.getFormat())"},
    {errc::noInternalFrame,
     "No internal morva::formats::Frame was available. Make sure it is available with a call to "
     "filter->setFormat(&image.getFormat())"},
    {errc::noCudaStream, "No cuda stream"},
    {errc::noQelCudaContext, "No qel cuda context"},
}};

constexpr bool inCodeOrder() {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (static_cast<std::size_t>(messages[i].code) != i + 1) {
            return false;
        }
    }
    return true;
}
static_assert(inCodeOrder());

constexpr auto lowBits(int code) noexcept {
    return static_cast<std::uint8_t>(code);
}

class FilterCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "VEXO filter"; }

    std::string message(int code) const override {
        const std::uint8_t value = lowBits(code);
        if (value == 0 || value > messages.size()) {
            return "unknown filter error";
        }
        return messages[value - 1].text;
    }

    // Only the buffer-creation failures count as running out of memory; nothing else maps to a generic
    // condition, and there is deliberately no fallback to the default conditions.
    bool equivalent(int code, const std::error_condition& condition) const noexcept override {
        const std::uint8_t value = lowBits(code);
        return value >= static_cast<std::uint8_t>(errc::cpuBufferCreationFailed) &&
               value <= static_cast<std::uint8_t>(errc::cudaBufferCreationFailed) &&
               condition == std::errc::not_enough_memory;
    }
};

}  // namespace

const std::error_category& error_category() noexcept {
    static const FilterCategory category;
    return category;
}

std::error_code make_error_code(errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

std::error_condition make_error_condition(errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

bool isReady(const FilterResult& result) noexcept {
    return result.code.value() == 0;
}

bool isSuccess(const FilterResult& result) noexcept {
    return isReady(result) || result.code == make_error_condition(errc::frameFedNoOutput);
}

void merge(FilterResult& first, FilterResult&& second) noexcept {
    if (first.code.value() == 0) {
        first = second;
    }
}

FilterResult merge(FilterResult&& first, FilterResult&& second) noexcept {
    merge(first, std::move(second));
    return first;
}

void throwOnFailure(const FilterResult& result) {
    if (!isSuccess(result)) {
        throw std::system_error(result.code);
    }
}

void logFilterError(const FilterResult& result) noexcept {
    if (!log::shouldLog(LogLevel::error)) {
        return;
    }
    try {
        const std::string text = result.code.message();
        if (result.filter != nullptr) {
            log::error("Filter \"{}\" failed: {}", result.filter->getName(), text);
        } else {
            log::error("Filter <null> failed: {}", text);
        }
    } catch (...) {
        // A category's message may allocate; a log line is never worth an exception.
    }
}

void logOnFailure(const FilterResult& result) noexcept {
    if (!isSuccess(result)) {
        logFilterError(result);
    }
}

}  // namespace morva::filterChain
