#include <filters/cl_filters/cl_logical_filter.h>

namespace morva::filterChain {

CLLogicalFilter::CLLogicalFilter() : pins_(addCLTwoInputPins(*this)) {}

CLLogicalFilter::~CLLogicalFilter() = default;

const char* CLLogicalFilter::getDescription() const {
    return "Combines two images bit by bit on an OpenCL device.";
}

void CLLogicalFilter::release() {
    delete this;
}

FilterResult CLLogicalFilter::updateImpl(const Object& /*object*/, const InputPin& pin) {
    if (&pin == pins_.input1) {
        return {errc::frameFedNoOutput, this};
    }
    return clKernelNotImplemented(*this);
}

}  // namespace morva::filterChain
