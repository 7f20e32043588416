#pragma once
// The interface of filters that feed one input to two outputs: what arrives on "input" goes out on
// "output 1" and then, when that succeeded, on "output 2". Implementations are made through the filter
// factory under this interface name; connectSplit (pipeline.h) builds on it.

#include <filter_chain/filter.h>

namespace morva::filterChain {

class SplitFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "SplitFilter"; }

    InputPin* getInputPin() const noexcept { return input_; }
    OutputPin* getOutputPin1() const noexcept { return output1_; }
    OutputPin* getOutputPin2() const noexcept { return output2_; }

protected:
    // Registers the three pins, which accept anything.
    SplitFilter();

private:
    InputPin* input_ = nullptr;
    OutputPin* output1_ = nullptr;
    OutputPin* output2_ = nullptr;
};

}  // namespace morva::filterChain
