#include <filter_chain/cl_pipeline.h>

#include <new>
#include <stdexcept>
#include <utility>

#include <filter_chain/cl_context.h>

namespace morva::filterChain {

namespace {

// OpenCL's device-type masks.
constexpr unsigned long clDeviceTypeGpu = 4;
constexpr unsigned long clDeviceTypeAll = 0xFFFFFFFF;

}  // namespace

CLPipeline* CLPipeline::create(const char* name) {
    return new CLPipeline(name);
}

CLPipeline::CLPipeline(const char* name) : Pipeline(name) {}

CLPipeline::~CLPipeline() = default;

DeviceType CLPipeline::getDeviceType() const {
    const CLContext* context = getCLContextPtr();
    if (context == nullptr || context->isGPU(0, 0)) {
        return DeviceType::gpuOpencl;
    }
    return DeviceType::cpuOpencl;
}

const char* CLPipeline::getDescription() const {
    return "OpenCL pipeline";
}

void CLPipeline::release() {
    delete this;
}

FilterResult CLPipeline::compile() {
    if (initializeContext()) {
        return Pipeline::compile();
    }
    FilterResult result{errc::noOpenClContext, this};
    logFilterError(result);
    return result;
}

bool CLPipeline::initializeContext() {
    if (getCLContextPtr() != nullptr) {
        return true;
    }
    try {
        return initializeContext(clDeviceTypeGpu, "NVIDIA") || initializeContext(clDeviceTypeGpu, nullptr) ||
               initializeContext(clDeviceTypeAll, nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CLPipeline::initializeContext(unsigned long deviceType, const char* vendor) {
    try {
        std::shared_ptr<CLContext> context = getCLContext();
        if (context == nullptr) {
            context = std::make_shared<CLContext>();
        }
        if (!context->init(deviceType, vendor)) {
            return false;
        }
        setCLContext(std::as_const(context));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CLPipeline::initializeContext(unsigned long /*deviceType*/, std::shared_ptr<GLContext> /*glContext*/,
                                   const char* /*vendor*/) {
    return false;
}

void CLPipeline::setContext(std::shared_ptr<CLContext> context) {
    setCLContext(std::move(context));
}

std::shared_ptr<CLContext> CLPipeline::getContext() const {
    return getCLContext();
}

unsigned long long CLPipeline::getCLDeviceType() const noexcept {
    const CLContext* context = getCLContextPtr();
    return context == nullptr ? 0 : context->getDeviceType();
}

const char* CLPipeline::getVendorName() const noexcept {
    const CLContext* context = getCLContextPtr();
    return context == nullptr ? "" : context->getVendorName();
}

bool CLPipeline::isOpenGLInteropEnabled() const noexcept {
    const CLContext* context = getCLContextPtr();
    return context != nullptr && context->isOpenGLInteropEnabled();
}

void CLPipeline::addFilterImpl(Filter& /*filter*/) {
    if (!initializeContext()) {
        throw std::runtime_error("Failed to initialize the OpenCL context");
    }
}

}  // namespace morva::filterChain
