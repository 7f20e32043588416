#include <filters/cl_filters/cl_filter_seam.h>

#include <filter_chain/pin.h>
#include <morva/log.h>

namespace morva::filterChain {

// The pins convert nothing: the filters take OpenCL buffers as they come and refuse other kinds.
CLOneInputPins addCLOneInputPins(Filter& filter) {
    return {filter.addInputPin("input", &filter, {}, {}, {}),
            filter.addOutputPin("output", &filter, {}, {}, {})};
}

CLTwoInputPins addCLTwoInputPins(Filter& filter) {
    return {filter.addInputPin("input 1", &filter, {}, {}, {}),
            filter.addInputPin("input 2", &filter, {}, {}, {}),
            filter.addOutputPin("output", &filter, {}, {}, {})};
}

FilterResult clKernelNotImplemented(Filter& filter) {
    MORVA_LOG_ERROR("Filter \"{}\": its OpenCL kernel is not implemented in this build", filter.getName());
    return {errc::notImplemented, &filter};
}

}  // namespace morva::filterChain
