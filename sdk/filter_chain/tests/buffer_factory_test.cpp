#include <filter_chain/buffer_factory.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cpu_buffer.h>

namespace morva::filterChain {
namespace {

// A kind of its own, told apart from the host kind by its buffer-type tag.
constexpr std::uint64_t kPluginTag = 0x91;
Buffer* createTaggedCpuBuffer() {
    CPUBuffer* buffer = CPUBuffer::create();
    buffer->setBufferType(kPluginTag);
    return buffer;
}

TEST(BufferFactory, CreatesTheHostKindByExactName) {
    BufferFactory factory;
    const std::unique_ptr<Buffer> first(factory.create("CPUBuffer"));
    const std::unique_ptr<Buffer> second(factory.create("CPUBuffer"));
    ASSERT_NE(dynamic_cast<CPUBuffer*>(first.get()), nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(first->isEmpty());
    EXPECT_EQ(first->getDeviceType(), DeviceType::cpu);
    for (const char* unknown : {"cpubuffer", "CPUBuffer ", "", "GLBuffer", "clbuffer"}) {
        EXPECT_EQ(factory.create(unknown), nullptr) << '"' << unknown << '"';
    }
    EXPECT_EQ(factory.create(static_cast<const char*>(nullptr)), nullptr);
}

TEST(BufferFactory, DeviceTypesMapToKinds) {
    BufferFactory factory;
    ASSERT_TRUE(factory.registerDynamic("GLBuffer", &createTaggedCpuBuffer));
    const std::unique_ptr<Buffer> host = factory.create(DeviceType::cpu);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->getBufferType(), 0u);
    const std::unique_ptr<Buffer> gl = factory.create(DeviceType::gpuOpengl);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->getBufferType(), kPluginTag);
    // Both OpenCL device types share the built-in OpenCL kind.
    for (DeviceType opencl : {DeviceType::gpuOpencl, DeviceType::cpuOpencl}) {
        const std::unique_ptr<Buffer> device = factory.create(opencl);
        ASSERT_NE(device, nullptr);
        EXPECT_NE(dynamic_cast<CLBuffer*>(device.get()), nullptr);
        EXPECT_EQ(device->getDeviceType(), DeviceType::gpuOpencl);
    }
    // Nothing registered for these yet, and undefined looks nothing up.
    for (DeviceType empty :
         {DeviceType::undefined, DeviceType::gpuCuda, DeviceType::gpuMetal, DeviceType::gpuVulkan}) {
        EXPECT_EQ(factory.create(empty), nullptr) << static_cast<int>(empty);
    }
}

TEST(BufferFactory, ValuesThatAreNoDeviceTypeAreRefused) {
    BufferFactory factory;
    for (int value : {3, 5, 128, 255}) {
        try {
            factory.create(static_cast<DeviceType>(value));
            ADD_FAILURE() << value << ": no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid DeviceType");
        }
    }
}

TEST(BufferFactory, FirstRegistrationOfANameStaysAndBuiltInsWin) {
    BufferFactory factory;
    EXPECT_FALSE(factory.registerStatic("CPUBuffer", &createTaggedCpuBuffer));
    // The same name may stand in the dynamic map, but the built-in one is found first.
    EXPECT_TRUE(factory.registerDynamic("CPUBuffer", &createTaggedCpuBuffer));
    EXPECT_EQ(std::unique_ptr<Buffer>(factory.create("CPUBuffer"))->getBufferType(), 0u);

    EXPECT_TRUE(factory.registerDynamic("VLKBuffer", &createTaggedCpuBuffer));
    EXPECT_FALSE(
        factory.registerDynamic("VLKBuffer", [] { return static_cast<Buffer*>(CPUBuffer::create()); }));
    EXPECT_EQ(factory.create(DeviceType::gpuVulkan)->getBufferType(), kPluginTag);

    EXPECT_FALSE(factory.registerStatic(nullptr, &createTaggedCpuBuffer));
    EXPECT_FALSE(factory.registerDynamic("MTLBuffer", nullptr));
    EXPECT_EQ(factory.create(DeviceType::gpuMetal), nullptr);
}

TEST(BufferFactory, OneInstancePerProcess) {
    EXPECT_EQ(&BufferFactory::instance(), &BufferFactory::instance());
    EXPECT_NE(std::unique_ptr<Buffer>(BufferFactory::instance().create("CPUBuffer")), nullptr);
}

}  // namespace
}  // namespace morva::filterChain
