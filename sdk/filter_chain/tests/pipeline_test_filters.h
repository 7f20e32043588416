#pragma once
// Members the pipeline tests build graphs from: a source that emits one object per run (or fails with a set
// code), a sink that records what reached it, and a member that records what its pipeline told it.

#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include <filter_chain/filter.h>
#include <filter_chain/frame_objects.h>
#include <filter_chain/pin.h>
#include <filter_chain/pipeline.h>

namespace morva::filterChain::testing {

// A pipeline with nothing of its own beyond the base.
class TestPipeline : public Pipeline {
public:
    explicit TestPipeline(const char* name = "test") : Pipeline(name) {}
    DeviceType getDeviceType() const override { return DeviceType::undefined; }
    const char* getDescription() const override { return "test pipeline"; }
    void release() override { delete this; }
};

// Records the hooks and contexts a pipeline hands its members; compile returns compileOutcome.
class MemberFilter : public GenericFilter {
public:
    explicit MemberFilter(std::string_view name = "member", FilterType type = FilterType::transform) {
        setName(name);
        setType(type);
    }
    const char* getDescription() const override { return "records what its pipeline does"; }
    void release() override { delete this; }

    FilterResult compile() override {
        ++compiles;
        return compileOutcome ? FilterResult{compileOutcome, this} : FilterResult{};
    }
    FilterResult waitForFinish() override {
        return waitOutcome ? FilterResult{waitOutcome, this} : FilterResult{};
    }
    void addedToPipeline() override { ++added; }
    using Filter::setCLContext;
    using Filter::setGLContext;
    std::shared_ptr<CLContext> getCLContext() const override { return clContext; }
    void setCLContext(const std::shared_ptr<CLContext>& context) override { clContext = context; }
    std::shared_ptr<GLContext> getGLContext() const override { return glContext; }
    void setGLContext(const std::shared_ptr<GLContext>& context) override { glContext = context; }

    int added = 0;
    int compiles = 0;
    std::error_code compileOutcome;
    std::error_code waitOutcome;
    std::shared_ptr<CLContext> clContext;
    std::shared_ptr<GLContext> glContext;

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

// A source: each run delivers its object on "output", or returns runOutcome (naming itself) when set.
class SourceFilter : public MemberFilter {
public:
    explicit SourceFilter(std::string_view name = "source") : MemberFilter(name, FilterType::source) {
        output = addOutputPin("output", this, {}, {}, {});
    }
    FilterResult updateFromSource() override {
        ++runs;
        if (runOutcome) {
            return {runOutcome, this};
        }
        return output->deliver(object);
    }

    OutputPin* output;
    BinaryDataObject object;
    int runs = 0;
    std::error_code runOutcome;
};

// Records every object that reaches its pin "input" (and itself in journal when set); answers with outcome
// (naming itself) when set, or throws thrown when set.
class SinkFilter : public MemberFilter {
public:
    explicit SinkFilter(std::string_view name = "sink") : MemberFilter(name, FilterType::sink) {
        input = addInputPin("input", this, {}, {}, {});
    }

    InputPin* input;
    std::vector<const Object*> seen;
    std::vector<bool> inlineDeliveries;
    std::error_code outcome;
    std::vector<const Filter*>* journal = nullptr;
    const char* thrown = nullptr;

protected:
    FilterResult updateImpl(const Object& object, const InputPin& /*pin*/) override {
        if (thrown != nullptr) {
            throw std::runtime_error(thrown);
        }
        if (journal != nullptr) {
            journal->push_back(this);
        }
        seen.push_back(&object);
        inlineDeliveries.push_back(false);
        return outcome ? FilterResult{outcome, this} : FilterResult{};
    }
    FilterResult updateInlineImpl(Object& object, const InputPin& pin) override {
        FilterResult result = updateImpl(object, pin);
        inlineDeliveries.back() = true;
        return result;
    }
};

}  // namespace morva::filterChain::testing
