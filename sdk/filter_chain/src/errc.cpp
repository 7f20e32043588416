#include <filter_chain/errc.h>

#include <string>

namespace morva::filterChain {
namespace {

class error_category_ final : public std::error_category {
public:
    const char* name() const noexcept override { return "VEXO filter"; }

    std::string message(int code) const override {
        // Only the low eight bits name a code.
        switch (static_cast<errc>(static_cast<std::uint8_t>(code))) {
            case errc::invalidInput:
                return "Invalid input";
            case errc::invalidParameter:
                return "Invalid parameter";
            case errc::filterExecutionFailed:
                return "Filter execution failed";
            case errc::openGlNotSupported:
                return "OpenGL is not supported";
            case errc::cudaNotSupported:
                return "CUDA is not supported";
            case errc::noOpenClContext:
                return "No OpenCL context";
            case errc::notImplemented:
                return "Not implemented";
            case errc::cpuBufferCreationFailed:
                return "Failed to create a CPUBuffer";
            case errc::clBufferCreationFailed:
                return "Failed to create a CLBuffer";
            case errc::unsupportedPixelType:
                return "Unsupported pixel type";
            case errc::pinnedMemoryFailed:
                return "Failed to get pinned memory";
            case errc::unsupportedColorSpaceType:
                return "Unsupported color space type";
            case errc::metalNotSupported:
                return "Metal is not supported";
            case errc::vulkanNotSupported:
                return "Vulkan is not supported";
        }
        return "Unknown error";
    }
};

}  // namespace

const std::error_category& error_category() noexcept {
    static const error_category_ category;
    return category;
}

std::error_code make_error_code(errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

std::error_condition make_error_condition(errc code) noexcept {
    return {static_cast<int>(code), error_category()};
}

}  // namespace morva::filterChain
