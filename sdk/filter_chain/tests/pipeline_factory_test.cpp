// The kind registry: the two built-in kinds, registrations, and the kind a device type asks for.

#include <filter_chain/pipeline_factory.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <system_error>

#include <filter_chain/cl_pipeline.h>
#include <filter_chain/generic_pipeline.h>
#include <tkv_testing/log_capture.h>

#include "pipeline_test_filters.h"

namespace morva::filterChain {
namespace {

Pipeline* makeTestPipeline(const char* name) {
    return new testing::TestPipeline(name);
}

using ::testing::ElementsAre;
using ::testing::EndsWith;
using PipelinePtr = std::unique_ptr<Pipeline, FilterRelease>;

TEST(PipelineFactory, MakesTheRegisteredKindsAndNothingElse) {
    PipelineFactory& factory = PipelineFactory::instance();
    tkv_test::LogCapture log(LogLevel::trace);
    PipelinePtr generic(factory.create("Pipeline", "g"));
    EXPECT_NE(dynamic_cast<GenericPipeline*>(generic.get()), nullptr);
    EXPECT_STREQ(generic->getName(), "g");
    PipelinePtr opencl(factory.create("CLPipeline", "c"));
    EXPECT_NE(dynamic_cast<CLPipeline*>(opencl.get()), nullptr);
    EXPECT_EQ(factory.create("GLPipeline", "x"), nullptr);
    EXPECT_EQ(factory.create("pipeline", "x"), nullptr);
    EXPECT_TRUE(log.Texts().empty());

    EXPECT_FALSE(factory.registerStatic("Pipeline", &makeTestPipeline));
    EXPECT_THAT(log.Texts(),
                ElementsAre(EndsWith("[error] [PipelineFactory::registerStatic]: A pipeline Pipeline "
                                     "with that name is already registered")));
    EXPECT_NE(dynamic_cast<GenericPipeline*>(PipelinePtr(factory.create("Pipeline", "g")).get()), nullptr);
    ASSERT_TRUE(factory.registerStatic("TestPipeline", &makeTestPipeline));
    PipelinePtr made(factory.create("TestPipeline", "t"));
    EXPECT_NE(dynamic_cast<testing::TestPipeline*>(made.get()), nullptr);
    EXPECT_STREQ(made->getName(), "t");
}

TEST(PipelineFactory, ChoosesTheKindByDeviceType) {
    PipelineFactory& factory = PipelineFactory::instance();
    EXPECT_NE(dynamic_cast<CLPipeline*>(factory.create(DeviceType::cpuOpencl, "c").get()), nullptr);
    EXPECT_NE(dynamic_cast<CLPipeline*>(factory.create(DeviceType::gpuOpencl, "c").get()), nullptr);
    EXPECT_EQ(factory.create(DeviceType::gpuOpengl, "g"), nullptr);
    for (const DeviceType device :
         {DeviceType::cpu, DeviceType::undefined, DeviceType::gpuMetal, DeviceType::gpuVulkan}) {
        EXPECT_NE(dynamic_cast<GenericPipeline*>(factory.create(device, "p").get()), nullptr);
    }
    // No CUDA engine can be made: the failure is thrown and the pipeline released (ASan sees a leak
    // otherwise).
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_THROW(factory.create(DeviceType::gpuCuda, "cuda"), std::system_error);
}

}  // namespace
}  // namespace morva::filterChain
