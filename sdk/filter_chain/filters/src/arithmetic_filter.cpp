#include <filters/src/arithmetic_filter.h>

namespace morva::filterChain {

void ArithmeticFilter::setArithmeticOperation(ArithmeticOperationType operation) {
    if (operation != operation_) {
        operation_ = operation;
        setDirty(true);
    }
}

}  // namespace morva::filterChain
