#include <filter_chain/cl_context.h>

namespace morva::filterChain {

bool CLContext::init(unsigned long long deviceType, const char* /*vendor*/) {
    deviceType_ = deviceType;
    // No OpenCL runtime is loaded in this build: there are no platforms to choose from.
    initialized_ = false;
    return false;
}

bool CLContext::isGPU(unsigned /*platform*/, unsigned /*device*/) const noexcept {
    // Without a context there is no device to ask.
    return false;
}

}  // namespace morva::filterChain
