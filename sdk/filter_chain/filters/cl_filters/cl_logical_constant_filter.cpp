#include <filters/cl_filters/cl_logical_constant_filter.h>

namespace morva::filterChain {

CLLogicalConstantFilter::CLLogicalConstantFilter() : pins_(addCLOneInputPins(*this)) {}

CLLogicalConstantFilter::~CLLogicalConstantFilter() = default;

Filter* CLLogicalConstantFilter::create() {
    return new CLLogicalConstantFilter();
}

const char* CLLogicalConstantFilter::getDescription() const {
    return "Combines every pixel bit by bit with a value on an OpenCL device.";
}

void CLLogicalConstantFilter::release() {
    delete this;
}

FilterResult CLLogicalConstantFilter::updateImpl(const Object& /*object*/, const InputPin& /*pin*/) {
    return clKernelNotImplemented(*this);
}

}  // namespace morva::filterChain
