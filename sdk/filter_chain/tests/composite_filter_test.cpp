// Parts of a composite filter follow it into and out of pipelines, compile with it and share its contexts.

#include <filter_chain/composite_filter.h>

#include <stdexcept>

#include <filter_chain/cl_context.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline_test_filters.h"

namespace morva::filterChain {
namespace {

using ::testing::ElementsAre;
using testing::MemberFilter;
using testing::SinkFilter;
using testing::SourceFilter;
using testing::TestPipeline;

// Three parts: a source feeding a sink, and a bystander. The source's output is connected to the sink here,
// as a subclass would.
class TestComposite : public CompositeFilter, public GenericFilter {
public:
    TestComposite() {
        setName("composite");
        source.output->connect(*sink.input);
    }
    const char* getDescription() const override { return "three parts"; }
    void release() override { delete this; }
    FilterResult compile() override { return CompositeFilter::compile(); }
    using CompositeFilter::getFilters;
    std::vector<std::reference_wrapper<const Filter>> getFilters() const override {
        return {source, sink, bystander};
    }

    SourceFilter source;
    SinkFilter sink;
    MemberFilter bystander;

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

TEST(CompositeFilter, PartsJoinRunAndLeaveWithTheComposite) {
    TestPipeline pipeline;
    TestComposite composite;
    EXPECT_EQ(composite.getType(), FilterType::composite);
    pipeline.addFilter(&composite);
    ASSERT_EQ(pipeline.getNumFilters(), 4);
    EXPECT_EQ(pipeline.getFilter(0), &composite);
    EXPECT_EQ(pipeline.getFilter(1), &composite.source);
    EXPECT_EQ(composite.bystander.getPipeline(), &pipeline);

    EXPECT_TRUE(isReady(pipeline.updateFromSource()));
    EXPECT_THAT(composite.sink.seen, ElementsAre(&composite.source.object));

    pipeline.removeFilter(&composite);
    EXPECT_EQ(pipeline.getNumFilters(), 0);
    EXPECT_EQ(composite.sink.getPipeline(), nullptr);
}

TEST(CompositeFilter, AcceptsOnlyThePipelinesContext) {
    TestComposite outside;
    const auto x = std::make_shared<CLContext>();
    const auto y = std::make_shared<CLContext>();
    outside.setCLContext(y);
    EXPECT_EQ(outside.bystander.clContext, y);

    TestPipeline pipeline;
    TestComposite composite;
    pipeline.addFilter(&composite);
    composite.setCLContext(y);  // the pipeline holds none
    EXPECT_EQ(composite.sink.clContext, y);

    pipeline.setCLContext(x);
    EXPECT_EQ(composite.bystander.clContext, x);
    composite.setCLContext(x);
    try {
        composite.setCLContext(y);
        ADD_FAILURE() << "a different context was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "CLContext differs from parent pipeline");
    }
    EXPECT_EQ(composite.source.clContext, x);
    EXPECT_EQ(composite.getCLContext(), x);
}

TEST(CompositeFilter, ReadsTheFirstPartContextThatIsSet) {
    TestComposite composite;
    const auto context = std::make_shared<CLContext>();
    composite.sink.clContext = context;
    EXPECT_EQ(composite.getCLContext(), context);
    EXPECT_EQ(composite.getGLContext(), nullptr);
}

TEST(CompositeFilter, CompilesEveryPartAndReportsTheFirstFailure) {
    TestComposite composite;
    composite.source.compileOutcome = make_error_code(errc::invalidParameter);
    composite.bystander.compileOutcome = make_error_code(errc::filterExecutionFailed);
    const FilterResult result = composite.compile();
    EXPECT_EQ(result.code, make_error_code(errc::invalidParameter));
    EXPECT_EQ(result.filter, &composite.source);
    EXPECT_EQ(composite.sink.compiles, 1);
    EXPECT_EQ(composite.bystander.compiles, 1);
}

}  // namespace
}  // namespace morva::filterChain
