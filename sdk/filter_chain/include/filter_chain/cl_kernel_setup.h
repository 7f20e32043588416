#pragma once
// One OpenCL program on a shared context, and kernels created from it and sized for an image, for code that
// is not an OpenCL filter or needs more programs than a filter holds. It keeps no kernel and no work sizes:
// each kernel goes to the caller with the sizes asked for. Movable, not copyable; a moved-from setup may
// only be destroyed or assigned to (anything else throws std::logic_error). One thread at a time.

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include <morva/span.h>
#include <morva/version.h>

namespace cl {
class Program;
class Kernel;
class NDRange;
}  // namespace cl

namespace morva::filterChain {

class CLContext;

class CLKernelSetup {
public:
    CLKernelSetup();
    CLKernelSetup(const CLKernelSetup&) = delete;
    CLKernelSetup& operator=(const CLKernelSetup&) = delete;
    CLKernelSetup(CLKernelSetup&& other) noexcept;
    CLKernelSetup& operator=(CLKernelSetup&& other) noexcept;
    ~CLKernelSetup();

    // The installed program stays: a caller that changes the context builds again.
    void setContext(std::shared_ptr<CLContext> context);
    std::shared_ptr<CLContext> getContext() const;
    void setProgram(std::unique_ptr<cl::Program> program);
    // Device 0 is a GPU, as the last program build found.
    bool isGPU() const;

    // Builds for device 0 of platform 0 and installs the program; a failed build keeps the one installed.
    // std::logic_error without context or device, std::runtime_error (logged) when the build fails,
    // cl::Error when the program cannot be made.
    void createProgram(const std::string& source, const char* options);
    void createProgram(morva::span<const unsigned char> gpuSource,
                       morva::span<const unsigned char> otherSource, const char* options);
    // Through the kernel-binary cache when the hardware configuration asks for it: noOpenClContext without
    // context or device, an OpenCL status for a failed OpenCL call; build failures throw as above.
    std::error_code createProgram(const std::string& programName, const morva::Version& programVersion,
                                  morva::span<const unsigned char> gpuSource,
                                  morva::span<const unsigned char> otherSource, const char* options);

    // Kernels of the installed program with work sizes for an image (kernel sizes before image sizes). On a
    // GPU the global range is whole work-groups of the block; elsewhere it is the image and the local range
    // is left to the runtime. Block and local-size arguments are read unless chosen automatically, tiles
    // only written. std::logic_error without context, device or program; cl::Error from OpenCL calls.
    std::unique_ptr<cl::Kernel> setupKernel(const std::string& kernelName, std::size_t& blockWidth,
                                            std::size_t& blockHeight, cl::NDRange& global, cl::NDRange& local,
                                            int width, int height, bool autoBlock);
    // Without autoSize, std::logic_error when localSize exceeds the kernel's work-group limit.
    std::unique_ptr<cl::Kernel> setupKernel(const std::string& kernelName, std::size_t& localSize,
                                            cl::NDRange& global, cl::NDRange& local, int size, bool autoSize);
    std::unique_ptr<cl::Kernel> setupColConvolutionKernel(const std::string& kernelName,
                                                          std::size_t& blockWidth, std::size_t& blockHeight,
                                                          std::size_t& tileWidth, std::size_t& tileHeight,
                                                          cl::NDRange& global, cl::NDRange& local,
                                                          int kernelSize, int width, int height,
                                                          bool autoBlock);
    std::unique_ptr<cl::Kernel> setupRowConvolutionKernel(const std::string& kernelName,
                                                          std::size_t& blockWidth, std::size_t& blockHeight,
                                                          std::size_t& tileWidth, std::size_t& tileHeight,
                                                          cl::NDRange& global, cl::NDRange& local,
                                                          int kernelSize, int width, int height,
                                                          bool autoBlock);
    std::unique_ptr<cl::Kernel> setupConvolutionKernel(const std::string& kernelName, std::size_t& blockWidth,
                                                       std::size_t& blockHeight, std::size_t& tileWidth,
                                                       std::size_t& tileHeight, cl::NDRange& global,
                                                       cl::NDRange& local, int kernelWidth, int kernelHeight,
                                                       int width, int height, bool autoBlock);

private:
    struct Impl_;

    Impl_& impl() const;

    std::unique_ptr<Impl_> impl_;
};

}  // namespace morva::filterChain
