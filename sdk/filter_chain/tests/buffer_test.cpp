#include <filter_chain/buffer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include <filter_chain/cpu_buffer.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

TEST(Buffer, AlignmentAndStrideRule) {
    EXPECT_EQ(Buffer::alignSize(100, 16), 112);
    EXPECT_EQ(Buffer::alignSize(96, 16), 96);
    EXPECT_EQ(Buffer::alignSize(0, 16), 0);
    CPUBuffer buffer;
    EXPECT_EQ(buffer.calculateStride(10, 3, 16), 32);
    EXPECT_EQ(buffer.calculateStride(16, 1, 16), 16);
}

struct PixelTypeCase {
    PixelType pixelType;
    int bytes;
    int openCvType;
    PixelType back;  // what the OpenCV type maps back to
};

class PixelTypeTables : public testing::TestWithParam<PixelTypeCase> {};

TEST_P(PixelTypeTables, BytesAndOpenCvTypesBothWays) {
    const PixelTypeCase& c = GetParam();
    EXPECT_EQ(Buffer::getBytesPerPixel(c.pixelType), c.bytes);
    EXPECT_EQ(Buffer::getOCVTypeFromBuffer(c.pixelType), c.openCvType);
    if (c.openCvType >= 0) {
        EXPECT_EQ(Buffer::getBufferTypeFromOCV(c.openCvType), c.back);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PixelTypeTables,
                         testing::Values(PixelTypeCase{PixelType::u16c1, 2, CV_16UC1, PixelType::u16c1},
                                         PixelTypeCase{PixelType::u8c2, 2, CV_8UC2, PixelType::undefined},
                                         PixelTypeCase{PixelType::u8c3, 3, CV_8UC3, PixelType::u8c3},
                                         PixelTypeCase{PixelType::f32c3, 12, CV_32FC3, PixelType::f32c3},
                                         PixelTypeCase{PixelType::f32c4, 16, CV_32FC4, PixelType::f32c4},
                                         PixelTypeCase{PixelType::s16c1, 2, CV_16SC1, PixelType::undefined},
                                         PixelTypeCase{PixelType::f16c1, 2, CV_16FC1, PixelType::undefined},
                                         PixelTypeCase{PixelType::f64c1, 8, CV_64FC1, PixelType::undefined},
                                         PixelTypeCase{PixelType::undefined, 0, -1, PixelType::undefined},
                                         PixelTypeCase{static_cast<PixelType>(5), 0, -1,
                                                       PixelType::undefined}));

TEST(Buffer, MissingTypeMappingsAreLogged) {
    tkv_test::LogCapture log(LogLevel::error);
    Buffer::getOCVTypeFromBuffer(PixelType::undefined);
    Buffer::getOCVTypeFromBuffer(static_cast<PixelType>(5));
    Buffer::getBufferTypeFromOCV(CV_8UC2);
    EXPECT_THAT(log.Texts(), testing::ElementsAre(testing::EndsWith("] Undefined PixelType"),
                                                  testing::EndsWith("] Unsupported Buffer type"),
                                                  testing::EndsWith("] Unsupported OpenCV type")));
}

TEST(Buffer, SpanOverloadsCheckDimensionsBeforeLength) {
    CPUBuffer buffer;
    std::vector<std::uint8_t> bytes(7);
    try {
        (void)buffer.upload(Bytes(bytes), 4, 2, 2, PixelType::u8c1);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Span size must be at least stride * height");
    }
    try {
        (void)buffer.download(WritableBytes(bytes), -1, 2, 2);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Dimensions must not be negative");
    }
    bytes.resize(8);
    EXPECT_TRUE(buffer.upload(Bytes(bytes), 4, 2, 2, PixelType::u8c1));
}

TEST(Buffer, IsEmptyWhenEitherSideIsZero) {
    EXPECT_TRUE(CPUBufferView(nullptr, 0, 0, 100, PixelType::u8c1).isEmpty());
    EXPECT_TRUE(CPUBufferView(nullptr, 0, 100, 0, PixelType::u8c1).isEmpty());
    EXPECT_FALSE(CPUBufferView(nullptr, 0, 1, 1, PixelType::u8c1).isEmpty());
}

TEST(Buffer, MatricesGoInAndOutThroughTheirTypes) {
    cv::Mat source(3, 5, CV_16UC1);
    for (int i = 0; i < 15; ++i) {
        source.at<std::uint16_t>(i / 5, i % 5) = static_cast<std::uint16_t>(i * 1000);
    }
    CPUBuffer buffer;
    ASSERT_TRUE(buffer.upload(source));
    EXPECT_EQ(buffer.getPixelType(), PixelType::u16c1);
    cv::Mat back;
    ASSERT_TRUE(buffer.download(back));
    EXPECT_EQ(cv::countNonZero(back != source), 0);

    const cv::Mat twoChannels(2, 2, CV_8UC2);
    EXPECT_EQ(buffer.upload(twoChannels).error(), std::errc::invalid_argument);
}

TEST(Buffer, DownloadIntoAHostBufferTakesColourSpaceButNotFrameIndex) {
    CPUBuffer source(4, 2, PixelType::u8c4, Buffer::Flag::zeroFill);
    source.setColorSpace(ColorSpaceType::bgra);
    source.setFrameIndex(9);
    CPUBuffer target;
    target.setFrameIndex(3);
    ASSERT_TRUE(source.download(target));
    EXPECT_EQ(target.getColorSpace(), ColorSpaceType::bgra);
    EXPECT_EQ(target.getFrameIndex(), 3u);
    EXPECT_GT(target.getTimeStamp(), 0);
    EXPECT_EQ(target.getSize(), source.getSize());
}

}  // namespace
}  // namespace morva::filterChain
