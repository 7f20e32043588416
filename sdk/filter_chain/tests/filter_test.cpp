#include <filter_chain/cl_context.h>
#include <filter_chain/device_filters.h>
#include <filter_chain/filter.h>
#include <filter_chain/parameter_registry.h>
#include <filter_chain/pin.h>
#include <filter_chain/pipeline.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "test_filters.h"

namespace morva::filterChain {
namespace {

using testing::PassFilter;

// Records which update path ran.
class RecordingFilter : public GenericFilter {
public:
    const char* getDescription() const override { return "records"; }
    void release() override { delete this; }
    std::vector<std::string> calls;

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override {
        calls.emplace_back("update");
        return {};
    }
    FilterResult updateInlineImpl(Object& /*object*/, const InputPin& /*pin*/) override {
        calls.emplace_back("inline");
        return {};
    }
};

// Tells when it is destroyed.
class WatchedFilter : public RecordingFilter {
public:
    explicit WatchedFilter(bool& destroyed) : destroyed_(destroyed) {}
    ~WatchedFilter() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

class TestPipeline : public Pipeline {
public:
    TestPipeline() : Pipeline("test") {}
    DeviceType getDeviceType() const override { return DeviceType::undefined; }
    const char* getDescription() const override { return "test pipeline"; }
    FilterResult compile() override { return {}; }
    void release() override { delete this; }

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

TEST(Filter, StartsDirtyActiveUndefinedVersionOneWithNothing) {
    RecordingFilter filter;
    EXPECT_TRUE(filter.isDirty());
    EXPECT_TRUE(filter.isActive());
    EXPECT_FALSE(filter.isInline());
    EXPECT_FALSE(filter.isAsync());
    EXPECT_EQ(filter.getType(), FilterType::undefined);
    EXPECT_EQ(filter.getMajorVersion(), 1);
    EXPECT_EQ(filter.getMinorVersion(), 0);
    EXPECT_STREQ(filter.getName(), "");
    EXPECT_EQ(filter.getNumPins(), 0);
    EXPECT_EQ(filter.getParameterCount(), 0);
    EXPECT_EQ(filter.getPipeline(), nullptr);
    EXPECT_EQ(filter.getCLContext(), nullptr);
}

TEST(Filter, ActiveChangesMarkDirtyOnlyWhenTheFlagChanges) {
    struct Step {
        std::function<void(Filter&)> action;
        bool dirty;
        bool active;
    };
    const Step steps[] = {
        {[](Filter& f) { f.setDirty(false); }, false, true},
        {[](Filter& f) { f.setActive(true); }, false, true},
        {[](Filter& f) { f.setActive(false); }, true, false},
        {[](Filter& f) { f.setDirty(false); }, false, false},
        {[](Filter& f) { f.setActive(false); }, false, false},
        {[](Filter& f) { f.setActive(true); }, true, true},
    };
    RecordingFilter filter;
    int index = 0;
    for (const Step& step : steps) {
        step.action(filter);
        EXPECT_EQ(filter.isDirty(), step.dirty) << "step " << index;
        EXPECT_EQ(filter.isActive(), step.active) << "step " << index;
        ++index;
    }
}

TEST(Filter, PinsByIndexAndNameInputsFirst) {
    RecordingFilter filter;
    InputPin* a = filter.addInputPin("A", &filter, {}, {}, {});
    InputPin* b = filter.addInputPin("B", &filter, {}, {}, {});
    OutputPin* c = filter.addOutputPin("C", &filter, {}, {}, {});
    const std::pair<int, Pin*> byIndex[] = {{0, a}, {1, b}, {2, c}, {3, nullptr}, {-1, nullptr}};
    for (const auto& [index, pin] : byIndex) {
        EXPECT_EQ(filter.getPin(index), pin) << index;
    }
    EXPECT_EQ(filter.getNumPins(), 3);
    EXPECT_EQ(filter.getPin("B"), b);
    EXPECT_EQ(filter.getPin("C"), c);
    EXPECT_EQ(filter.getPin("D"), nullptr);

    std::vector<Pin*> inputs;
    for (InputPin* pin : filter.getInputPins()) {
        inputs.push_back(pin);
    }
    std::vector<Pin*> outputs;
    for (OutputPin* pin : filter.getOutputPins()) {
        outputs.push_back(pin);
    }
    EXPECT_EQ(inputs, (std::vector<Pin*>{a, b}));
    EXPECT_EQ(outputs, (std::vector<Pin*>{c}));

    filter.removePins();
    EXPECT_EQ(filter.getNumPins(), 0);
}

TEST(Filter, DuplicateNamesAreRefusedPerDirection) {
    RecordingFilter filter;
    tkv_test::LogCapture log(LogLevel::error);
    InputPin* first = filter.addInputPin("X", &filter, {}, {}, {});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(filter.addInputPin("X", &filter, {}, {}, {}), nullptr);
    InputPin foreign("X", &filter, {}, {}, {});
    EXPECT_EQ(filter.addInputPin("X", &foreign), nullptr);
    EXPECT_THAT(log.Texts(),
                ::testing::ElementsAre(::testing::EndsWith("There's already a pin with this name: X"),
                                       ::testing::EndsWith("There's already a pin with this name: X")));

    OutputBufferPin* output = filter.addOutputBufferPin("X", &filter, DeviceType::cpu, {}, {});
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(filter.getPin("X"), first);
    EXPECT_EQ(filter.getNumPins(), 2);
}

TEST(Filter, NullOwnersAndPinsThrow) {
    RecordingFilter filter;
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { filter.addInputPin("a", nullptr, {}, {}, {}); }, "Filter is nullptr"},
        {[&] { filter.addOutputPin("a", nullptr, {}, {}, {}); }, "Filter is nullptr"},
        {[&] { filter.addOutputBufferPin("a", nullptr, {}, {}, {}); }, "Filter is nullptr"},
        {[&] { filter.addInputPin("a", static_cast<InputPin*>(nullptr)); }, "Pin is nullptr"},
        {[&] { filter.addOutputPin("a", static_cast<OutputPin*>(nullptr)); }, "Pin is nullptr"},
        {[&] { filter.addOutputPin("a", static_cast<OutputBufferPin*>(nullptr)); }, "Pin is nullptr"},
        {[&] { filter.addOutputBufferPin("a", static_cast<OutputBufferPin*>(nullptr)); }, "Pin is nullptr"},
    };
    for (const auto& [call, text] : cases) {
        try {
            call();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    EXPECT_EQ(filter.getNumPins(), 0);
}

TEST(Filter, InlineFlagChoosesTheUpdatePath) {
    RecordingFilter filter;
    InputPin* pin = filter.addInputPin("input", &filter, {}, {}, {});
    BinaryDataObject object;
    filter.updateInline(object, *pin);
    filter.setInline(true);
    filter.updateInline(object, *pin);
    filter.update(object, *pin);
    EXPECT_EQ(filter.calls, (std::vector<std::string>{"update", "inline", "update"}));
}

TEST(Filter, NotASourceFilterIsLoggedAndReported) {
    RecordingFilter filter;
    filter.setName("F");
    filter.setType(FilterType::transform);
    tkv_test::LogCapture log(LogLevel::error);
    const FilterResult result = filter.updateFromSource();
    EXPECT_EQ(result.code, make_error_code(errc::notSourceFilter));
    EXPECT_EQ(result.filter, &filter);
    const auto lines = log.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("This (F) is not a source filter"));
    EXPECT_THAT(lines[0], ::testing::HasSubstr("filter.cpp"));
    EXPECT_THAT(lines[1], ::testing::EndsWith("Filter \"F\" failed: This filter is not a source filter"));
}

TEST(Filter, ParametersGoThroughTheRegistry) {
    RecordingFilter filter;
    int gain = 3;
    filter.getParameterRegistry().registerParameter<std::int32_t>(
        "gain", [&] { return gain; }, [&](std::int32_t value) { gain = value; });
    EXPECT_EQ(filter.getParameterCount(), 1);
    EXPECT_EQ(filter.getParameter("gain").getAsInteger(), 3);
    filter.setParameter(Parameter("gain", std::int32_t{7}));
    EXPECT_EQ(gain, 7);
    EXPECT_EQ(filter.getParameter(0).getAsInteger(), 7);
    EXPECT_THROW(filter.getParameter(1), std::out_of_range);
}

TEST(Filter, PipelineMembershipFollowsSetPipeline) {
    TestPipeline first;
    TestPipeline second;
    bool destroyed = false;
    auto* owned = new WatchedFilter(destroyed);
    first.addFilter(std::unique_ptr<Filter, FilterRelease>(owned));
    EXPECT_EQ(owned->getPipeline(), &first);

    owned->setPipeline(&first);  // the same pipeline: nothing changes
    EXPECT_EQ(first.getNumFilters(), 1);

    // Moving carries the ownership along: leaving the second pipeline for none ends the filter.
    owned->setPipeline(&second);
    EXPECT_FALSE(first.hasFilter(owned));
    EXPECT_TRUE(second.hasFilter(owned));
    EXPECT_EQ(first.removeFilter(owned), nullptr);
    owned->setPipeline(nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(second.getNumFilters(), 0);

    // A borrowed member leaves its pipeline when it is destroyed.
    {
        RecordingFilter borrowed;
        second.addFilter(&borrowed);
        EXPECT_EQ(second.getNumFilters(), 1);
    }
    EXPECT_EQ(second.getNumFilters(), 0);
}

TEST(DeviceFilters, OpenClReportsNotAvailable) {
    struct ClFilter : CLFilter {
        const char* getDescription() const override { return "cl"; }
        void release() override { delete this; }
        FilterResult compileKernels() override { return CLFilter::compileKernels(); }
        FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
    };
    struct CpuFilter : CPUFilter {
        const char* getDescription() const override { return "cpu"; }
        void release() override { delete this; }
        FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
    };
    CpuFilter cpu;
    EXPECT_EQ(cpu.getDeviceType(), DeviceType::cpu);
    EXPECT_TRUE(isReady(cpu.compile()));

    ClFilter cl;
    EXPECT_EQ(cl.getDeviceType(), DeviceType::gpuOpencl);
    EXPECT_EQ(cl.compile().code, make_error_code(errc::noOpenClContext));

    // A context that did not come up (no device has the custom type): OpenCL is not available.
    auto context = std::make_shared<CLContext>();
    EXPECT_EQ(context->getDeviceType(), 0xFFFFFFFFu);
    EXPECT_FALSE(context->init(16, nullptr));
    EXPECT_FALSE(context->isGPU(0, 0));
    cl.setCLContext(context);
    EXPECT_EQ(cl.getCLContext(), context);
    const FilterResult result = cl.compile();
    EXPECT_EQ(result.code, make_error_code(errc::openClNotSupported));
    EXPECT_EQ(result.filter, &cl);

    // A context over CPU devices makes an OpenCL CPU filter, ready to compile when such a device exists
    // (PoCL).
    const bool cpuDevice = context->init(2, nullptr);
    EXPECT_EQ(context->getDeviceType(), 2u);
    EXPECT_EQ(cl.getDeviceType(), DeviceType::cpuOpencl);
    EXPECT_EQ(isReady(cl.compile()), cpuDevice);
}

}  // namespace
}  // namespace morva::filterChain
