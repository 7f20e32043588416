#pragma once
// Program building and kernel sizing shared by the OpenCL filter base and the kernel setup.

#include <cstddef>
#include <memory>
#include <string>

#include <filter_chain/opencl.h>
#include <morva/span.h>
#include <morva/version.h>

namespace morva::filterChain {

class CLContext;

namespace clbuild {

// The bytes of the device's source as text.
std::string selectSource(bool gpu, morva::span<const unsigned char> gpuSource,
                         morva::span<const unsigned char> otherSource);

// Builds for device 0 of platform 0 (which the caller checked), from the cache when programName is given
// and the hardware configuration's switch is on. A build failure is logged and thrown as std::runtime_error;
// a failed program creation leaves as cl::Error.
std::unique_ptr<cl::Program> build(const CLContext& context, const std::string& source, const char* options,
                                   const std::string* programName = nullptr,
                                   const morva::Version& programVersion = {});

// Device type exactly CL_DEVICE_TYPE_GPU.
bool isGpuDevice(const cl::Device& device);
std::size_t workGroupLimit(const cl::Kernel& kernel, const cl::Device& device);

// std::runtime_error for a limit of 0, which no block fits.
void checkLimit(std::size_t limit);

struct Block {
    std::size_t width = 0;
    std::size_t height = 0;
};

// 32x32 down to 8x8 by the work-group limit; below 128 always 8x8.
Block convolutionBlock(std::size_t limit) noexcept;
// The largest power of two not above value (0 for 0).
std::size_t floorPowerOfTwo(std::size_t value) noexcept;
// A block of at most limit work-items for limits below 64; std::runtime_error for a limit of 0.
Block smallBlock(std::size_t limit);

// value rounded up to a positive multiple; std::invalid_argument, std::out_of_range when it leaves int.
int roundUp(int value, int multiple);

// The work-items that let tiles of the block cover the image, with the apron of a kernel of the given size
// (1 for none). std::invalid_argument for non-positive sizes or a kernel that leaves no tile.
struct Convolution {
    std::size_t tileWidth = 0;
    std::size_t tileHeight = 0;
    int width = 0;
    int height = 0;
};
Convolution convolution(int width, int height, Block block, int kernelWidth, int kernelHeight);

// std::invalid_argument unless every size is positive.
void checkSize(int width, int height = 1);

}  // namespace clbuild
}  // namespace morva::filterChain
