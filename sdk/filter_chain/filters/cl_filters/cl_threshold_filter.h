#pragma once
// The OpenCL implementation of ThresholdFilter, pins "input" and "output". Its kernel is not written yet:
// every run gives errc::notImplemented (logged), so it is not registered with the filter factory until it is.

#include <filter_chain/device_filters.h>
#include <filter_chain/filter_wrapper.h>
#include <filters/cl_filters/cl_filter_seam.h>
#include <filters/src/threshold_filter.h>

namespace morva::filterChain {

class CLThresholdFilter : public ThresholdFilter, public CLFilter {
public:
    CLThresholdFilter();
    ~CLThresholdFilter() override;

    // A new filter on the heap, ended by release().
    static Filter* create();
    const char* getDescription() const override;
    void release() override;
    // No kernel to build yet: only the context checks of the base.
    FilterResult compileKernels() override { return CLFilter::compileKernels(); }

protected:
    FilterResult updateImpl(const Object& object, const InputPin& pin) override;

    CLOneInputPins pins_;
};

template <>
inline constexpr DeviceType filterWrapperDevice<CLThresholdFilter> = DeviceType::gpuOpencl;

}  // namespace morva::filterChain
