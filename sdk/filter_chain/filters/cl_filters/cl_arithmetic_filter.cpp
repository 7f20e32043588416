#include <filters/cl_filters/cl_arithmetic_filter.h>

namespace morva::filterChain {

CLArithmeticFilter::CLArithmeticFilter() : pins_(addCLTwoInputPins(*this)) {}

CLArithmeticFilter::~CLArithmeticFilter() = default;

const char* CLArithmeticFilter::getDescription() const {
    return "Combines two images pixel by pixel on an OpenCL device.";
}

void CLArithmeticFilter::release() {
    delete this;
}

FilterResult CLArithmeticFilter::updateImpl(const Object& /*object*/, const InputPin& pin) {
    if (&pin == pins_.input1) {
        return {errc::frameFedNoOutput, this};
    }
    return clKernelNotImplemented(*this);
}

}  // namespace morva::filterChain
