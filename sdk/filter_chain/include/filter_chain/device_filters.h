#pragma once
// The device bases of filter implementations: a filter implementation derives from its interface and from
// one of these, which settle its device and how it compiles.

#include <memory>

#include <filter_chain/filter.h>

namespace morva::filterChain {

// Runs on the host: device cpu, nothing to compile.
class CPUFilter : public virtual Filter {
public:
    DeviceType getDeviceType() const override;
    FilterResult compile() override;
};

// Runs in the OpenCL context its pipeline hands it. Compiling without a context gives errc::noOpenClContext,
// with a context that could not be initialised errc::openClNotSupported.
class CLFilter : public virtual Filter {
public:
    // cpuOpencl when the context was asked for CPU devices, gpuOpencl otherwise.
    DeviceType getDeviceType() const override;
    FilterResult compile() override;

    std::shared_ptr<CLContext> getCLContext() const override;
    void setCLContext(const std::shared_ptr<CLContext>& context) override;
    void setCLContext(std::shared_ptr<CLContext>&& context) override;

private:
    std::shared_ptr<CLContext> context_;
};

}  // namespace morva::filterChain
