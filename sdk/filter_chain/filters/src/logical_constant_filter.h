#pragma once
// The interface of the filter that combines every pixel of its pin "input" bit by bit with one value (and,
// or, exclusive or; not ignores the value) and hands the result on through its pin "output".
// Implementations register with the filter factory under "LogicalConstantFilter".

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>
#include <filter_chain/parameter.h>

namespace morva::filterChain {

class LogicalConstantFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "LogicalConstantFilter"; }

    LogicalOperationType getLogicalOperationType() const noexcept { return operation_; }
    // Marks the filter dirty when the value changes.
    virtual void setLogicalOperationType(LogicalOperationType operation);
    // The operand, kept in the parameter "logicalOperationValue" in the type it was given.
    ParameterValue getLogicalOperationValue() const { return value_; }
    virtual void setLogicalOperationValue(ParameterValue value);

protected:
    LogicalConstantFilter();

private:
    LogicalOperationType operation_ = LogicalOperationType::undefined;
    ParameterValue value_;
};

}  // namespace morva::filterChain
