#include <filters/cl_filters/cl_threshold_filter.h>

namespace morva::filterChain {

CLThresholdFilter::CLThresholdFilter() : pins_(addCLOneInputPins(*this)) {}

CLThresholdFilter::~CLThresholdFilter() = default;

Filter* CLThresholdFilter::create() {
    return new CLThresholdFilter();
}

const char* CLThresholdFilter::getDescription() const {
    return "Compares every pixel with thresholds on an OpenCL device.";
}

void CLThresholdFilter::release() {
    delete this;
}

FilterResult CLThresholdFilter::updateImpl(const Object& /*object*/, const InputPin& /*pin*/) {
    return clKernelNotImplemented(*this);
}

}  // namespace morva::filterChain
