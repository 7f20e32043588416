// Building, connecting, compiling and running graphs of filters, and what a pipeline hands its members.

#include <filter_chain/pipeline.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <filter_chain/cl_context.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "pipeline_test_filters.h"
#include "test_filters.h"

namespace morva::filterChain {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using testing::MemberFilter;
using testing::PassFilter;
using testing::SinkFilter;
using testing::SourceFilter;
using testing::TestPipeline;

// Lets its destruction be seen.
class WatchedMember : public MemberFilter {
public:
    explicit WatchedMember(bool& destroyed) : destroyed_(destroyed) {}
    ~WatchedMember() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

// Refuses every connection.
class RefusingPin : public InputPin {
public:
    using InputPin::InputPin;
    bool checkConnect(const Pin& /*other*/) const override { return false; }
};

template <typename Call>
std::string thrownText(Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "nothing thrown";
}

TEST(Pipeline, MembersAreListedOnceInOrderOfAddition) {
    TestPipeline pipeline("own name");
    EXPECT_STREQ(pipeline.getName(), "own name");
    EXPECT_STREQ(pipeline.Filter::getName(), "Pipeline");
    EXPECT_EQ(pipeline.getType(), FilterType::pipeline);
    MemberFilter first;
    MemberFilter second;
    pipeline.addFilter(&first);
    pipeline.addFilter(&second);
    pipeline.addFilter(&first);
    EXPECT_EQ(pipeline.getNumFilters(), 2);
    EXPECT_EQ(first.added, 1);
    EXPECT_EQ(pipeline.getFilter(0), &first);
    EXPECT_EQ(pipeline.getFilter(1), &second);
    EXPECT_EQ(pipeline.getFilter(-1), nullptr);
    EXPECT_EQ(pipeline.getFilter(2), nullptr);
    EXPECT_EQ(thrownText([&] { pipeline.addFilter(static_cast<Filter*>(nullptr)); }), "Filter is nullptr");
    EXPECT_EQ(thrownText([&] { pipeline.addFilter(FilterPtr()); }), "Filter is nullptr");
    EXPECT_THROW(TestPipeline(nullptr), std::logic_error);
}

TEST(Pipeline, RunsTheSourcesItHadWhenTheyJoinedAndNestedPipelines) {
    TestPipeline outer;
    EXPECT_TRUE(isReady(outer.updateFromSource()));
    SinkFilter sink;
    SourceFilter source;
    MemberFilter laterSource("later");
    auto* inner = new TestPipeline("inner");
    SourceFilter innerSource;
    inner->addFilter(&innerSource);
    outer.addFilter(&source);
    outer.addFilter(&sink);
    outer.addFilter(&laterSource);
    outer.addFilter(FilterPtr(inner));
    laterSource.setType(FilterType::source);
    outer.connect(&source, &sink);
    innerSource.output->setActive(false);  // its output leads nowhere

    EXPECT_TRUE(isReady(outer.updateFromSource()));
    EXPECT_EQ(source.runs, 1);
    EXPECT_EQ(innerSource.runs, 1);
    EXPECT_THAT(sink.seen, ElementsAre(&source.object));
    EXPECT_EQ(innerSource.getPipeline(), inner);
}

struct SourceOutcomeCase {
    errc first;
    int secondRuns;
    errc result;
    bool namesFirst;
};

class PipelineSources : public ::testing::TestWithParam<SourceOutcomeCase> {};

TEST_P(PipelineSources, TheFirstNonZeroOutcomeWinsAndAFailureStopsTheRun) {
    const SourceOutcomeCase& c = GetParam();
    TestPipeline pipeline;
    SourceFilter a("A");
    SourceFilter b("B");
    a.runOutcome = make_error_code(c.first);
    b.runOutcome = make_error_code(errc::filterExecutionFailed);
    pipeline.addFilter(&a);
    pipeline.addFilter(&b);
    const FilterResult result = pipeline.updateFromSource();
    EXPECT_EQ(result.code, make_error_code(c.result));
    EXPECT_EQ(result.filter, c.namesFirst ? static_cast<Filter*>(&a) : &b);
    EXPECT_EQ(b.runs, c.secondRuns);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PipelineSources,
    ::testing::Values(SourceOutcomeCase{errc::frameFedNoOutput, 1, errc::frameFedNoOutput, true},
                      SourceOutcomeCase{errc::filterExecutionFailed, 0, errc::filterExecutionFailed, true}));

TEST(Pipeline, CompilesEveryMemberAndReportsTheFirstFailure) {
    TestPipeline pipeline("graph");
    MemberFilter first("first");
    MemberFilter good("good");
    MemberFilter third("third");
    first.compileOutcome = make_error_code(errc::openClKernelCompileFailed);
    third.compileOutcome = make_error_code(errc::invalidParameter);
    pipeline.addFilter(&first);
    pipeline.addFilter(&good);
    pipeline.addFilter(&third);
    tkv_test::LogCapture log(LogLevel::error);
    const FilterResult result = pipeline.compile();
    EXPECT_EQ(result.code, make_error_code(errc::openClKernelCompileFailed));
    EXPECT_EQ(result.filter, &first);
    EXPECT_EQ(third.compiles, 1);
    EXPECT_THAT(log.Texts(), ElementsAre(EndsWith("[Pipeline::compile graph] - FAILED to compile first"),
                                         EndsWith("[Pipeline::compile graph] - FAILED to compile third")));
}

TEST(Pipeline, FindsMembersByFilterNameDepthFirst) {
    TestPipeline outer;
    MemberFilter a("A");
    auto* middle = new TestPipeline("middle");
    auto* inner = new TestPipeline("inner");
    MemberFilter deepX("X");
    MemberFilter laterX("X");
    inner->addFilter(&deepX);
    middle->addFilter(FilterPtr(inner));
    outer.addFilter(&a);
    outer.addFilter(FilterPtr(middle));
    outer.addFilter(&laterX);
    EXPECT_EQ(outer.getFilter("X"), &deepX);
    EXPECT_EQ(outer.getFilter("A"), &a);
    EXPECT_EQ(outer.getFilter("Pipeline"), middle);
    EXPECT_EQ(outer.getFilter("middle"), nullptr);
}

TEST(Pipeline, ConnectRefusesWithExactTexts) {
    TestPipeline pipeline;
    PassFilter a("A");
    PassFilter b("B");
    MemberFilter bare("bare");
    RefusingPin refusing("input", &b, StreamType{});
    InputPin orphan("orphan", nullptr, StreamType{});
    const struct {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { pipeline.connect(static_cast<Pin*>(nullptr), static_cast<Pin*>(nullptr)); },
         "Output pin is nullptr"},
        {[&] { pipeline.connect(a.output, static_cast<Pin*>(nullptr)); }, "Input pin is nullptr"},
        {[&] { pipeline.connect(&orphan, b.input); }, "Output pin's filter is nullptr"},
        {[&] { pipeline.connect(*a.output, orphan); }, "Input pin's filter is nullptr"},
        {[&] { pipeline.connect(*a.output, refusing); },
         "Failed to connect the filter: As output pin: output with filter: Bs input pin: input"},
        {[&] { pipeline.connect(static_cast<Filter*>(nullptr), &b); }, "Output filter is nullptr"},
        {[&] { pipeline.connect(&a, static_cast<Filter*>(nullptr)); }, "Input filter is nullptr"},
        {[&] { pipeline.connect(&bare, &b); }, "The output filter: bare doesn't have a pin named output"},
        {[&] { pipeline.connect(&a, &bare); }, "The input filter: bare doesn't have a pin named input"},
        {[&] { pipeline.connect(nullptr, &a, &b); }, "Source filter is nullptr"},
        {[&] { pipeline.connect(&a, nullptr, &b); }, "Intermediate filter is nullptr"},
        {[&] { pipeline.connect(&a, &b, nullptr); }, "Destination filter is nullptr"},
        {[&] { pipeline.connect(&bare, &a, &b); }, "The source filter: bare doesn't have a pin named output"},
        {[&] { pipeline.connect(&a, &bare, &b); },
         "The intermediate filter: bare doesn't have a pin named input"},
        {[&] { pipeline.connect(&a, &b, &bare); },
         "The destination filter: bare doesn't have a pin named input"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thrownText(c.call), c.text);
    }
    EXPECT_FALSE(a.output->isConnected());
    EXPECT_TRUE(pipeline.disconnect(b.input));
}

TEST(Pipeline, ConnectedChainCarriesTheSourceObjectToTheSink) {
    TestPipeline pipeline;
    auto* source = new SourceFilter();
    auto* pass = new PassFilter();
    auto* sink = new SinkFilter();
    for (Filter* member : std::initializer_list<Filter*>{source, pass, sink}) {
        pipeline.addFilter(FilterPtr(member));
    }
    pipeline.connect(source, pass, sink);
    EXPECT_TRUE(isReady(pipeline.compile()));
    EXPECT_TRUE(isReady(pipeline.updateFromSource()));
    EXPECT_TRUE(isReady(pipeline.waitForFinish()));
    EXPECT_THAT(sink->seen, ElementsAre(&source->object));
    EXPECT_THAT(pass->seen, ElementsAre(&source->object));

    EXPECT_TRUE(pipeline.disconnect(sink->input));
    EXPECT_FALSE(sink->input->isConnected());
}

TEST(Pipeline, ContextsReachMembersNestedPipelinesAndLaterMembers) {
    TestPipeline outer;
    MemberFilter early;
    auto* inner = new TestPipeline("inner");
    MemberFilter nested;
    inner->addFilter(&nested);
    outer.addFilter(&early);
    outer.addFilter(FilterPtr(inner));
    const auto context = std::make_shared<CLContext>();
    outer.setCLContext(context);
    MemberFilter late;
    outer.addFilter(&late);
    for (const MemberFilter* member : {&early, &nested, &late}) {
        EXPECT_EQ(member->clContext, context);
    }
    EXPECT_EQ(outer.getCLContextPtr(), context.get());
    EXPECT_EQ(inner->getCLContext(), context);
    EXPECT_EQ(outer.getGLContextPtr(), nullptr);

    outer.setCLContext(std::shared_ptr<CLContext>());  // an empty context is handed on too
    EXPECT_EQ(early.clContext, nullptr);
    EXPECT_EQ(nested.clContext, nullptr);
}

TEST(Pipeline, FormatReachesNestedPipelinesAndDirtyOnlyDirectMembers) {
    TestPipeline outer;
    auto* inner = new TestPipeline("inner");
    MemberFilter direct;
    MemberFilter nested;
    inner->addFilter(&nested);
    outer.addFilter(&direct);
    outer.addFilter(FilterPtr(inner));
    const auto* format = reinterpret_cast<const formats::Format*>(&direct);  // only the address travels
    outer.setFormat(format);
    EXPECT_EQ(outer.getFormat(), format);
    EXPECT_EQ(inner->getFormat(), format);

    for (Filter* filter : std::initializer_list<Filter*>{&outer, inner, &direct, &nested}) {
        filter->setDirty(false);
    }
    outer.setDirty(true);
    EXPECT_TRUE(direct.isDirty());
    EXPECT_TRUE(inner->isDirty());
    EXPECT_FALSE(outer.Filter::isDirty());
    EXPECT_FALSE(nested.isDirty());
}

TEST(Pipeline, HasNoCudaOrMetalEngine) {
    TestPipeline pipeline;
    tkv_test::LogCapture log(LogLevel::error);
    FilterResult cuda = pipeline.createCudaEngine();
    FilterResult metal = pipeline.createMetalEngine();
    EXPECT_EQ(cuda.code, make_error_code(errc::noCudaEngine));
    EXPECT_EQ(cuda.filter, &pipeline);
    EXPECT_EQ(metal.code, make_error_code(errc::noMetalEngine));
    EXPECT_THAT(log.Texts(), ElementsAre(EndsWith("Filter \"Pipeline\" failed: No CUDA engine"),
                                         EndsWith("Filter \"Pipeline\" failed: No Metal engine")));
    EXPECT_EQ(pipeline.getCudaEngine(), nullptr);
    EXPECT_EQ(pipeline.getMetalEngine(), nullptr);
}

TEST(Pipeline, ClearReleasesOwnedMembersAndDropsPins) {
    TestPipeline pipeline;
    bool destroyed = false;
    MemberFilter borrowed;
    pipeline.addFilter(FilterPtr(new WatchedMember(destroyed)));
    pipeline.addFilter(&borrowed);
    MemberFilter inner;
    ASSERT_NE(pipeline.Filter::addInputPin("in", &inner, {}, {}, {}), nullptr);
    pipeline.clear();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(borrowed.getPipeline(), nullptr);
    EXPECT_EQ(pipeline.getNumFilters(), 0);
    EXPECT_EQ(pipeline.getNumPins(), 0);

    pipeline.addFilter(&borrowed);
    EXPECT_EQ(borrowed.getPipeline(), &pipeline);
    EXPECT_EQ(borrowed.added, 2);
}

// Refuses every filter: the hook's exception takes the filter out again.
class RefusingPipeline : public TestPipeline {
protected:
    void addFilterImpl(Filter& /*filter*/) override { throw std::runtime_error("no device"); }
};

// Its context setter throws.
class ContextRefusingMember : public MemberFilter {
public:
    using MemberFilter::setCLContext;
    void setCLContext(const std::shared_ptr<CLContext>& /*context*/) override {
        throw std::invalid_argument("wrong context");
    }
};

TEST(Pipeline, AFilterThatCannotJoinIsDetachedAgain) {
    RefusingPipeline refusing;
    MemberFilter member;
    EXPECT_THROW(refusing.addFilter(&member), std::runtime_error);
    EXPECT_FALSE(refusing.hasFilter(&member));
    EXPECT_EQ(member.getPipeline(), nullptr);

    TestPipeline pipeline;
    pipeline.setCLContext(std::make_shared<CLContext>());
    bool destroyed = false;
    EXPECT_THROW(pipeline.addFilter(FilterPtr(new ContextRefusingMember())), std::invalid_argument);
    EXPECT_EQ(pipeline.getNumFilters(), 0);
    pipeline.addFilter(FilterPtr(new WatchedMember(destroyed)));
    EXPECT_EQ(pipeline.getNumFilters(), 1);
}

}  // namespace
}  // namespace morva::filterChain
