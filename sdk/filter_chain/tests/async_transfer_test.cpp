// Asynchronous host transfers: they run when started, report errors through the future, and hold what they
// read or write. The stress part is meant to run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include <opencv2/core.hpp>

#include <filter_chain/cpu_buffer.h>
#include <filter_chain/filter_result.h>
#include <morva/sync_wait.h>
#include <morva/when_all.h>

namespace morva::filterChain {
namespace {

TEST(AsyncTransfer, NothingHappensUntilStartedThenTheCopyLands) {
    std::vector<std::uint8_t> source(12);
    std::iota(source.begin(), source.end(), std::uint8_t{1});
    CPUBuffer buffer;
    LazyFuture<void> upload = buffer.uploadAsync(source.data(), 4, 4, 3, PixelType::u8c1, {});
    EXPECT_TRUE(buffer.isEmpty());
    ASSERT_TRUE(syncWait(std::move(upload)));
    EXPECT_EQ(buffer.getData(3, 2)[0], 12);

    std::vector<std::uint8_t> out(12);
    ASSERT_TRUE(syncWait(buffer.downloadAsync(out.data(), 4, 4, 3, {})));
    EXPECT_EQ(out, source);
}

TEST(AsyncTransfer, FailuresArriveThroughTheFuture) {
    CPUBuffer buffer;
    EXPECT_EQ(syncWait(buffer.uploadAsync(nullptr, 4, 4, 3, PixelType::u8c1, {})).error(),
              std::errc::invalid_argument);
    EXPECT_EQ(syncWait(buffer.uploadAsync(nullptr, 0, 0, 3, PixelType::u8c1, {})).error(),
              make_error_code(errc::cpuBufferCreationFailed));
    const std::uint8_t plane[8] = {};
    EXPECT_EQ(syncWait(buffer.uploadAndUnpackYuv420Async(ColorSpaceType::rgb, plane, 2, plane, 2, plane, 2, 2,
                                                         2, {}))
                  .error(),
              make_error_code(errc::unsupportedColorSpaceType));
    // What the synchronous step throws becomes the error; nothing escapes the worker thread.
    EXPECT_EQ(syncWait(buffer.uploadAsync(plane, 2, -1, 0, 1, 1, 2, 2, PixelType::u8c1, {})).error(),
              std::errc::invalid_argument);
}

TEST(AsyncTransfer, MatrixTransfersHoldTheMatrixMemory) {
    CPUBuffer buffer(8, 4, PixelType::u8c1, Buffer::Flag::zeroFill);
    buffer.getData()[0] = 5;
    cv::Mat target;
    LazyFuture<void> download = buffer.downloadAsync(target, {});
    const std::uint8_t* allocated = target.data;
    target.release();  // the caller lets go before the transfer runs
    ASSERT_TRUE(syncWait(std::move(download)));
    EXPECT_NE(allocated, nullptr);

    LazyFuture<void> upload = [&] {
        const cv::Mat source(2, 3, CV_8UC1, cv::Scalar(9));
        return buffer.uploadAsync(source, {});
    }();  // the caller's matrix is gone; the transfer still reads valid memory
    ASSERT_TRUE(syncWait(std::move(upload)));
    EXPECT_EQ(buffer.getData(2, 1)[0], 9);

    cv::UMat device;
    ASSERT_TRUE(syncWait(buffer.downloadAsync(device, {})));
    EXPECT_EQ(device.getMat(cv::ACCESS_READ).at<std::uint8_t>(1, 2), 9);
}

TEST(AsyncTransfer, ManyTransfersAtOnceOnSeparateBuffers) {
    constexpr int kBuffers = 6;
    std::vector<std::vector<std::uint8_t>> sources(kBuffers, std::vector<std::uint8_t>(64 * 16));
    std::vector<CPUBuffer> buffers(kBuffers);
    std::vector<std::vector<std::uint8_t>> outputs(kBuffers, std::vector<std::uint8_t>(64 * 16));
    for (int round = 0; round < 4; ++round) {
        std::vector<LazyFuture<void>> uploads;
        for (int i = 0; i < kBuffers; ++i) {
            std::fill(sources[i].begin(), sources[i].end(), static_cast<std::uint8_t>(round * kBuffers + i));
            uploads.push_back(buffers[i].uploadAsync(sources[i].data(), 64, 64, 16, PixelType::u8c1, {}));
        }
        ASSERT_TRUE(syncWait(whenAllInList(std::move(uploads))));
        std::vector<LazyFuture<void>> downloads;
        for (int i = 0; i < kBuffers; ++i) {
            downloads.push_back(buffers[i].downloadAsync(outputs[i].data(), 64, 64, 16, {}));
        }
        ASSERT_TRUE(syncWait(whenAllInList(std::move(downloads))));
        for (int i = 0; i < kBuffers; ++i) {
            EXPECT_EQ(outputs[i], sources[i]) << "buffer " << i << " round " << round;
        }
    }
}

TEST(AsyncTransfer, SpanUploadRenewsTheTimeStampOnlyAfterSuccess) {
    std::vector<std::uint8_t> memory(4);
    CPUBufferSpan span(memory.data(), 2, 2, 2, PixelType::u8c1);
    span.setTimeStamp(1);
    const std::uint8_t source[4] = {1, 2, 3, 4};
    ASSERT_TRUE(syncWait(span.uploadAsync(source, 2, 2, 2, PixelType::u8c1, {})));
    EXPECT_GT(span.getTimeStamp(), 1);
    EXPECT_EQ(memory[3], 4);
    span.setTimeStamp(1);
    EXPECT_EQ(syncWait(span.uploadAsync(source, 2, 1, 2, PixelType::u8c1, {})).error(),
              std::errc::invalid_argument);
    EXPECT_EQ(span.getTimeStamp(), 1);
}

}  // namespace
}  // namespace morva::filterChain
