#pragma once
// The device bases of filter implementations: a filter implementation derives from its interface and from
// one of these, which settle its device and how it compiles.

#include <memory>

#include <filter_chain/filter.h>

namespace morva::filterChain {

class Buffer;

// Runs on the host: device cpu, nothing to compile. A filter whose state depends on the input format calls
// preProcessing at the start of its update and postProcessing at its end: an input of another size or pixel
// type than the last one completed resets the filter first (the first input always does).
class CPUFilter : public virtual Filter {
public:
    DeviceType getDeviceType() const override;
    FilterResult compile() override;

    PixelType getPreviousPixelType() const noexcept { return previousPixelType_; }
    void setPreviousPixelType(PixelType pixelType) noexcept { previousPixelType_ = pixelType; }
    int getPreviousWidth() const noexcept { return previousWidth_; }
    void setPreviousWidth(int width) noexcept { previousWidth_ = width; }
    int getPreviousHeight() const noexcept { return previousHeight_; }
    void setPreviousHeight(int height) noexcept { previousHeight_ = height; }

    // On a change of format: reset() and mark dirty. The remembered format stays until postProcessing.
    void preProcessing(const Buffer& input);
    // Remembers the input's format and clears the dirty mark.
    void postProcessing(const Buffer& input);

private:
    PixelType previousPixelType_ = PixelType::undefined;
    int previousWidth_ = 0;
    int previousHeight_ = 0;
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
