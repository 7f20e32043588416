// Builds pipelines from arbitrary text through the JSON pipeline reader. Every text must either give a
// pipeline or be refused with an exception of the standard family; nothing may crash, leak or overflow the
// stack. Built pipelines are compiled, unless they are OpenCL ones, and released. The filter types the
// descriptions name ("FuzzFilter", with pins "input" and "output" and a parameter of each kind, and the
// built-in "BufferSinkFilter") are registered here.

#include <filter_chain/cl_pipeline.h>
#include <filter_chain/filter.h>
#include <filter_chain/filter_factory.h>
#include <filter_chain/parameter_registry.h>
#include <filter_chain/pipeline_factory.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using morva::filterChain::Filter;
using morva::filterChain::FilterRelease;
using morva::filterChain::Pipeline;

enum class Mode : std::uint8_t { a, b };

class FuzzFilter : public morva::filterChain::GenericFilter {
public:
    FuzzFilter() {
        setName("fuzz");
        addInputPin("input", this, {}, {}, {});
        addOutputPin("output", this, {}, {}, {});
        auto& registry = getParameterRegistry();
        registry.registerParameter<std::uint8_t>(
            "u8", [this] { return u8_; }, [this](std::uint8_t value) { u8_ = value; });
        registry.registerParameter<int>(
            "i32", [this] { return i32_; }, [this](int value) { i32_ = value; });
        registry.registerParameter<bool>(
            "flag", [this] { return flag_; }, [this](bool value) { flag_ = value; });
        registry.registerParameter<float>(
            "gain", [this] { return gain_; }, [this](float value) { gain_ = value; });
        registry.registerParameter<std::string>(
            "label", [this] { return label_; }, [this](std::string value) { label_ = std::move(value); });
        registry.registerParameter<Mode>(
            "mode", [this] { return mode_; }, [this](Mode value) { mode_ = value; });
    }
    const char* getDescription() const override { return "fuzz filter"; }
    void release() override { delete this; }

protected:
    morva::filterChain::FilterResult updateImpl(const morva::filterChain::Object& /*object*/,
                                                const morva::filterChain::InputPin& /*pin*/) override {
        return {};
    }

private:
    std::uint8_t u8_ = 0;
    int i32_ = 0;
    bool flag_ = false;
    float gain_ = 0;
    std::string label_;
    Mode mode_ = Mode::a;
};

Filter* createFuzzFilter() {
    return new FuzzFilter();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered =
        morva::filterChain::FilterFactory::instance().registerStatic("FuzzFilter", &createFuzzFilter);
    (void)registered;
    // The reader takes a zero-terminated text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<Pipeline, FilterRelease> pipeline;
    try {
        pipeline.reset(morva::filterChain::PipelineFactory::instance().createFromJSON(text.c_str()));
    } catch (const std::exception&) {
        return 0;
    }
    if (pipeline == nullptr) {
        std::abort();  // the reader never answers with null
    }
    // An OpenCL pipeline would make a compute context on every run: compile the generic ones only.
    if (dynamic_cast<morva::filterChain::CLPipeline*>(pipeline.get()) == nullptr) {
        (void)pipeline->compile();
    }
    return 0;
}
