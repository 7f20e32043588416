#include <filter_chain/device_filters.h>

#include <filter_chain/buffer.h>
#include <filter_chain/cl_context.h>

namespace morva::filterChain {

namespace {
// The OpenCL device-type bit for CPU devices.
constexpr unsigned long long kClDeviceTypeCpu = 2;
}  // namespace

DeviceType CPUFilter::getDeviceType() const {
    return DeviceType::cpu;
}

FilterResult CPUFilter::compile() {
    return {};
}

void CPUFilter::preProcessing(const Buffer& input) {
    if (input.getWidth() == getPreviousWidth() && input.getHeight() == getPreviousHeight() &&
        input.getPixelType() == getPreviousPixelType()) {
        return;
    }
    reset();
    setDirty(true);
}

void CPUFilter::postProcessing(const Buffer& input) {
    setPreviousWidth(input.getWidth());
    setPreviousHeight(input.getHeight());
    setPreviousPixelType(input.getPixelType());
    setDirty(false);
}

DeviceType CLFilter::getDeviceType() const {
    return context_ != nullptr && context_->getDeviceType() == kClDeviceTypeCpu ? DeviceType::cpuOpencl
                                                                                : DeviceType::gpuOpencl;
}

FilterResult CLFilter::compile() {
    if (context_ == nullptr) {
        return {errc::noOpenClContext, this};
    }
    if (!context_->isInitialized()) {
        return {errc::openClNotSupported, this};
    }
    return {};
}

std::shared_ptr<CLContext> CLFilter::getCLContext() const {
    return context_;
}

void CLFilter::setCLContext(const std::shared_ptr<CLContext>& context) {
    context_ = context;
}

void CLFilter::setCLContext(std::shared_ptr<CLContext>&& context) {
    setCLContext(static_cast<const std::shared_ptr<CLContext>&>(context));
}

}  // namespace morva::filterChain
