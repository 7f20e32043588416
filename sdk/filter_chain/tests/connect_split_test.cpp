// connectSplit takes its split filter from the process-wide filter factory. The registration a test needs
// would stay for every later test of this binary, so the scenario runs in a child process.

#include <filter_chain/pipeline.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <filter_chain/filter_factory.h>
#include <filter_chain/split_filter.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pipeline_test_filters.h"
#include "test_filters.h"

namespace morva::filterChain {
namespace {

using testing::PassFilter;
using testing::SinkFilter;
using testing::SourceFilter;
using testing::TestPipeline;

class TestSplitFilter : public SplitFilter, public GenericFilter {
public:
    const char* getDescription() const override { return "splits in two"; }
    void release() override { delete this; }

protected:
    FilterResult updateImpl(const Object& object, const InputPin& /*pin*/) override {
        FilterResult result = getOutputPin1()->deliver(object);
        if (isSuccess(result)) {
            merge(result, getOutputPin2()->deliver(object));
        }
        return result;
    }
};

// What the registered creator makes: first a filter of the wrong kind, then a split filter.
bool makeSplitFilter = false;

Filter* createForSplit() {
    return makeSplitFilter ? static_cast<Filter*>(new TestSplitFilter()) : new PassFilter();
}

int failures = 0;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++failures;
    }
}

[[noreturn]] void runSplitScenario() {
    check(FilterFactory::instance().registerDynamic(SplitFilter::getInterfaceName(), &createForSplit),
          "registered");
    TestPipeline pipeline;
    SourceFilter source;
    SinkFilter first("first");
    SinkFilter second("second");
    for (Filter* member : std::initializer_list<Filter*>{&source, &first, &second}) {
        pipeline.addFilter(member);
    }
    try {
        connectSplit(pipeline, *source.output, *first.input, *second.input);
        check(false, "a filter of another kind was taken for a split filter");
    } catch (const std::invalid_argument& error) {
        check(std::string(error.what()) == "Filter is nullptr", error.what());
    }
    check(pipeline.getNumFilters() == 3, "nothing joined");

    makeSplitFilter = true;
    connectSplit(pipeline, *source.output, *first.input, *second.input);
    check(pipeline.getNumFilters() == 4, "the split filter joined");
    check(dynamic_cast<SplitFilter*>(pipeline.getFilter(3)) != nullptr, "the new member splits");
    check(isReady(pipeline.updateFromSource()), "the run succeeded");
    check(first.seen.size() == 1 && first.seen[0] == &source.object, "the first input got the object");
    check(second.seen.size() == 1 && second.seen[0] == &source.object, "the second input got the object");
    std::_Exit(failures == 0 ? 0 : 1);
}

TEST(ConnectSplit, FeedsBothInputsThroughASplitFilterFromTheFactory) {
    EXPECT_EXIT(runSplitScenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace morva::filterChain
