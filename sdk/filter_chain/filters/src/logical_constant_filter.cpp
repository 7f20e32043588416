#include <filters/src/logical_constant_filter.h>

#include <functional>
#include <utility>

#include <filter_chain/parameter_registry.h>

namespace morva::filterChain {

LogicalConstantFilter::LogicalConstantFilter() {
    getParameterRegistry().registerParameter<ParameterValue>(
        "logicalOperationValue", [this] { return getLogicalOperationValue(); },
        [this](ParameterValue value) { setLogicalOperationValue(std::move(value)); });
}

void LogicalConstantFilter::setLogicalOperationType(LogicalOperationType operation) {
    if (operation != operation_) {
        operation_ = operation;
        setDirty(true);
    }
}

void LogicalConstantFilter::setLogicalOperationValue(ParameterValue value) {
    value_ = std::move(value);
}

}  // namespace morva::filterChain
