#include <filters/cl_filters/cl_arithmetic_constant_filter.h>

namespace morva::filterChain {

CLArithmeticConstantFilter::CLArithmeticConstantFilter() : pins_(addCLOneInputPins(*this)) {}

CLArithmeticConstantFilter::~CLArithmeticConstantFilter() = default;

Filter* CLArithmeticConstantFilter::create() {
    return new CLArithmeticConstantFilter();
}

const char* CLArithmeticConstantFilter::getDescription() const {
    return "Combines every pixel with a number on an OpenCL device.";
}

void CLArithmeticConstantFilter::release() {
    delete this;
}

FilterResult CLArithmeticConstantFilter::updateImpl(const Object& /*object*/, const InputPin& /*pin*/) {
    return clKernelNotImplemented(*this);
}

}  // namespace morva::filterChain
