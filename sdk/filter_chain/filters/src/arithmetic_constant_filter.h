#pragma once
// The interface of the filter that combines every pixel of its pin "input" with one number (add, subtract,
// multiply, divide) and hands the result on through its pin "output". Implementations register with the
// filter factory under "ArithmeticConstantFilter".

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>

namespace morva::filterChain {

class ArithmeticConstantFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "ArithmeticConstantFilter"; }

    ArithmeticOperationType getArithmeticOperation() const noexcept { return operation_; }
    // Each marks the filter dirty when the value changes.
    virtual void setArithmeticOperation(ArithmeticOperationType operation);
    float getValue() const noexcept { return value_; }
    virtual void setValue(float value);

private:
    ArithmeticOperationType operation_ = ArithmeticOperationType::undefined;
    float value_ = 0.0F;
};

}  // namespace morva::filterChain
