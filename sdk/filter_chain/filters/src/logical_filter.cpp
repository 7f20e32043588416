#include <filters/src/logical_filter.h>

namespace morva::filterChain {

void LogicalFilter::setLogicalOperationType(LogicalOperationType operation) {
    if (operation != operation_) {
        operation_ = operation;
        setDirty(true);
    }
}

}  // namespace morva::filterChain
