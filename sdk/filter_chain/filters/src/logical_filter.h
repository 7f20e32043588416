#pragma once
// The interface of the filter that combines two images bit by bit (and, or, exclusive or): the
// first arrives on pin "input 1", the second on pin "input 2", the result leaves through pin "output".
// Implementations register with the filter factory under "LogicalFilter".

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>

namespace morva::filterChain {

class LogicalFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "LogicalFilter"; }

    LogicalOperationType getLogicalOperationType() const noexcept { return operation_; }
    // Marks the filter dirty when the value changes.
    virtual void setLogicalOperationType(LogicalOperationType operation);

private:
    LogicalOperationType operation_ = LogicalOperationType::undefined;
};

}  // namespace morva::filterChain
