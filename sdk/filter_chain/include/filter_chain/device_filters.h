#pragma once
// The device bases of filter implementations: a filter implementation derives from its interface and from
// one of these, which settle its device and how it compiles.

#include <memory>

#include <filter_chain/cl_filter.h>
#include <filter_chain/filter.h>
#include <filter_chain/previous_input_format.h>

namespace morva::filterChain {

class Buffer;

// Runs on the host: device cpu, nothing to compile. A filter whose state depends on the input format calls
// preProcessing at the start of its update and postProcessing at its end: an input of another size or pixel
// type than the last one completed resets the filter first (the first input always does).
class CPUFilter : public virtual Filter, public PreviousInputFormat {
public:
    DeviceType getDeviceType() const override;
    FilterResult compile() override;

    // On a change of format: reset() and mark dirty. The remembered format stays until postProcessing.
    void preProcessing(const Buffer& input);
    // Remembers the input's format and clears the dirty mark.
    void postProcessing(const Buffer& input);
};

}  // namespace morva::filterChain
