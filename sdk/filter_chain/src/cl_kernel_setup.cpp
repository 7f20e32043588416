#include <filter_chain/cl_kernel_setup.h>

#include <stdexcept>

#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/cl_filter.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>

#include "cl_program_build.h"

namespace morva::filterChain {

struct CLKernelSetup::Impl_ {
    std::shared_ptr<CLContext> context;
    std::unique_ptr<cl::Program> program;
    bool gpu = false;

    ~Impl_() { program.reset(); }

    const cl::Device& device() const {
        if (context == nullptr) {
            throw std::logic_error("No OpenCL context");
        }
        const cl::Device* found = static_cast<const CLContext&>(*context).getDevice(0, 0);
        if (found == nullptr) {
            throw std::logic_error("No OpenCL device");
        }
        return *found;
    }

    // The checks every kernel operation starts with, the kernel and its work-group limit.
    std::unique_ptr<cl::Kernel> makeKernel(const std::string& kernelName, std::size_t& limit) const {
        const cl::Device& onDevice = device();
        if (program == nullptr) {
            throw std::logic_error("No OpenCL program");
        }
        auto kernel = std::make_unique<cl::Kernel>(*program, kernelName.c_str());
        limit = clbuild::workGroupLimit(*kernel, onDevice);
        return kernel;
    }

    void build(const std::string& source, const char* options, const std::string* programName,
               const morva::Version& programVersion) {
        program = clbuild::build(*context, source, options, programName, programVersion);
    }

    // Whole work-groups of the block on a GPU; elsewhere the given size with the local size left open.
    static void sizeFor(int width, int height, int blockWidth, int blockHeight, bool gpu, cl::NDRange& global,
                        cl::NDRange& local) {
        CLFilter::calculateWorkSize(width, height, blockWidth, blockHeight, gpu, global);
        CLFilter::calculateLocalSize(blockWidth, blockHeight, gpu, local);
    }

    std::unique_ptr<cl::Kernel> convolution(const std::string& kernelName, std::size_t& blockWidth,
                                            std::size_t& blockHeight, std::size_t& tileWidth,
                                            std::size_t& tileHeight, cl::NDRange& global, cl::NDRange& local,
                                            int kernelWidth, int kernelHeight, int width, int height,
                                            bool autoBlock) const {
        std::size_t limit = 0;
        auto kernel = makeKernel(kernelName, limit);
        if (!gpu) {
            clbuild::checkSize(width, height);
            sizeFor(width, height, 0, 0, false, global, local);
            return kernel;
        }
        clbuild::Block block{blockWidth, blockHeight};
        if (autoBlock) {
            block = clbuild::convolutionBlock(limit);
        }
        const clbuild::Convolution sizes =
            clbuild::convolution(width, height, block, kernelWidth, kernelHeight);
        blockWidth = block.width;
        blockHeight = block.height;
        tileWidth = sizes.tileWidth;
        tileHeight = sizes.tileHeight;
        sizeFor(sizes.width, sizes.height, static_cast<int>(block.width), static_cast<int>(block.height),
                true, global, local);
        return kernel;
    }
};

CLKernelSetup::CLKernelSetup() : impl_(std::make_unique<Impl_>()) {}

CLKernelSetup::CLKernelSetup(CLKernelSetup&& other) noexcept = default;

CLKernelSetup& CLKernelSetup::operator=(CLKernelSetup&& other) noexcept = default;

CLKernelSetup::~CLKernelSetup() = default;

CLKernelSetup::Impl_& CLKernelSetup::impl() const {
    if (impl_ == nullptr) {
        throw std::logic_error("CLKernelSetup was moved from");
    }
    return *impl_;
}

void CLKernelSetup::setContext(std::shared_ptr<CLContext> context) {
    impl().context = std::move(context);
}

std::shared_ptr<CLContext> CLKernelSetup::getContext() const {
    return impl().context;
}

void CLKernelSetup::setProgram(std::unique_ptr<cl::Program> program) {
    impl().program = std::move(program);
}

bool CLKernelSetup::isGPU() const {
    return impl().gpu;
}

void CLKernelSetup::createProgram(const std::string& source, const char* options) {
    Impl_& state = impl();
    state.gpu = clbuild::isGpuDevice(state.device());
    state.build(source, options, nullptr, {});
}

void CLKernelSetup::createProgram(morva::span<const unsigned char> gpuSource,
                                  morva::span<const unsigned char> otherSource, const char* options) {
    const Impl_& state = impl();
    if (state.context == nullptr) {
        throw std::logic_error("No OpenCL context");
    }
    createProgram(clbuild::selectSource(state.context->isGPU(0, 0), gpuSource, otherSource), options);
}

std::error_code CLKernelSetup::createProgram(const std::string& programName,
                                             const morva::Version& programVersion,
                                             morva::span<const unsigned char> gpuSource,
                                             morva::span<const unsigned char> otherSource,
                                             const char* options) {
    Impl_& state = impl();
    if (state.context == nullptr ||
        static_cast<const CLContext&>(*state.context).getDevice(0, 0) == nullptr) {
        return make_error_code(errc::noOpenClContext);
    }
    try {
        state.gpu = clbuild::isGpuDevice(state.device());
        state.build(clbuild::selectSource(state.gpu, gpuSource, otherSource), options, &programName,
                    programVersion);
    } catch (const cl::Error& error) {
        return make_cl_error_code(error.err());
    }
    return {};
}

std::unique_ptr<cl::Kernel> CLKernelSetup::setupKernel(const std::string& kernelName, std::size_t& blockWidth,
                                                       std::size_t& blockHeight, cl::NDRange& global,
                                                       cl::NDRange& local, int width, int height,
                                                       bool autoBlock) {
    const Impl_& state = impl();
    std::size_t limit = 0;
    auto kernel = state.makeKernel(kernelName, limit);
    clbuild::checkSize(width, height);
    if (autoBlock) {
        const clbuild::Block block = clbuild::convolutionBlock(limit);
        blockWidth = block.width;
        blockHeight = block.height;
    }
    Impl_::sizeFor(width, height, static_cast<int>(blockWidth), static_cast<int>(blockHeight), state.gpu,
                   global, local);
    return kernel;
}

std::unique_ptr<cl::Kernel> CLKernelSetup::setupKernel(const std::string& kernelName, std::size_t& localSize,
                                                       cl::NDRange& global, cl::NDRange& local, int size,
                                                       bool autoSize) {
    const Impl_& state = impl();
    std::size_t limit = 0;
    auto kernel = state.makeKernel(kernelName, limit);
    clbuild::checkSize(size);
    if (autoSize) {
        clbuild::checkLimit(limit);
        localSize = clbuild::floorPowerOfTwo(limit);
    } else if (limit < localSize) {
        throw std::logic_error("Try to create a kernel with a workgroup size bigger than max size");
    }
    CLFilter::calculateWorkSize(size, static_cast<int>(localSize), state.gpu, global);
    CLFilter::calculateLocalSize(static_cast<int>(localSize), state.gpu, local);
    return kernel;
}

std::unique_ptr<cl::Kernel> CLKernelSetup::setupColConvolutionKernel(
    const std::string& kernelName, std::size_t& blockWidth, std::size_t& blockHeight, std::size_t& tileWidth,
    std::size_t& tileHeight, cl::NDRange& global, cl::NDRange& local, int kernelSize, int width, int height,
    bool autoBlock) {
    return impl().convolution(kernelName, blockWidth, blockHeight, tileWidth, tileHeight, global, local,
                              kernelSize, 1, width, height, autoBlock);
}

std::unique_ptr<cl::Kernel> CLKernelSetup::setupRowConvolutionKernel(
    const std::string& kernelName, std::size_t& blockWidth, std::size_t& blockHeight, std::size_t& tileWidth,
    std::size_t& tileHeight, cl::NDRange& global, cl::NDRange& local, int kernelSize, int width, int height,
    bool autoBlock) {
    return impl().convolution(kernelName, blockWidth, blockHeight, tileWidth, tileHeight, global, local, 1,
                              kernelSize, width, height, autoBlock);
}

std::unique_ptr<cl::Kernel> CLKernelSetup::setupConvolutionKernel(
    const std::string& kernelName, std::size_t& blockWidth, std::size_t& blockHeight, std::size_t& tileWidth,
    std::size_t& tileHeight, cl::NDRange& global, cl::NDRange& local, int kernelWidth, int kernelHeight,
    int width, int height, bool autoBlock) {
    return impl().convolution(kernelName, blockWidth, blockHeight, tileWidth, tileHeight, global, local,
                              kernelWidth, kernelHeight, width, height, autoBlock);
}

}  // namespace morva::filterChain
