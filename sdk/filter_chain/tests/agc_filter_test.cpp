#include <filters/src/agc_filter.h>

#include <gtest/gtest.h>

#include <filter_chain/filter_factory.h>
#include <filter_chain/pin.h>

namespace morva::filterChain {
namespace {

// Keeps the interface's settings and adds the five pins; it colours nothing.
class FakeAgcFilter : public GenericFilter, public AgcFilter {
public:
    FakeAgcFilter() {
        input = addInputPin(inputPinName, this, {}, {}, {});
        inputFrame = addInputPin(inputFramePinName, this, {}, {}, {});
        outputIr = addOutputPin(outputIrPinName, this, {}, {}, {});
        outputScale = addOutputPin(outputScalePinName, this, {}, {}, {});
        outputScaleParams = addOutputPin(outputScaleParamsPinName, this, {}, {}, {});
    }
    const char* getDescription() const override { return "fake AGC"; }
    void release() override { delete this; }

    InputPin* input;
    InputPin* inputFrame;
    OutputPin* outputIr;
    OutputPin* outputScale;
    OutputPin* outputScaleParams;

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

class BareAgcFilter : public GenericFilter, public AgcFilter {
public:
    const char* getDescription() const override { return "AGC without pins"; }
    void release() override { delete this; }

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

Filter* makeFakeAgc() {
    return new FakeAgcFilter();
}

TEST(AgcFilter, MadeByTheFactoryUnderItsInterfaceNameWithItsPins) {
    FilterFactory::instance().registerStatic(AgcFilter::getInterfaceName(), &makeFakeAgc);
    const FilterPtr filter = FilterFactory::instance().create(DeviceType::cpu, "AgcFilter");
    auto* fake = dynamic_cast<FakeAgcFilter*>(filter.get());
    ASSERT_NE(fake, nullptr);
    const AgcFilter& agc = *fake;
    EXPECT_EQ(agc.getInputPin(), fake->input);
    EXPECT_EQ(agc.getInputFramePin(), fake->inputFrame);
    EXPECT_EQ(agc.getOutputIrPin(), fake->outputIr);
    EXPECT_EQ(agc.getOutputScalePin(), fake->outputScale);
    EXPECT_EQ(agc.getOutputScaleParamsPin(), fake->outputScaleParams);
}

TEST(AgcFilter, PinsNotAddedAreNull) {
    const FilterPtr filter(new BareAgcFilter());
    const auto& agc = dynamic_cast<const AgcFilter&>(*filter);
    EXPECT_EQ(agc.getInputPin(), nullptr);
    EXPECT_EQ(agc.getOutputScaleParamsPin(), nullptr);
}

TEST(AgcFilter, SettersKeepTheValueAndMarkDirtyOnlyOnChange) {
    BareAgcFilter agc;
    const struct {
        const char* name;
        void (*change)(AgcFilter&);
        bool (*holds)(const AgcFilter&);
    } cases[] = {
        {"mode", [](AgcFilter& f) { f.setAgcMode(AgcFilter::AgcMode::jtb); },
         [](const AgcFilter& f) { return f.getAgcMode() == AgcFilter::AgcMode::jtb; }},
        {"colour space", [](AgcFilter& f) { f.setOutputColorSpace(ColorSpaceType::ycbcrJfif); },
         [](const AgcFilter& f) { return f.getOutputColorSpace() == ColorSpaceType::ycbcrJfif; }},
        {"streaming", [](AgcFilter& f) { f.setIsStreaming(true); },
         [](const AgcFilter& f) { return f.isStreaming(); }},
        {"float", [](AgcFilter& f) { f.setAdeGain(6000.0f); },
         [](const AgcFilter& f) { return f.getAdeGain() == 6000.0f; }},
        {"modifier", [](AgcFilter& f) { f.setHistogramModifierMode(HistogramModifier::log10); },
         [](const AgcFilter& f) { return f.getHistogramModifierMode() == HistogramModifier::log10; }},
        {"16-bit", [](AgcFilter& f) { f.setJtbAlpha(1792); },
         [](const AgcFilter& f) { return f.getJtbAlpha() == 1792; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        agc.setDirty(false);
        c.change(agc);
        EXPECT_TRUE(c.holds(agc));
        EXPECT_TRUE(agc.isDirty());
        agc.setDirty(false);
        c.change(agc);
        EXPECT_FALSE(agc.isDirty());
    }
}

}  // namespace
}  // namespace morva::filterChain
