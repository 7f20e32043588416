#include "cl_program_build.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/kernel_cache.h>
#include <fmt/format.h>
#include <morva/log.h>

namespace morva::filterChain::clbuild {

namespace {

int toInt(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(INT_MAX)) {
        throw std::out_of_range("OpenCL work size exceeds the int range");
    }
    return static_cast<int>(value);
}

int tileCount(int size, std::size_t block, std::size_t tile) {
    return toInt((static_cast<std::uint64_t>(size) * block - 1) / tile + 1);
}

}  // namespace

std::string selectSource(bool gpu, morva::span<const unsigned char> gpuSource,
                         morva::span<const unsigned char> otherSource) {
    const morva::span<const unsigned char> source = gpu ? gpuSource : otherSource;
    return {reinterpret_cast<const char*>(source.data()), source.size()};
}

std::unique_ptr<cl::Program> build(const CLContext& context, const std::string& source, const char* options,
                                   const std::string* programName, const morva::Version& programVersion) {
    const std::string buildOptions = options != nullptr ? std::string(options) : getDefaultBuildOptions();
    const std::string directory = programName != nullptr ? getKernelCacheDirectory() : std::string();
    try {
        return std::make_unique<cl::Program>(
            buildCachedProgram(context, programName != nullptr ? *programName : "", programVersion, source,
                               buildOptions, directory));
    } catch (const cl::BuildError& error) {
        std::string message;
        if (error.err() == CL_BUILD_PROGRAM_FAILURE) {
            message = "Compilation error: ";
            if (!error.getBuildLog().empty()) {
                message += error.getBuildLog().front().second;
            }
        } else {
            message = fmt::format("Failed to compile source with OpenCL error {}, {}",
                                  getOpenCLStrError(error.err()), error.what());
        }
        log::error("{}", message);
        throw std::runtime_error(message);
    }
}

bool isGpuDevice(const cl::Device& device) {
    return device.getInfo<CL_DEVICE_TYPE>() == CL_DEVICE_TYPE_GPU;
}

std::size_t workGroupLimit(const cl::Kernel& kernel, const cl::Device& device) {
    return kernel.getWorkGroupInfo<CL_KERNEL_WORK_GROUP_SIZE>(device);
}

Block convolutionBlock(std::size_t limit) noexcept {
    if (limit >= 1024) {
        return {32, 32};
    }
    if (limit >= 512) {
        return {32, 16};
    }
    if (limit >= 256) {
        return {16, 16};
    }
    if (limit >= 128) {
        return {16, 8};
    }
    return {8, 8};
}

std::size_t floorPowerOfTwo(std::size_t value) noexcept {
    std::size_t power = 1;
    while (power <= value / 2) {
        power *= 2;
    }
    return value == 0 ? 0 : power;
}

void checkLimit(std::size_t limit) {
    if (limit == 0) {
        throw std::runtime_error("The OpenCL kernel reports a work-group size of 0");
    }
}

Block smallBlock(std::size_t limit) {
    checkLimit(limit);
    const std::size_t items = floorPowerOfTwo(limit);
    Block block{1, 1};
    while (block.width * block.height * 2 <= items) {
        (block.width <= block.height ? block.width : block.height) *= 2;
    }
    return block;
}

int roundUp(int value, int multiple) {
    if (multiple < 1) {
        throw std::invalid_argument("roundUp needs a positive multiple");
    }
    const int remainder = value % multiple;
    if (remainder == 0) {
        return value;
    }
    const long long rounded = static_cast<long long>(value) + multiple - remainder;
    if (rounded > INT_MAX) {
        throw std::out_of_range("OpenCL work size exceeds the int range");
    }
    return static_cast<int>(rounded);
}

void checkSize(int width, int height) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument(fmt::format("Invalid OpenCL work size {}x{}", width, height));
    }
}

Convolution convolution(int width, int height, Block block, int kernelWidth, int kernelHeight) {
    checkSize(width, height);
    if (kernelWidth < 1 || kernelHeight < 1 || static_cast<std::size_t>(kernelWidth) > block.width ||
        static_cast<std::size_t>(kernelHeight) > block.height) {
        throw std::invalid_argument(fmt::format("A {}x{} convolution kernel leaves no tile of a {}x{} block",
                                                kernelWidth, kernelHeight, block.width, block.height));
    }
    Convolution result;
    result.tileWidth = block.width - (kernelWidth - 1);
    result.tileHeight = block.height - (kernelHeight - 1);
    result.width = tileCount(width, block.width, result.tileWidth);
    result.height = tileCount(height, block.height, result.tileHeight);
    return result;
}

}  // namespace morva::filterChain::clbuild
