#include <filters/src/threshold_filter.h>

#include <functional>
#include <utility>

#include <filter_chain/parameter_registry.h>

namespace morva::filterChain {

ThresholdFilter::ThresholdFilter() {
    getParameterRegistry().registerParameter<ParameterValue>(
        "thresholdMaxValue", [this] { return getThresholdMaxValue(); },
        [this](ParameterValue value) { setThresholdMaxValue(std::move(value)); });
}

void ThresholdFilter::setThresholdType(ThresholdTypes type) {
    if (type != type_) {
        type_ = type;
        typeDirty_ = true;
        setDirty(true);
    }
}

void ThresholdFilter::setThresholdMode(ThresholdMode mode) {
    if (mode != mode_) {
        mode_ = mode;
        modeDirty_ = true;
        setDirty(true);
    }
}

void ThresholdFilter::setThresholdMaxValue(ParameterValue value) {
    maxValue_ = std::move(value);
}

}  // namespace morva::filterChain
