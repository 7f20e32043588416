#include <filter_chain/split_filter.h>

namespace morva::filterChain {

SplitFilter::SplitFilter() {
    input_ = addInputPin("input", this, {}, {}, {});
    output1_ = addOutputPin("output 1", this, {}, {}, {});
    output2_ = addOutputPin("output 2", this, {}, {}, {});
}

}  // namespace morva::filterChain
