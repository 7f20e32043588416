#pragma once
// What the OpenCL pixel filters share until their kernels are written: their pins and the result of a run.

#include <filter_chain/filter.h>
#include <filter_chain/filter_result.h>

namespace morva::filterChain {

struct CLOneInputPins {
    InputPin* input;
    OutputPin* output;
};
// Pins "input" and "output" on the filter.
CLOneInputPins addCLOneInputPins(Filter& filter);

struct CLTwoInputPins {
    InputPin* input1;
    InputPin* input2;
    OutputPin* output;
};
// Pins "input 1", "input 2" and "output" on the filter.
CLTwoInputPins addCLTwoInputPins(Filter& filter);

// The filter's kernel is not written yet: logs that and gives errc::notImplemented naming the filter.
FilterResult clKernelNotImplemented(Filter& filter);

}  // namespace morva::filterChain
