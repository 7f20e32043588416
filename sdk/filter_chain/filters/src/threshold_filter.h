#pragma once
// The interface of the filter that compares every pixel of its pin "input" with thresholds and writes the
// outcome (binary: a mask; truncate: the pixel cut at the threshold) through its pin "output".
// Implementations register with the filter factory under "ThresholdFilter".

#include <filter_chain/enums.h>
#include <filter_chain/filter.h>
#include <filter_chain/parameter.h>

namespace morva::filterChain {

class ThresholdFilter : public virtual Filter {
public:
    static const char* getInterfaceName() noexcept { return "ThresholdFilter"; }

    ThresholdTypes getThresholdType() const noexcept { return type_; }
    // A change marks the filter dirty and raises the setting's own flag, which the implementation clears
    // once it has applied the setting.
    virtual void setThresholdType(ThresholdTypes type);
    ThresholdMode getThresholdMode() const noexcept { return mode_; }
    virtual void setThresholdMode(ThresholdMode mode);
    bool isThresholdTypeDirty() const noexcept { return typeDirty_; }
    bool isThresholdModeDirty() const noexcept { return modeDirty_; }

    // The upper threshold (the one equalTo compares with), kept in the parameter "thresholdMaxValue" in the
    // type it was given.
    ParameterValue getThresholdMaxValue() const { return maxValue_; }
    virtual void setThresholdMaxValue(ParameterValue value);

protected:
    ThresholdFilter();

    void clearThresholdSettingsDirty() noexcept {
        typeDirty_ = false;
        modeDirty_ = false;
    }

private:
    ThresholdTypes type_ = ThresholdTypes::truncate;
    ThresholdMode mode_ = ThresholdMode::undefined;
    bool typeDirty_ = true;
    bool modeDirty_ = true;
    ParameterValue maxValue_;
};

}  // namespace morva::filterChain
