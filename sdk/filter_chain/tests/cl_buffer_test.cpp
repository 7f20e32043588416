// The OpenCL buffer on the machine's runtime (PoCL on CI) and in a process without one. Device contents are
// checked by downloading them and comparing with what host code computes from the same input.

#include <filter_chain/cl_buffer.h>

#include <cstring>
#include <future>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <filter_chain/cl_context.h>
#include <filter_chain/cl_error.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/filter_result.h>
#include <filter_chain/opencl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "opencl_test_support.h"

namespace morva::filterChain {
namespace {

using ::testing::HasSubstr;

std::shared_ptr<CLContext> makeContext() {
    auto context = std::make_shared<CLContext>();
    if (!context->init(CL_DEVICE_TYPE_ALL, nullptr)) {
        return nullptr;
    }
    return context;
}

int countLines(const tkv_test::LogCapture& log, const std::string& text) {
    int count = 0;
    for (const std::string& line : log.Texts()) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t start = 1) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

std::vector<std::uint8_t> contents(const CLBuffer& buffer) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(buffer.getStride()) * buffer.getHeight());
    EXPECT_TRUE(buffer.download(bytes.data(), buffer.getStride(), buffer.getWidth(), buffer.getHeight()));
    return bytes;
}

Result<void> wait(LazyFuture<void> future, std::thread::id* deliveredOn = nullptr) {
    std::promise<Result<void>> done;
    future.submit([&done, deliveredOn](Result<void> result) {
        if (deliveredOn != nullptr) {
            *deliveredOn = std::this_thread::get_id();
        }
        done.set_value(result);
    });
    return done.get_future().get();
}

class CLBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = makeContext();
        if (context_ == nullptr) {
            GTEST_SKIP() << "no OpenCL platform";
        }
    }

    std::shared_ptr<CLContext> context_;
};

TEST_F(CLBufferTest, CreatePacksRowsWithDeviceBytesPerPixel) {
    const struct {
        PixelType type;
        int stride;
    } cases[] = {
        {PixelType::u8c1, 5},   {PixelType::u8c2, 10},  {PixelType::u8c3, 20},  {PixelType::u8c4, 20},
        {PixelType::u16c1, 10}, {PixelType::u16c2, 20}, {PixelType::f16c1, 10}, {PixelType::f32c1, 20},
        {PixelType::s32c1, 20}, {PixelType::f32c2, 40}, {PixelType::f32c3, 80}, {PixelType::f32c4, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CLBuffer buffer(context_, CL_MEM_READ_WRITE);
        ASSERT_TRUE(buffer.create(5, 2, c.type));
        EXPECT_EQ(buffer.getStride(), c.stride);
        ASSERT_NE(buffer.getBuffer(), nullptr);
        EXPECT_EQ(buffer.getBuffer()->getInfo<CL_MEM_SIZE>(), static_cast<std::size_t>(c.stride) * 2);
    }
    // Unsupported types and empty rows change nothing.
    CLBuffer buffer(4, 3, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
    cl::Buffer* memory = buffer.getBuffer();
    for (PixelType type : {PixelType::s16c1, PixelType::f64c1, PixelType::undefined}) {
        EXPECT_EQ(buffer.create(7, 7, type).error(), std::errc::invalid_argument);
    }
    EXPECT_EQ(buffer.create(0, 7, PixelType::u8c1).error(), std::errc::invalid_argument);
    EXPECT_EQ(buffer.getWidth(), 4);
    EXPECT_EQ(buffer.getHeight(), 3);
    EXPECT_EQ(buffer.getStride(), 8);
    EXPECT_EQ(buffer.getBuffer(), memory);
    EXPECT_THROW(CLBuffer(2, 2, PixelType::f64c1, context_, CL_MEM_READ_WRITE), std::system_error);
}

TEST_F(CLBufferTest, SameSizeKeepsMemoryAndNewFlagsWaitForTheNextAllocation) {
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    EXPECT_EQ(buffer.getDeviceType(), context_->isGPU(0, 0) ? DeviceType::gpuOpencl : DeviceType::cpuOpencl);
    const std::vector<std::uint8_t> source = pattern(6 * 2);
    ASSERT_TRUE(buffer.upload(source.data(), 6, 6, 2, PixelType::u8c1));
    cl::Buffer* memory = buffer.getBuffer();
    ASSERT_TRUE(buffer.create(6, 2, PixelType::u8c1, CL_MEM_READ_ONLY, Buffer::Flag::zeroFill));
    EXPECT_EQ(buffer.getBuffer(), memory);
    EXPECT_EQ(contents(buffer), source);
    EXPECT_EQ(buffer.getBuffer()->getInfo<CL_MEM_FLAGS>(), static_cast<cl_mem_flags>(CL_MEM_READ_WRITE));
    ASSERT_TRUE(buffer.create(3, 2, PixelType::u8c1));
    EXPECT_EQ(buffer.getBuffer()->getInfo<CL_MEM_FLAGS>(), static_cast<cl_mem_flags>(CL_MEM_READ_ONLY));
    EXPECT_EQ(buffer.getBufferType(), static_cast<std::uint64_t>(CL_MEM_READ_ONLY));

    // New flags through setBufferType drop the memory at once; the geometry stays.
    buffer.setBufferType(CL_MEM_READ_WRITE);
    EXPECT_EQ(buffer.getBuffer(), nullptr);
    EXPECT_EQ(buffer.getStride(), 3);
    EXPECT_THROW(buffer.getBufferRef(), std::logic_error);
}

TEST_F(CLBufferTest, CreateFromHostDataNeedsAHostPointerFlag) {
    const std::vector<std::uint8_t> source = pattern(8 * 3);
    CLBuffer readWrite(context_, CL_MEM_READ_WRITE);
    EXPECT_EQ(readWrite.create(source.data(), 8, 4, 3, PixelType::u16c1).error(),
              make_error_code(errc::clBufferCreationFailed));
    EXPECT_EQ(readWrite.getBuffer(), nullptr);

    const CLBuffer copied(source.data(), 8, 4, 3, PixelType::u16c1, context_,
                          CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR);
    EXPECT_EQ(copied.getStride(), 8);
    EXPECT_EQ(contents(copied), source);
}

TEST_F(CLBufferTest, UploadAndDownloadCutRowsToTheNarrowerStride) {
    // u8c4, width 15: device stride 60 from source rows 64 bytes apart.
    const std::vector<std::uint8_t> source = pattern(64 * 3);
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    const std::int64_t before = buffer.getTimeStamp();
    ASSERT_TRUE(buffer.upload(source.data(), 64, 15, 3, PixelType::u8c4));
    EXPECT_GT(buffer.getTimeStamp(), before);
    EXPECT_EQ(buffer.getStride(), 60);
    std::vector<std::uint8_t> expected;
    for (int row = 0; row < 3; ++row) {
        expected.insert(expected.end(), source.begin() + row * 64, source.begin() + row * 64 + 60);
    }
    EXPECT_EQ(contents(buffer), expected);

    // A narrower destination gets the leading bytes of each row; a wider one keeps its padding.
    std::vector<std::uint8_t> narrow(40 * 3, 0xEE);
    ASSERT_TRUE(buffer.download(narrow.data(), 40, 15, 3));
    std::vector<std::uint8_t> wide(70 * 3, 0xEE);
    ASSERT_TRUE(buffer.download(wide.data(), 70, 15, 3));
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(std::equal(narrow.begin() + row * 40, narrow.begin() + row * 40 + 40,
                               expected.begin() + row * 60));
        EXPECT_TRUE(
            std::equal(wide.begin() + row * 70, wide.begin() + row * 70 + 60, expected.begin() + row * 60));
        EXPECT_EQ(wide[row * 70 + 60], 0xEE);
    }
}

TEST_F(CLBufferTest, RegionUploadWritesTheSamePlaceOfTheSourceImage) {
    // u16c1 10 x 6 with source rows padded to 24 bytes; the region starts at a non-zero x and y.
    constexpr int width = 10;
    constexpr int height = 6;
    constexpr int sourceStride = 24;
    const std::vector<std::uint8_t> source = pattern(sourceStride * height, 7);
    const struct {
        int x, y, regionWidth, regionHeight;
    } cases[] = {{3, 2, 4, 3}, {0, 0, 10, 6}, {9, 5, 1, 1}, {1, 4, 9, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.x << "," << c.y << " " << c.regionWidth << "x" << c.regionHeight);
        CLBuffer buffer(width, height, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
        buffer.zero();
        ASSERT_TRUE(buffer.upload(source.data(), sourceStride, c.x, c.y, c.regionWidth, c.regionHeight, width,
                                  height, PixelType::u16c1));
        std::vector<std::uint8_t> expected(width * 2 * height, 0);
        for (int row = c.y; row < c.y + c.regionHeight; ++row) {
            std::memcpy(&expected[row * width * 2 + c.x * 2], &source[row * sourceStride + c.x * 2],
                        c.regionWidth * 2);
        }
        EXPECT_EQ(contents(buffer), expected);
    }

    CLBuffer buffer(width, height, PixelType::u16c1, context_, CL_MEM_READ_WRITE);
    const struct {
        int x, y, regionWidth, regionHeight, stride;
    } invalid[] = {{-1, 0, 2, 2, 24}, {0, -1, 2, 2, 24}, {0, 0, 0, 2, 24}, {9, 0, 2, 2, 24},
                   {0, 5, 2, 2, 24},  {0, 0, 2, 2, 0},   {8, 0, 2, 1, 16}};
    for (const auto& c : invalid) {
        EXPECT_EQ(buffer
                      .upload(source.data(), c.stride, c.x, c.y, c.regionWidth, c.regionHeight, width, height,
                              PixelType::u16c1)
                      .error(),
                  std::errc::invalid_argument)
            << c.x << "," << c.y << " " << c.regionWidth << "x" << c.regionHeight << " stride " << c.stride;
    }
}

TEST_F(CLBufferTest, ZeroCopyCloneAndAssignmentCarryPixelsAndFrameIndex) {
    const std::vector<std::uint8_t> source = pattern(16 * 4);
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    ASSERT_TRUE(buffer.upload(source.data(), 16, 4, 4, PixelType::f32c1));
    buffer.setFrameIndex(41);
    buffer.setColorSpace(ColorSpaceType::rgb);

    const CLBuffer copy(buffer);
    EXPECT_EQ(copy.getContext(), context_);
    EXPECT_EQ(copy.getFrameIndex(), 41u);
    EXPECT_EQ(copy.getColorSpace(), ColorSpaceType::rgb);
    EXPECT_NE(copy.getBuffer(), buffer.getBuffer());
    EXPECT_EQ(contents(copy), source);

    const std::unique_ptr<Buffer> clone = buffer.clone();
    ASSERT_TRUE(buffer.isSameType(*clone));
    EXPECT_EQ(contents(static_cast<const CLBuffer&>(*clone)), source);

    // Assignment from a buffer of another context rebinds and copies.
    CLBuffer target(2, 2, PixelType::u8c1, makeContext(), CL_MEM_READ_WRITE);
    target = buffer;
    EXPECT_EQ(target.getContext(), context_);
    EXPECT_EQ(target.getPixelType(), PixelType::f32c1);
    EXPECT_EQ(contents(target), source);

    buffer.zero();
    EXPECT_EQ(buffer.getFrameIndex(), 42u);
    EXPECT_EQ(contents(buffer), std::vector<std::uint8_t>(source.size(), 0));
    EXPECT_EQ(contents(copy), source);

    // Two rows of the copy land at row 1 of the zeroed buffer.
    buffer.copyFrom(&copy, 16 * 2, 16, 0, 2);
    std::vector<std::uint8_t> expected(source.size(), 0);
    std::copy(source.begin() + 32, source.begin() + 64, expected.begin() + 16);
    EXPECT_EQ(contents(buffer), expected);
}

TEST_F(CLBufferTest, HostKindsAreUploadedThroughAssign) {
    CPUBuffer host(3, 2, PixelType::u8c4);
    const std::vector<std::uint8_t> source = pattern(12 * 2);
    ASSERT_TRUE(host.upload(source.data(), 12, 3, 2, PixelType::u8c4));
    host.setFrameIndex(9);
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    buffer.assign(host);
    EXPECT_EQ(buffer.getFrameIndex(), 9u);
    EXPECT_EQ(buffer.getContext(), context_);
    EXPECT_EQ(contents(buffer), source);
    EXPECT_FALSE(buffer.isSameType(host));
}

TEST_F(CLBufferTest, MappingFollowsTheLockedAccess) {
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    const std::vector<std::uint8_t> source = pattern(8 * 2);
    ASSERT_TRUE(buffer.upload(source.data(), 8, 2, 2, PixelType::u8c4));
    const CLBuffer& constant = buffer;
    EXPECT_EQ(buffer.getData(true), nullptr);
    EXPECT_EQ(buffer.getData(1, 1, true), nullptr);

    buffer.lock(Buffer::BufferAccessType::readOnly);
    {
        tkv_test::LogCapture log(LogLevel::warn);
        buffer.lock(Buffer::BufferAccessType::writeOnly);
        EXPECT_EQ(countLines(log, "OpenCL buffer is already locked"), 1);
    }
    EXPECT_EQ(buffer.getData(true), nullptr);
    const std::uint8_t* mapped = constant.getData(1, 1, true);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(*mapped, source[12]);
    buffer.unlock();

    buffer.lock(Buffer::BufferAccessType::writeOnly);
    EXPECT_EQ(constant.getData(true), nullptr);
    std::uint8_t* writable = buffer.getData(true);
    ASSERT_NE(writable, nullptr);
    std::fill(writable, writable + 16, 0x5A);
    buffer.unlock();
    EXPECT_EQ(contents(buffer), std::vector<std::uint8_t>(16, 0x5A));
}

TEST_F(CLBufferTest, AnotherContextDropsTheMemory) {
    CLBuffer buffer(4, 4, PixelType::u8c1, context_, CL_MEM_READ_WRITE);
    buffer.setContext(context_);
    EXPECT_NE(buffer.getBuffer(), nullptr);
    {
        tkv_test::LogCapture log(LogLevel::warn);
        buffer.setContext(makeContext());
        EXPECT_EQ(countLines(log, "CLContext differs from assigned CLContext."), 1);
        EXPECT_EQ(countLines(log, "Memory needs to be deallocated and new memory allocated"), 1);
    }
    EXPECT_EQ(buffer.getBuffer(), nullptr);
    EXPECT_EQ(buffer.getStride(), 4);
    buffer.setContext(nullptr);
    EXPECT_EQ(buffer.getDeviceType(), DeviceType::cpuOpencl);
    try {
        std::uint8_t byte = 0;
        (void)buffer.download(&byte, 4, 4, 4);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No OpenCL context");
    }
    EXPECT_THROW(buffer.zero(), std::logic_error);
}

TEST_F(CLBufferTest, AsynchronousTransfersCompleteOnTheEventCallback) {
    const std::vector<std::uint8_t> source = pattern(20 * 3);
    CLBuffer buffer(context_, CL_MEM_READ_WRITE);
    // Source rows 20 bytes apart into 16-byte device rows take the rectangle path.
    EXPECT_TRUE(wait(buffer.uploadAsync(source.data(), 20, 4, 3, PixelType::u8c4, {})));
    std::vector<std::uint8_t> back(16 * 3);
    EXPECT_TRUE(wait(buffer.downloadAsync(back.data(), 16, 4, 3, {})));
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(
            std::equal(back.begin() + row * 16, back.begin() + row * 16 + 16, source.begin() + row * 20));
    }
    std::vector<std::uint8_t> region(16 * 3, 0);
    EXPECT_TRUE(
        wait(buffer.uploadAsync(pattern(16 * 3, 100).data(), 16, 1, 1, 2, 2, 4, 3, PixelType::u8c4, {})));
    EXPECT_TRUE(wait(buffer.downloadAsync(region.data(), 16, 4, 3, {})));
    EXPECT_EQ(region[16 + 4], 100 + 16 + 4);
    EXPECT_EQ(region[16 + 3], source[20 + 3]);

    // A command the runtime refuses reports on the submitting thread.
    std::thread::id deliveredOn;
    std::vector<std::uint8_t> large(1024);
    const Result<void> refused =
        wait(enqueueWriteBufferAsync(*context_->getCommandQueue(0, 0), buffer.getBufferRef(), large.data(),
                                     large.size()),
             &deliveredOn);
    EXPECT_EQ(refused.error(), make_cl_error_code(CL_INVALID_VALUE));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());

    // Preparation errors arrive without a transfer.
    EXPECT_EQ(wait(buffer.uploadAsync(source.data(), 4, 4, 1, PixelType::f64c1, {})).error(),
              std::errc::invalid_argument);
}

TEST(CLBufferFree, RegionsTakeTheNarrowerPitch) {
    EXPECT_EQ(makeRegion(60, 64, 3), (std::array<std::size_t, 3>{60, 3, 1}));
    EXPECT_EQ(makeRegion(64, 40, 2), (std::array<std::size_t, 3>{40, 2, 1}));
}

TEST(CLBufferFree, ImageFormatsOfPixelTypes) {
    const cl::ImageFormat half = getImageFormatFromPixelType(PixelType::f16c1);
    EXPECT_EQ(half.image_channel_order, static_cast<cl_channel_order>(CL_R));
    EXPECT_EQ(half.image_channel_data_type, static_cast<cl_channel_type>(CL_HALF_FLOAT));
    const cl::ImageFormat rgba = getImageFormatFromPixelType(PixelType::u8c4);
    EXPECT_EQ(rgba.image_channel_order, static_cast<cl_channel_order>(CL_RGBA));
    EXPECT_EQ(rgba.image_channel_data_type, static_cast<cl_channel_type>(CL_UNSIGNED_INT8));
    for (PixelType type : {PixelType::u8c2, PixelType::u8c3, PixelType::f32c3, PixelType::s16c1,
                           PixelType::f64c1, PixelType::undefined}) {
        try {
            getImageFormatFromPixelType(type);
            ADD_FAILURE() << static_cast<int>(type) << ": no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Unsupported pixel type");
        }
    }
}

TEST(CLBufferFree, EmptyBufferIsAnOpenClKindWithoutMemory) {
    const std::unique_ptr<CLBuffer> buffer(CLBuffer::create());
    EXPECT_EQ(buffer->getDeviceType(), DeviceType::gpuOpencl);
    EXPECT_EQ(buffer->getBufferType(), static_cast<std::uint64_t>(CL_MEM_READ_WRITE));
    EXPECT_EQ(buffer->getBuffer(), nullptr);
    EXPECT_EQ(buffer->getContext(), nullptr);
    EXPECT_THROW(buffer->getBufferRef(), std::logic_error);
    CLBuffer moved(std::move(*buffer));
    EXPECT_EQ(moved.getDeviceType(), DeviceType::gpuOpencl);
}

TEST(CLBufferDeathTest, WithoutAnOpenClLibraryThereIsNoContext) {
    testing::expectWithoutOpenClLibrary(
        [] {
            CLBuffer buffer;
            std::string seen;
            try {
                (void)buffer.create(4, 4, PixelType::u8c1);
                seen = "created";
            } catch (const std::runtime_error& e) {
                seen = e.what();
            }
            const std::uint8_t byte = 0;
            try {
                (void)buffer.upload(&byte, 1, 1, 1, PixelType::u8c1);
            } catch (const std::runtime_error& e) {
                seen += std::string("|") + e.what();
            }
            return seen + "|" + std::to_string(buffer.getContext() != nullptr);
        },
        "No CLContext\\|No CLContext\\|1");
}

}  // namespace
}  // namespace morva::filterChain
