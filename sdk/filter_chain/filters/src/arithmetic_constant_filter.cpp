#include <filters/src/arithmetic_constant_filter.h>

#include <bit>
#include <cstdint>

namespace morva::filterChain {

void ArithmeticConstantFilter::setArithmeticOperation(ArithmeticOperationType operation) {
    if (operation != operation_) {
        operation_ = operation;
        setDirty(true);
    }
}

void ArithmeticConstantFilter::setValue(float value) {
    // Compared bit for bit, so that a NaN set twice is no change and -0 differs from 0.
    if (std::bit_cast<std::uint32_t>(value) != std::bit_cast<std::uint32_t>(value_)) {
        value_ = value;
        setDirty(true);
    }
}

}  // namespace morva::filterChain
