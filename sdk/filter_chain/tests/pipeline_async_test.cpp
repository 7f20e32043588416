// Pipeline pins that forward to inner pins: at once, or in batches on a worker thread that waitForFinish
// collects.

#include <filter_chain/pipeline.h>

#include <stdexcept>
#include <string>

#include <filter_chain/frame_objects.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "pipeline_test_filters.h"
#include "test_filters.h"

namespace morva::filterChain {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::MemberFilter;
using testing::PassFilter;
using testing::SinkFilter;
using testing::SourceFilter;
using testing::TestPipeline;

// An asynchronous pipeline whose pins "a" and "b" lead to the sinks A and B, which note their turns; a
// further member's wait fails when told to.
struct TwoPinPipeline {
    TwoPinPipeline() {
        pipeline.setAsync(true);
        pipeline.addFilter(&sinkA);
        pipeline.addFilter(&sinkB);
        pipeline.addFilter(&waiting);
        sinkA.journal = &journal;
        sinkB.journal = &journal;
        pinA = pipeline.addInputPin("a", sinkA.input);
        pinB = pipeline.addInputPin("b", sinkB.input);
    }
    TestPipeline pipeline;
    SinkFilter sinkA{"A"};
    SinkFilter sinkB{"B"};
    MemberFilter waiting;
    std::vector<const Filter*> journal;
    InputPin* pinA;
    InputPin* pinB;
    BinaryDataObject first;
    BinaryDataObject second;
};

TEST(PipelinePins, SynchronousPipelineForwardsAtOnceAndReturnsTheInnerResult) {
    TestPipeline pipeline;
    SinkFilter sink;
    pipeline.addFilter(&sink);
    InputPin* pin = pipeline.addInputPin("in", sink.input);
    ASSERT_NE(pin, nullptr);
    InputPin* loose = pipeline.Filter::addInputPin("loose", &pipeline, {}, {}, {});
    BinaryDataObject object;

    EXPECT_TRUE(isReady(loose->receive(object)));
    EXPECT_THAT(sink.seen, IsEmpty());

    sink.outcome = make_error_code(errc::invalidFrame);
    const FilterResult result = pin->receive(object);
    EXPECT_EQ(result.code, make_error_code(errc::invalidFrame));
    EXPECT_EQ(result.filter, &sink);
    EXPECT_THAT(sink.seen, ElementsAre(&object));

    // In place all the way when both take objects in place.
    sink.outcome = {};
    pipeline.setInline(true);
    sink.setInline(true);
    EXPECT_TRUE(isReady(pin->receiveInline(object)));
    EXPECT_THAT(sink.inlineDeliveries, ElementsAre(false, true));
}

TEST(PipelinePins, MirrorTheInnerPinAndRefuseNullAndTakenNames) {
    TestPipeline pipeline;
    InputPin inner("inner", nullptr, DeviceType::gpuOpencl, PixelType::f32c1, DataType::ir);
    InputPin* pin = pipeline.addInputPin("in", &inner);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->getFilter(), &pipeline);
    EXPECT_EQ(pin->getDeviceTypes(), EnumFlags<DeviceType>(DeviceType::gpuOpencl));
    EXPECT_EQ(pin->getPixelTypes(), EnumFlags<PixelType>(PixelType::f32c1));
    EXPECT_EQ(pin->getDataType(), EnumFlags<DataType>(DataType::ir));
    EXPECT_THROW(pipeline.addInputPin("other", static_cast<InputPin*>(nullptr)), std::invalid_argument);
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_EQ(pipeline.addInputPin("in", &inner), nullptr);
    EXPECT_EQ(pipeline.getNumPins(), 1);
}

TEST(PipelinePins, AsynchronousBatchRunsOnceEveryPinHasADeliveryInNameOrder) {
    TwoPinPipeline graph;
    EXPECT_TRUE(isReady(graph.pinB->receive(graph.second)));
    EXPECT_TRUE(isReady(graph.pipeline.waitForFinish()));  // nothing started yet
    EXPECT_THAT(graph.journal, IsEmpty());

    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pipeline.waitForFinish()));
    EXPECT_THAT(graph.journal, ElementsAre(&graph.sinkA, &graph.sinkB));
    EXPECT_THAT(graph.sinkA.seen, ElementsAre(&graph.first));
    EXPECT_THAT(graph.sinkB.seen, ElementsAre(&graph.second));
}

TEST(PipelinePins, ALaterDeliveryOnThePinReplacesTheEarlierOne) {
    TwoPinPipeline graph;
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.second)));
    EXPECT_TRUE(isReady(graph.pinB->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pipeline.waitForFinish()));
    EXPECT_THAT(graph.sinkA.seen, ElementsAre(&graph.second));
}

TEST(PipelinePins, AFailureInTheBatchDropsTheRestAndComesBackFromTheWait) {
    TwoPinPipeline graph;
    graph.sinkA.outcome = make_error_code(errc::filterExecutionFailed);
    EXPECT_TRUE(isReady(graph.pinB->receive(graph.second)));
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    const FilterResult result = graph.pipeline.waitForFinish();
    EXPECT_EQ(result.code, make_error_code(errc::filterExecutionFailed));
    EXPECT_EQ(result.filter, &graph.sinkA);
    EXPECT_THAT(graph.sinkB.seen, IsEmpty());

    // Both entries went with the batch: one new delivery is not a whole batch.
    graph.sinkA.outcome = {};
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pipeline.waitForFinish()));
    EXPECT_THAT(graph.journal, ElementsAre(&graph.sinkA));
}

TEST(PipelinePins, AnExceptionInTheDispatchIsRethrownByTheWaitOnce) {
    TwoPinPipeline graph;
    graph.sinkA.thrown = "broken";
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pinB->receive(graph.second)));
    EXPECT_THROW(graph.pipeline.waitForFinish(), std::runtime_error);
    EXPECT_TRUE(isReady(graph.pipeline.waitForFinish()));
}

TEST(PipelinePins, AFailedMemberWaitLeavesTheDispatchForTheNextWait) {
    TwoPinPipeline graph;
    graph.waiting.waitOutcome = make_error_code(errc::filterInactive);
    graph.sinkB.outcome = make_error_code(errc::invalidFrame);
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pinB->receive(graph.second)));
    EXPECT_EQ(graph.pipeline.waitForFinish().code, make_error_code(errc::filterInactive));
    graph.waiting.waitOutcome = {};
    EXPECT_EQ(graph.pipeline.waitForFinish().code, make_error_code(errc::invalidFrame));
    EXPECT_TRUE(isReady(graph.pipeline.waitForFinish()));
}

TEST(PipelinePins, ClearWaitsForTheDispatchAndForgetsTheMappings) {
    TwoPinPipeline graph;
    graph.waiting.waitOutcome = make_error_code(errc::filterInactive);
    EXPECT_TRUE(isReady(graph.pinA->receive(graph.first)));
    EXPECT_TRUE(isReady(graph.pinB->receive(graph.second)));
    graph.pipeline.clear();
    // The batch was delivered before the members left.
    EXPECT_THAT(graph.journal, ElementsAre(&graph.sinkA, &graph.sinkB));
    EXPECT_EQ(graph.pipeline.getNumPins(), 0);
    EXPECT_NE(graph.pipeline.addInputPin("a", graph.sinkA.input), nullptr);
}

// A nested pipeline with an input and an output pin between an outer source and an outer sink, run both
// ways: its own output pin must not hold back the asynchronous batch.
class NestedPipeline : public ::testing::TestWithParam<bool> {};

TEST_P(NestedPipeline, CarriesTheSourceObjectThroughToTheOuterSink) {
    TestPipeline outer("outer");
    SourceFilter source;
    SinkFilter sink;
    auto* inner = new TestPipeline("inner");
    PassFilter pass;
    inner->setAsync(GetParam());
    inner->addFilter(&pass);
    ASSERT_NE(inner->addInputPin("input", pass.input), nullptr);
    ASSERT_NE(inner->addOutputPin("output", pass.output), nullptr);
    outer.addFilter(&source);
    outer.addFilter(FilterPtr(inner));
    outer.addFilter(&sink);
    outer.connect(&source, inner, &sink);

    for (int run = 1; run <= 3; ++run) {
        EXPECT_TRUE(isReady(outer.updateFromSource()));
        EXPECT_TRUE(isReady(outer.waitForFinish()));
        EXPECT_EQ(sink.seen.size(), static_cast<std::size_t>(run));
    }
    EXPECT_EQ(sink.seen.back(), &source.object);
}

INSTANTIATE_TEST_SUITE_P(Both, NestedPipeline, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Asynchronous" : "Synchronous"; });

// Many batches through an asynchronous pipeline of three pins, constant and in-place deliveries mixed: the
// pending deliveries pass from the delivering thread to a new dispatch thread every time.
TEST(PipelineAsyncStress, EveryBatchIsForwardedWhole) {
    constexpr int kBatches = 300;
    TestPipeline pipeline;
    pipeline.setAsync(true);
    pipeline.setInline(true);
    std::vector<std::unique_ptr<SinkFilter>> sinks;
    std::vector<InputPin*> pins;
    for (const char* name : {"a", "b", "c"}) {
        sinks.push_back(std::make_unique<SinkFilter>(name));
        sinks.back()->setInline(true);
        pipeline.addFilter(sinks.back().get());
        pins.push_back(pipeline.addInputPin(name, sinks.back()->input));
    }
    std::vector<BinaryDataObject> objects(3);
    for (int batch = 0; batch < kBatches; ++batch) {
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const FilterResult delivered = (batch + static_cast<int>(i)) % 2 == 0
                                               ? pins[i]->receive(objects[i])
                                               : pins[i]->receiveInline(objects[i]);
            ASSERT_TRUE(isReady(delivered));
        }
        ASSERT_TRUE(isReady(pipeline.waitForFinish()));
    }
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        EXPECT_EQ(sinks[i]->seen.size(), static_cast<std::size_t>(kBatches)) << i;
        EXPECT_EQ(sinks[i]->inlineDeliveries[1], i % 2 == 0) << i;
    }
}

}  // namespace
}  // namespace morva::filterChain
