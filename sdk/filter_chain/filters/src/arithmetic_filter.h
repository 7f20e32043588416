#pragma once
// The interface of the filter that combines two images pixel by pixel (add, subtract, multiply, divide): the
// first arrives on pin "input 1", the second on pin "input 2", the result leaves through pin "output".
// Implementations register with the filter factory under "ArithmeticFilter".

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>

namespace morva::filterChain {

class ArithmeticFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "ArithmeticFilter"; }

    ArithmeticOperationType getArithmeticOperation() const noexcept { return operation_; }
    // Marks the filter dirty when the value changes.
    virtual void setArithmeticOperation(ArithmeticOperationType operation);

private:
    ArithmeticOperationType operation_ = ArithmeticOperationType::undefined;
};

}  // namespace morva::filterChain
