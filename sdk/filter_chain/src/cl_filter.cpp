#include <filter_chain/cl_filter.h>

#include <stdexcept>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/hardware_configuration.h>
#include <filter_chain/opencl.h>
#include <filter_chain/pipeline.h>
#include <fmt/format.h>
#include <morva/log.h>

#include "cl_program_build.h"

namespace morva::filterChain {

struct CLFilter::Impl_ {
    std::shared_ptr<CLContext> context;
    std::size_t workGroupSize = 0;
    std::size_t blockWidth = 0;
    std::size_t blockHeight = 0;
    std::size_t tileWidth = 0;
    std::size_t tileHeight = 0;
    bool gpu = false;
    cl::NDRange global{0, 0};
    cl::NDRange local{0, 0};
    std::string kernelName;
    std::unique_ptr<cl::Program> program;
    std::unique_ptr<cl::Kernel> kernel;

    ~Impl_() {
        kernel.reset();
        program.reset();
    }
};

namespace {

// The two-dimensional block by the work-group limit; none below 64.
bool plainBlock(std::size_t limit, std::size_t& width, std::size_t& height) {
    if (limit < 64) {
        return false;
    }
    const clbuild::Block block = limit < 128 ? clbuild::Block{8, 8} : clbuild::convolutionBlock(limit);
    width = block.width;
    height = block.height;
    return true;
}

std::runtime_error queryError(const cl::Error& error) {
    return std::runtime_error(
        fmt::format("OpenCL exception: {}, error code: {}", error.what(), getOpenCLStrError(error.err())));
}

}  // namespace

CLFilter::CLFilter() : impl_(std::make_unique<Impl_>()) {}

CLFilter::~CLFilter() = default;

std::shared_ptr<CLContext> CLFilter::getCLContext() const {
    return impl_->context;
}

void CLFilter::setCLContext(const std::shared_ptr<CLContext>& context) {
    setCLContext(std::shared_ptr<CLContext>(context));
}

void CLFilter::setCLContext(std::shared_ptr<CLContext>&& context) {
    if (context == impl_->context) {
        return;
    }
    impl_->context = std::move(context);
    setDirty(true);
    kernelDirty_ = true;
    sourceDirty_ = true;
}

DeviceType CLFilter::getDeviceType() const {
    return impl_->context == nullptr || impl_->context->isGPU(0, 0) ? DeviceType::gpuOpencl
                                                                    : DeviceType::cpuOpencl;
}

FilterResult CLFilter::compile() {
    return compileKernels();
}

FilterResult CLFilter::compileKernels() {
    if (impl_->context == nullptr) {
        return {make_error_code(errc::noOpenClContext), this};
    }
    if (!impl_->context->isInitialized()) {
        return {make_error_code(errc::openClNotSupported), this};
    }
    return {};
}

FilterResult CLFilter::compileKernels(Filter* other) {
    auto* filter = dynamic_cast<CLFilter*>(other);
    if (filter == nullptr) {
        return {};
    }
    filter->setContext(getContext());
    FilterResult result = filter->compileKernels();
    return isSuccess(result) ? FilterResult{} : result;
}

std::shared_ptr<CLContext> CLFilter::getContext() const {
    return impl_->context;
}

CLContext& CLFilter::getContextRef() const {
    if (impl_->context == nullptr) {
        throw std::logic_error("No OpenCL context");
    }
    return *impl_->context;
}

void CLFilter::setContext(std::shared_ptr<CLContext> context) {
    CLFilter::setCLContext(std::move(context));
}

bool CLFilter::verifyContext() {
    return !verifyContext(static_cast<const CLBuffer*>(nullptr));
}

std::error_code CLFilter::verifyContext(const CLBuffer* input) {
    std::shared_ptr<CLContext> inputContext = input != nullptr ? input->getContext() : nullptr;
    if (inputContext != nullptr) {
        if (inputContext != impl_->context) {
            log::warn("Source buffer CLContext differs from the {} CLContext", getName());
            impl_->context = std::move(inputContext);
            kernelDirty_ = true;
            sourceDirty_ = true;
        }
    } else if (impl_->context == nullptr) {
        if (Pipeline* pipeline = getPipelinePtr(); pipeline != nullptr) {
            impl_->context = pipeline->getCLContext();
        }
        if (impl_->context == nullptr) {
            log::warn("No CLContext was attached, so create one");
            impl_->context = std::make_shared<CLContext>();
            impl_->context->init(CL_DEVICE_TYPE_GPU, nullptr);
        }
    }
    // A held context that never came up is no context to run on.
    return impl_->context->getContext(0) != nullptr ? std::error_code()
                                                    : make_error_code(errc::noOpenClContext);
}

std::error_code CLFilter::verifyContext(const CLBuffer* first, const CLBuffer* second) {
    if (impl_->context == nullptr) {
        return make_error_code(errc::noOpenClContext);
    }
    if (first == nullptr || second == nullptr) {
        return make_error_code(errc::invalidInput);
    }
    if (first->getContext() != impl_->context) {
        log::error("OpenCL context differs on the input buffer 1 and filter context");
        return make_error_code(errc::openClContextMismatch);
    }
    if (second->getContext() != impl_->context) {
        log::error("OpenCL context differs on the input buffer 2 and filter context");
        return make_error_code(errc::openClContextMismatch);
    }
    return {};
}

cl::Device* CLFilter::getDevice() {
    return getContextRef().getDevice(0, 0);
}

const cl::Device* CLFilter::getDevice() const {
    return static_cast<const CLContext&>(getContextRef()).getDevice(0, 0);
}

std::unique_ptr<cl::Program> CLFilter::createProgram(const std::string& source, const char* options) {
    if (!verifyContext()) {
        throw std::logic_error("No OpenCL context");
    }
    if (getDevice() == nullptr) {
        throw std::logic_error("No OpenCL device");
    }
    return clbuild::build(*impl_->context, source, options);
}

std::unique_ptr<cl::Program> CLFilter::createProgram(morva::span<const unsigned char> gpuSource,
                                                     morva::span<const unsigned char> otherSource,
                                                     const char* options) {
    const CLContext& context = getContextRef();
    return createProgram(clbuild::selectSource(context.isGPU(0, 0), gpuSource, otherSource), options);
}

void CLFilter::installProgram(std::unique_ptr<cl::Program> program) {
    impl_->program = std::move(program);
}

void CLFilter::compileSource(const std::string& source, const char* options) {
    installProgram(createProgram(source, options));
}

void CLFilter::compileSource(morva::span<const unsigned char> gpuSource,
                             morva::span<const unsigned char> otherSource, const char* options) {
    installProgram(createProgram(gpuSource, otherSource, options));
}

FilterResult CLFilter::compileSource(const std::string& programName, const morva::Version& programVersion,
                                     morva::span<const unsigned char> gpuSource,
                                     morva::span<const unsigned char> otherSource, const char* options) {
    FilterResult result;
    try {
        if (impl_->context == nullptr || !verifyContext() || getDevice() == nullptr) {
            result = {make_error_code(errc::noOpenClContext), this};
        } else {
            const std::string source =
                clbuild::selectSource(impl_->context->isGPU(0, 0), gpuSource, otherSource);
            installProgram(clbuild::build(*impl_->context, source, options, &programName, programVersion));
        }
    } catch (const cl::Error& error) {
        result = {make_cl_error_code(error.err()), this};
    }
    if (!isSuccess(result)) {
        logFilterError(result);
    }
    return result;
}

std::unique_ptr<cl::Kernel> CLFilter::createKernel(const cl::Program& program, const char* kernelName) {
    if (kernelName == nullptr) {
        throw std::invalid_argument("kernelName is nullptr");
    }
    try {
        return std::make_unique<cl::Kernel>(program, kernelName);
    } catch (const cl::Error& error) {
        const std::runtime_error failure = queryError(error);
        log::error("{}", failure.what());
        throw failure;
    }
}

void CLFilter::createKernel(const char* kernelName) {
    if (impl_->program == nullptr) {
        throw std::logic_error("No OpenCL program object");
    }
    impl_->kernel = createKernel(*impl_->program, kernelName);
    impl_->kernelName = kernelName;
}

cl::Program* CLFilter::getProgram() const {
    return impl_->program.get();
}

cl::Kernel* CLFilter::getKernel() {
    return impl_->kernel.get();
}

const cl::Kernel* CLFilter::getKernel() const {
    return impl_->kernel.get();
}

const char* CLFilter::getKernelName() const {
    return impl_->kernelName.c_str();
}

int CLFilter::roundUp(int value, int multiple) {
    return clbuild::roundUp(value, multiple);
}

void CLFilter::calculateWorkSize(int width, int height, int localWidth, int localHeight, bool roundToLocal,
                                 cl::NDRange& out) {
    out = roundToLocal ? cl::NDRange(roundUp(width, localWidth), roundUp(height, localHeight))
                       : cl::NDRange(width, height);
}

void CLFilter::calculateWorkSize(int size, int localSize, bool roundToLocal, cl::NDRange& out) {
    out = cl::NDRange(roundToLocal ? roundUp(size, localSize) : size);
}

void CLFilter::calculateLocalSize(int localWidth, int localHeight, bool explicitLocal, cl::NDRange& out) {
    out = explicitLocal ? cl::NDRange(localWidth, localHeight) : cl::NullRange;
}

void CLFilter::calculateLocalSize(int localSize, bool explicitLocal, cl::NDRange& out) {
    out = explicitLocal ? cl::NDRange(localSize) : cl::NullRange;
}

void CLFilter::beginSizing() {
    if (!verifyContext()) {
        throw std::logic_error("No OpenCL context");
    }
    if (impl_->kernel == nullptr) {
        throw std::logic_error("No OpenCL kernel object");
    }
    const cl::Device* device = getDevice();
    if (device == nullptr) {
        throw std::logic_error("No OpenCL device");
    }
    impl_->gpu = clbuild::isGpuDevice(*device);
    impl_->workGroupSize = clbuild::workGroupLimit(*impl_->kernel, *device);
}

void CLFilter::setupKernelDimensions(int size) {
    clbuild::checkSize(size);
    beginSizing();
    clbuild::checkLimit(impl_->workGroupSize);
    impl_->workGroupSize = clbuild::floorPowerOfTwo(impl_->workGroupSize);
    const int localSize = static_cast<int>(impl_->workGroupSize);
    calculateWorkSize(size, localSize, impl_->gpu, impl_->global);
    calculateLocalSize(localSize, impl_->gpu, impl_->local);
}

void CLFilter::setupKernelDimensions(int width, int height) {
    clbuild::checkSize(width, height);
    try {
        beginSizing();
    } catch (const cl::Error& error) {
        throw queryError(error);
    }
    if (!plainBlock(impl_->workGroupSize, impl_->blockWidth, impl_->blockHeight) &&
        (impl_->blockWidth == 0 || impl_->blockHeight == 0 ||
         impl_->blockWidth * impl_->blockHeight > impl_->workGroupSize)) {
        // Nothing usable held for a small limit: the largest block that fits.
        const clbuild::Block block = clbuild::smallBlock(impl_->workGroupSize);
        impl_->blockWidth = block.width;
        impl_->blockHeight = block.height;
    }
    const int blockWidth = static_cast<int>(impl_->blockWidth);
    const int blockHeight = static_cast<int>(impl_->blockHeight);
    calculateWorkSize(width, height, blockWidth, blockHeight, impl_->gpu, impl_->global);
    calculateLocalSize(blockWidth, blockHeight, impl_->gpu, impl_->local);
}

void CLFilter::setConvolutionSizes(int width, int height, int kernelWidth, int kernelHeight) {
    clbuild::checkSize(width, height);
    try {
        beginSizing();
    } catch (const cl::Error& error) {
        throw queryError(error);
    }
    const clbuild::Block block = clbuild::convolutionBlock(impl_->workGroupSize);
    const clbuild::Convolution sizes = clbuild::convolution(width, height, block, kernelWidth, kernelHeight);
    impl_->blockWidth = block.width;
    impl_->blockHeight = block.height;
    impl_->tileWidth = sizes.tileWidth;
    impl_->tileHeight = sizes.tileHeight;
    const int blockWidth = static_cast<int>(block.width);
    const int blockHeight = static_cast<int>(block.height);
    calculateWorkSize(sizes.width, sizes.height, blockWidth, blockHeight, impl_->gpu, impl_->global);
    calculateLocalSize(blockWidth, blockHeight, impl_->gpu, impl_->local);
}

void CLFilter::setupConvolutionKernelDimensions(int width, int height, int kernelWidth, int kernelHeight) {
    setConvolutionSizes(width, height, kernelWidth, kernelHeight);
}

void CLFilter::setupColConvolutionKernelDimensions(int width, int height, int kernelSize) {
    setConvolutionSizes(width, height, kernelSize, 1);
}

void CLFilter::setupRowConvolutionKernelDimensions(int width, int height, int kernelSize) {
    setConvolutionSizes(width, height, 1, kernelSize);
}

unsigned CLFilter::getBlockWidth() const noexcept {
    return static_cast<unsigned>(impl_->blockWidth);
}
unsigned CLFilter::getBlockHeight() const noexcept {
    return static_cast<unsigned>(impl_->blockHeight);
}
unsigned CLFilter::getTileWidth() const noexcept {
    return static_cast<unsigned>(impl_->tileWidth);
}
unsigned CLFilter::getTileHeight() const noexcept {
    return static_cast<unsigned>(impl_->tileHeight);
}
unsigned CLFilter::getGlobalWidth() const noexcept {
    return static_cast<unsigned>(impl_->global[0]);
}
unsigned CLFilter::getGlobalHeight() const noexcept {
    return static_cast<unsigned>(impl_->global[1]);
}
unsigned CLFilter::getLocalWidth() const noexcept {
    return static_cast<unsigned>(impl_->local[0]);
}
unsigned CLFilter::getLocalHeight() const noexcept {
    return static_cast<unsigned>(impl_->local[1]);
}
bool CLFilter::isGPU() const noexcept {
    return impl_->gpu;
}
void CLFilter::setBlockWidth(unsigned width) noexcept {
    impl_->blockWidth = width;
}
void CLFilter::setBlockHeight(unsigned height) noexcept {
    impl_->blockHeight = height;
}
void CLFilter::setTileWidth(unsigned width) noexcept {
    impl_->tileWidth = width;
}
void CLFilter::setTileHeight(unsigned height) noexcept {
    impl_->tileHeight = height;
}
void CLFilter::setIsGPU(bool gpu) noexcept {
    impl_->gpu = gpu;
}
void CLFilter::setGlobal(const cl::NDRange& global) {
    impl_->global = global;
}
void CLFilter::setLocal(const cl::NDRange& local) {
    impl_->local = local;
}

void CLFilter::runKernel(const cl::Kernel& kernel, const cl::NDRange& global, const cl::NDRange& local,
                         const char* /*kernelName*/) {
    if (!verifyContext()) {
        throw std::logic_error("No OpenCL context");
    }
    const cl::CommandQueue* queue = impl_->context->getCommandQueue(0, 0);
    if (queue == nullptr || (*queue)() == nullptr) {
        throw std::logic_error("No OpenCL command queue object");
    }
    const cl_int status =
        clEnqueueNDRangeKernel((*queue)(), kernel(), static_cast<cl_uint>(global.dimensions()), nullptr,
                               global, local.dimensions() > 0 ? local.get() : nullptr, 0, nullptr, nullptr);
    if (status != CL_SUCCESS) {
        throw std::runtime_error(fmt::format("OpenCL exception: clEnqueueNDRangeKernel, error code: {}",
                                             getOpenCLStrError(status)));
    }
}

void CLFilter::runKernel() {
    if (impl_->kernel == nullptr) {
        throw std::logic_error("No OpenCL kernel object");
    }
    runKernel(*impl_->kernel, impl_->global, impl_->local, impl_->kernelName.c_str());
}

void CLFilter::preProcessing(const CLBuffer& input) {
    if (isPreviousFormat(input)) {
        return;
    }
    cleanupKernels();
    kernelDirty_ = true;
    setDirty(true);
}

void CLFilter::postProcessing(const CLBuffer& input) {
    rememberFormat(input);
    sourceDirty_ = false;
    kernelDirty_ = false;
    setDirty(false);
}

void CLFilter::cleanupKernels() {}

}  // namespace morva::filterChain
