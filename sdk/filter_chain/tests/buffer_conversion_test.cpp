// Host access to buffers: views in place over host memory and mapped OpenCL memory, copies where the pixels
// are not reachable, and pinned-memory copies, on host buffers and on OpenCL buffers of the machine's
// runtime.

#include <filter_chain/buffer_conversion.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

#include <filter_chain/cl_buffer.h>
#include <filter_chain/cl_context.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>
#include <gtest/gtest.h>
#include <morva/sync_wait.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

bool logged(const tkv_test::LogCapture& log, const std::string& text) {
    const std::vector<std::string> texts = log.Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

CPUBuffer filled(int width, int height, PixelType pixelType, std::uint8_t start = 1) {
    CPUBuffer buffer(width, height, pixelType);
    std::uint8_t* data = buffer.getData(true);
    std::iota(data, data + static_cast<std::size_t>(buffer.getStride()) * height, start);
    return buffer;
}

// A buffer of another kind that claims an OpenCL device.
class ForeignOpenClBuffer : public CPUBuffer {
public:
    ForeignOpenClBuffer() { changeDeviceType(DeviceType::gpuOpencl); }
};

TEST(BufferConversionTest, HostBuffersAreViewedInPlaceAndTheCallbackRunsBeforeReturning) {
    CPUBuffer buffer = filled(5, 3, PixelType::u8c3);
    buffer.setColorSpace(ColorSpaceType::bgra);
    buffer.setFrameIndex(42);
    for (const auto& parameters : {createAsyncParameters(true, 2), createAsyncParameters(false, 2)}) {
        const std::uint8_t* seen = nullptr;
        withCpuBuffer(
            buffer,
            [&](const CPUBufferView& view) {
                seen = view.getData(true);
                EXPECT_EQ(view.getStride(), buffer.getStride());
                EXPECT_EQ(view.getColorSpace(), ColorSpaceType::bgra);
                EXPECT_EQ(view.getFrameId(), buffer.getFrameId());
            },
            parameters);
        EXPECT_EQ(seen, std::as_const(buffer).getData(true));
    }
    CPUBuffer storage;
    const CPUBufferView inPlace = asCpuBuffer(buffer, storage);
    EXPECT_EQ(inPlace.getData(true), std::as_const(buffer).getData(true));
    EXPECT_TRUE(storage.isEmpty());
}

TEST(BufferConversionTest, AnEmptyHostBufferGivesAnEmptyView) {
    const CPUBuffer empty;
    EXPECT_FALSE(asCpuBuffer(empty).has_value());
    for (const auto& parameters : {createAsyncParameters(true, 1), createAsyncParameters(false, 1)}) {
        bool called = false;
        withCpuBuffer(
            empty,
            [&](const CPUBufferView& view) {
                called = true;
                EXPECT_EQ(view.getData(true), nullptr);
                EXPECT_TRUE(view.isEmpty());
            },
            parameters);
        EXPECT_TRUE(called);
    }
}

TEST(BufferConversionTest, AsyncParametersAreEmptyWhenBlocking) {
    EXPECT_FALSE(createAsyncParameters(true, 5).has_value());
    ASSERT_TRUE(createAsyncParameters(false, 5).has_value());
    EXPECT_EQ(createAsyncParameters(false, 5)->numBuffers, 5);
}

TEST(BufferConversionTest, ForceUpdateOnHostBuffersDoesNothingAndRefusesForeignOpenClKinds) {
    CPUBuffer buffer = filled(4, 4, PixelType::u8c1);
    EXPECT_TRUE(forceUpdate(buffer, true));
    EXPECT_TRUE(forceUpdate(buffer, false));
    ForeignOpenClBuffer foreign;
    EXPECT_THROW(static_cast<void>(forceUpdate(foreign, true)), std::bad_cast);
}

TEST(BufferConversionTest, CopyPinnedMemoryRefusesDifferentGeometryAndCutsRows) {
    {
        CPUBuffer narrow(10, 10, PixelType::u8c1);
        CPUBuffer wide(10, 10, PixelType::u16c1);
        const tkv_test::LogCapture log(LogLevel::error);
        EXPECT_EQ(copyPinnedMemory(narrow, wide).error(), make_error_code(errc::invalidInput));
        EXPECT_TRUE(logged(log, "The source and destination buffer dimensions or pixel type differ"));
    }
    // Strides 32 (padded) and 30 (packed): ten rows of 30 bytes.
    CPUBuffer source = filled(10, 10, PixelType::u8c3);
    source.setFrameIndex(7);
    source.setColorSpace(ColorSpaceType::rgb);
    CPUBuffer destination(10, 10, PixelType::u8c3, Buffer::Flag::noPadding);
    ASSERT_EQ(source.getStride(), 32);
    ASSERT_EQ(destination.getStride(), 30);
    ASSERT_TRUE(copyPinnedMemory(source, destination));
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(std::memcmp(source.getData(0, row, true), destination.getData(0, row, true), 30), 0) << row;
    }
    EXPECT_EQ(destination.getFrameIndex(), 7u);
    EXPECT_EQ(destination.getColorSpace(), ColorSpaceType::rgb);
}

class BufferConversionOpenClTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_shared<CLContext>();
        if (!context_->init(CL_DEVICE_TYPE_ALL, nullptr)) {
            GTEST_SKIP() << "no OpenCL platform";
        }
        const CPUBuffer source = filled(6, 4, PixelType::u16c1);
        pixels_.assign(source.getData(true), source.getData(true) + source.getStride() * 4);
        buffer_ = std::make_unique<CLBuffer>(context_, CL_MEM_READ_WRITE);
        ASSERT_TRUE(buffer_->upload(source.getData(true), source.getStride(), 6, 4, PixelType::u16c1));
        buffer_->setColorSpace(ColorSpaceType::bgra);
        buffer_->setFrameIndex(9);
    }

    // Each row of the host copy matches the uploaded rows (device rows are packed, 12 bytes).
    void expectPixels(const CPUBufferView& view) const {
        ASSERT_EQ(view.getWidth(), 6);
        ASSERT_EQ(view.getHeight(), 4);
        ASSERT_EQ(view.getPixelType(), PixelType::u16c1);
        const int sourceStride = static_cast<int>(pixels_.size()) / 4;
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(std::memcmp(view.getData(0, row, true), pixels_.data() + row * sourceStride, 12), 0);
        }
    }

    std::shared_ptr<CLContext> context_;
    std::unique_ptr<CLBuffer> buffer_;
    std::vector<std::uint8_t> pixels_;
};

TEST_F(BufferConversionOpenClTest, UnlockedBufferYieldsNoViewAndIsCopiedWithItsIdentity) {
    EXPECT_FALSE(asCpuBuffer(*buffer_).has_value());
    CPUBuffer storage;
    const CPUBufferView view = asCpuBuffer(*buffer_, storage);
    EXPECT_EQ(view.getData(true), std::as_const(storage).getData(true));
    EXPECT_EQ(storage.getStride(), 16);  // host rows padded
    EXPECT_EQ(storage.getColorSpace(), ColorSpaceType::bgra);
    EXPECT_EQ(storage.getFrameId(), buffer_->getFrameId());
    EXPECT_EQ(view.getFrameId(), buffer_->getFrameId());
    expectPixels(view);

    CPUBuffer asyncStorage;
    Result<CPUBufferView> later =
        syncWait(asCpuBufferAsync(*buffer_, asyncStorage, *createAsyncParameters(false, 1)));
    ASSERT_TRUE(later);
    EXPECT_EQ(std::as_const(*later).getData(true), std::as_const(asyncStorage).getData(true));
    EXPECT_EQ(asyncStorage.getFrameId(), buffer_->getFrameId());
    expectPixels(*later);
}

TEST_F(BufferConversionOpenClTest, WithCpuBufferMapsTheMemoryAndUnlocksAfterwards) {
    for (const auto& parameters : {createAsyncParameters(true, 1), createAsyncParameters(false, 1)}) {
        bool called = false;
        withCpuBuffer(
            *buffer_,
            [&](const CPUBufferView& view) {
                called = true;
                EXPECT_EQ(view.getStride(), 12);  // the device's own rows: mapped, not copied
                EXPECT_EQ(view.getColorSpace(), ColorSpaceType::bgra);
                expectPixels(view);
            },
            parameters);
        EXPECT_TRUE(called);
        EXPECT_EQ(std::as_const(*buffer_).getData(true), nullptr);  // unlocked again
    }
}

TEST_F(BufferConversionOpenClTest, WriteOnlyLockedBufferIsDownloadedAndTheCallbackRunsBeforeReturning) {
    for (const auto& parameters : {createAsyncParameters(true, 1), createAsyncParameters(false, 1)}) {
        buffer_->lock(Buffer::BufferAccessType::writeOnly);  // withCpuBuffer's unlock ends it
        bool called = false;
        withCpuBuffer(
            *buffer_,
            [&](const CPUBufferView& view) {
                called = true;
                EXPECT_EQ(view.getStride(), 16);  // a padded host copy
                expectPixels(view);
            },
            parameters);
        EXPECT_TRUE(called);
    }
}

TEST_F(BufferConversionOpenClTest, DownloadFailuresReachTheCaller) {
    CLBuffer noMemory(context_, CL_MEM_READ_WRITE);
    noMemory.setWidth(4);
    noMemory.setHeight(4);
    noMemory.setPixelType(PixelType::u8c1);
    for (const auto& parameters : {createAsyncParameters(true, 1), createAsyncParameters(false, 1)}) {
        bool called = false;
        EXPECT_THROW(withCpuBuffer(
                         noMemory, [&](const CPUBufferView&) { called = true; }, parameters),
                     std::logic_error);
        EXPECT_FALSE(called);
    }
}

TEST_F(BufferConversionOpenClTest, ForceUpdateFlushesAndFinishesTheQueue) {
    EXPECT_TRUE(forceUpdate(*buffer_, false));
    EXPECT_TRUE(forceUpdate(*buffer_, true));
    CLBuffer unbound(nullptr, CL_MEM_READ_WRITE);
    EXPECT_TRUE(forceUpdate(unbound, true));
}

TEST_F(BufferConversionOpenClTest, CopyPinnedMemoryMapsBothOpenClBuffersItself) {
    CLBuffer destination(6, 4, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
    ASSERT_TRUE(copyPinnedMemory(*buffer_, destination));
    EXPECT_EQ(destination.getFrameIndex(), 9u);
    EXPECT_EQ(destination.getColorSpace(), ColorSpaceType::bgra);
    EXPECT_EQ(std::as_const(destination).getData(true), nullptr);  // unlocked again
    CPUBuffer copy;
    expectPixels(asCpuBuffer(destination, copy));

    // A host destination of another stride from an OpenCL source: rows cut to 12 bytes.
    CPUBuffer host(6, 4, PixelType::u16c1);
    ASSERT_TRUE(copyPinnedMemory(*buffer_, host));
    expectPixels(asCpuBuffer(host, copy));
}

}  // namespace
}  // namespace morva::filterChain
