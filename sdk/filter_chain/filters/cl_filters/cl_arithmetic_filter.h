#pragma once
// The OpenCL implementation of ArithmeticFilter, pins "input 1", "input 2" and "output". A frame on "input 1"
// alone gives errc::frameFedNoOutput; the kernel that combines it with "input 2" is not written yet, so a
// frame on "input 2" gives errc::notImplemented (logged).

#include <filter_chain/device_filters.h>
#include <filters/cl_filters/cl_filter_seam.h>
#include <filters/src/arithmetic_filter.h>

namespace morva::filterChain {

class CLArithmeticFilter : public ArithmeticFilter, public CLFilter {
public:
    CLArithmeticFilter();
    ~CLArithmeticFilter() override;

    const char* getDescription() const override;
    void release() override;
    // No kernel to build yet: only the context checks of the base.
    FilterResult compileKernels() override { return CLFilter::compileKernels(); }

protected:
    FilterResult updateImpl(const Object& object, const InputPin& pin) override;

    CLTwoInputPins pins_;
};

}  // namespace morva::filterChain
