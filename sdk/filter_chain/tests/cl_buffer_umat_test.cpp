// OpenCL buffers into OpenCV matrices (device memory handed over where OpenCV shares our context, a host copy
// otherwise) and the OpenGL interoperation lock on a runtime without shared OpenGL objects.

#include <filter_chain/cl_buffer.h>

#include <cstring>
#include <future>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <filter_chain/cl_context.h>
#include <filter_chain/opencl.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>

namespace morva::filterChain {
namespace {

class CLBufferUMatTest : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = std::make_shared<CLContext>();
        if (!context_->init(CL_DEVICE_TYPE_ALL, nullptr)) {
            GTEST_SKIP() << "no OpenCL platform";
        }
        pixels_.resize(7 * 5 * 2);
        std::iota(pixels_.begin(), pixels_.end(), std::uint8_t{3});
        buffer_ = std::make_unique<CLBuffer>(context_, CL_MEM_READ_WRITE);
        ASSERT_TRUE(buffer_->upload(pixels_.data(), 14, 7, 5, PixelType::u16c1));
    }

    void expectPixels(const cv::UMat& matrix) const {
        ASSERT_EQ(matrix.rows, 5);
        ASSERT_EQ(matrix.cols, 7);
        ASSERT_EQ(matrix.type(), CV_16UC1);
        const cv::Mat host = matrix.getMat(cv::ACCESS_READ);
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(std::memcmp(host.ptr(row), pixels_.data() + row * 14, 14), 0) << row;
        }
    }

    std::shared_ptr<CLContext> context_;
    std::unique_ptr<CLBuffer> buffer_;
    std::vector<std::uint8_t> pixels_;
};

TEST_F(CLBufferUMatTest, DownloadFillsTheMatrixSynchronouslyAndThroughTheFuture) {
    cv::UMat matrix;
    ASSERT_TRUE(buffer_->download(matrix));
    expectPixels(matrix);

    cv::UMat later;
    std::promise<Result<void>> done;
    buffer_->downloadAsync(later, {}).submit([&done](Result<void> result) { done.set_value(result); });
    ASSERT_TRUE(done.get_future().get());
    expectPixels(later);
}

// Device memory holds three-channel pixels in four-channel room; the matrix gets the three channels only.
TEST_F(CLBufferUMatTest, ThreeChannelPixelsLoseTheirPaddingChannel) {
    std::vector<std::uint8_t> device(4 * 3 * 2);
    std::iota(device.begin(), device.end(), std::uint8_t{1});
    CLBuffer colour(context_, CL_MEM_READ_WRITE);
    ASSERT_TRUE(colour.upload(device.data(), 12, 3, 2, PixelType::u8c3));
    ASSERT_EQ(colour.getStride(), 12);

    cv::UMat matrix;
    ASSERT_TRUE(colour.download(matrix));
    ASSERT_EQ(matrix.type(), CV_8UC3);
    const cv::Mat host = matrix.getMat(cv::ACCESS_READ);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_EQ(host.ptr(row)[column * 3 + channel], device[row * 12 + column * 4 + channel])
                    << row << "," << column << "," << channel;
            }
        }
    }
}

TEST_F(CLBufferUMatTest, DownloadRefusesBuffersWithoutTypeOrMemory) {
    cv::UMat matrix;
    CLBuffer noMemory(context_, CL_MEM_READ_WRITE);
    noMemory.setPixelType(PixelType::u8c1);
    EXPECT_THROW(
        {
            try {
                static_cast<void>(noMemory.download(matrix));
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "Buffer is invalid");
                throw;
            }
        },
        std::logic_error);
    buffer_->setPixelType(PixelType::undefined);
    EXPECT_THROW(
        {
            try {
                static_cast<void>(buffer_->downloadAsync(matrix, {}));
            } catch (const std::logic_error& error) {
                EXPECT_STREQ(error.what(), "Invalid pixel type");
                throw;
            }
        },
        std::logic_error);
}

TEST_F(CLBufferUMatTest, OpenClSharingAContextWithOpenCvGetsTheDeviceMemoryItself) {
    if (!cv::ocl::haveOpenCL()) {
        GTEST_SKIP() << "OpenCV without OpenCL";
    }
    const cl::Context& context = *context_->getContext(0);
    const auto devices = context.getInfo<CL_CONTEXT_DEVICES>();
    const cl::Platform platform(devices.front().getInfo<CL_DEVICE_PLATFORM>());
    cv::ocl::attachContext(platform.getInfo<CL_PLATFORM_NAME>(), platform(), context(), devices.front()());

    cv::UMat matrix;
    ASSERT_TRUE(buffer_->download(matrix));
    EXPECT_EQ(matrix.handle(cv::ACCESS_READ), static_cast<void*>((*buffer_->getBuffer())()));
    expectPixels(matrix);
}

TEST_F(CLBufferUMatTest, InteropLockRefusesMemoryNotSharedWithOpenGl) {
    try {
        const CLToGLInteropLock lock(*context_->getCommandQueue(0, 0), buffer_->getBufferRef());
        GTEST_SKIP() << "the runtime acquired a plain buffer";
    } catch (const cl::Error& error) {
        EXPECT_STREQ(error.what(), "clEnqueueAcquireGLObjects");
        EXPECT_NE(error.err(), CL_SUCCESS);
    }
}

}  // namespace
}  // namespace morva::filterChain
