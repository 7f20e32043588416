#pragma once
// Small filters the filter-chain tests build chains from.

#include <string_view>
#include <vector>

#include <filter_chain/filter.h>
#include <filter_chain/frame_objects.h>
#include <filter_chain/pin.h>

namespace morva::filterChain::testing {

// Hands every object from its pin "input" on through its pin "output" and counts what it saw; in place when
// it receives in place. A set failure code is returned instead of passing the object on.
class PassFilter : public GenericFilter {
public:
    explicit PassFilter(std::string_view name = "pass", EnumFlags<DeviceType> inputDevices = {},
                        EnumFlags<DeviceType> outputDevices = {}) {
        setName(name);
        setType(FilterType::transform);
        input = addInputPin("input", this, inputDevices, {}, {});
        output = addOutputPin("output", this, outputDevices, {}, {});
    }
    const char* getDescription() const override { return "passes objects on"; }
    void release() override { delete this; }

    InputPin* input;
    OutputPin* output;
    std::vector<const Object*> seen;
    int inlineCalls = 0;
    std::error_code failure;

protected:
    FilterResult updateImpl(const Object& object, const InputPin& /*pin*/) override {
        seen.push_back(&object);
        if (failure) {
            return {failure, this};
        }
        return output->deliver(object);
    }
    FilterResult updateInlineImpl(Object& object, const InputPin& /*pin*/) override {
        ++inlineCalls;
        seen.push_back(&object);
        return output->deliverInline(object);
    }
};

}  // namespace morva::filterChain::testing
