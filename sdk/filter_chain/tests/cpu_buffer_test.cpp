#include <filter_chain/cpu_buffer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <opencv2/core.hpp>

#include <filter_chain/filter_result.h>
#include <kernels/color_space_converter.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

std::vector<std::uint8_t> numbered(std::size_t size, unsigned first = 1) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(first));
    return bytes;
}

struct StrideCase {
    int width;
    int height;
    PixelType pixelType;
    EnumFlags<Buffer::Flag> flags;
    int stride;
};

class CpuBufferStride : public testing::TestWithParam<StrideCase> {};

TEST_P(CpuBufferStride, RowsArePaddedTo16BytesUnlessAskedNot) {
    const StrideCase& c = GetParam();
    CPUBuffer buffer(c.width, c.height, c.pixelType, c.flags);
    EXPECT_EQ(buffer.getStride(), c.stride);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.getData()) % 16, 0u);
    EXPECT_FALSE(buffer.isAttached());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CpuBufferStride,
                         testing::Values(StrideCase{640, 480, PixelType::u8c3, {}, 1920},
                                         StrideCase{10, 10, PixelType::u8c3, {}, 32},
                                         StrideCase{10, 10, PixelType::u8c3, Buffer::Flag::noPadding, 30},
                                         StrideCase{3, 1, PixelType::f32c4, {}, 48},
                                         StrideCase{7, 2, PixelType::u16c1, Buffer::Flag::noPadding, 14}));

TEST(CpuBuffer, CreateKeepsPixelsWhenNothingChanges) {
    CPUBuffer buffer(4, 4, PixelType::u8c1);
    buffer.getData()[5] = 42;
    ASSERT_TRUE(buffer.create(4, 4, PixelType::u8c1, Buffer::Flag::zeroFill));
    EXPECT_EQ(buffer.getData()[5], 42);
    ASSERT_TRUE(buffer.create(4, 4, PixelType::u8c4, Buffer::Flag::zeroFill));
    EXPECT_EQ(buffer.getData()[5], 0);
}

TEST(CpuBuffer, CreateFailuresAreLoggedAndLeaveNoPixels) {
    tkv_test::LogCapture log(LogLevel::error);
    CPUBuffer buffer;
    EXPECT_EQ(buffer.create(0, 10, PixelType::u8c1).error(), make_error_code(errc::cpuBufferCreationFailed));
    EXPECT_THAT(
        log.Texts(),
        testing::ElementsAre(testing::EndsWith(
            "] Failed to create the buffer with pixel type: PixelType::u8c1 dim: 0x10 and stride: 0")));
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_TRUE(buffer.create(0, 0, PixelType::undefined));
    EXPECT_EQ(buffer.getData(), nullptr);
    // A size whose stride does not fit is refused instead of wrapping.
    EXPECT_FALSE(buffer.create(1 << 30, 1, PixelType::f32c4));
    try {
        CPUBuffer huge(1 << 30, 1, PixelType::f64c1);
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), make_error_code(errc::cpuBufferCreationFailed));
    }
}

TEST(CpuBuffer, AttachedMemoryIsWrittenInPlaceUntilTheSizeChanges) {
    std::vector<std::uint8_t> caller(16, 0);
    CPUBuffer buffer(caller.data(), 4, 4, 4, PixelType::u8c1);
    EXPECT_TRUE(buffer.isAttached());
    const std::vector<std::uint8_t> source = numbered(16);
    ASSERT_TRUE(buffer.upload(source.data(), 4, 4, 4, PixelType::u8c1));
    EXPECT_EQ(caller, source);
    EXPECT_EQ(buffer.getData(), caller.data());

    ASSERT_TRUE(buffer.upload(source.data(), 2, 2, 2, PixelType::u8c1));
    EXPECT_FALSE(buffer.isAttached());
    EXPECT_NE(buffer.getData(), caller.data());
    EXPECT_EQ(caller, source);

    buffer.detach();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.getData(), nullptr);
}

TEST(CpuBuffer, WritableAccessToReadOnlyMemoryWarns) {
    const std::vector<std::uint8_t> caller(4, 7);
    CPUBuffer buffer(caller.data(), 2, 2, 2, PixelType::u8c1);
    EXPECT_TRUE(buffer.isAttachmentConst());
    tkv_test::LogCapture log(LogLevel::warn);
    const CPUBuffer& readOnly = buffer;
    EXPECT_EQ(readOnly.getData(), caller.data());
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_EQ(buffer.getData(1, 1), caller.data() + 3);
    EXPECT_THAT(log.Texts(),
                testing::ElementsAre(testing::EndsWith("] Casting read-only buffer to a writable buffer")));
}

TEST(CpuBuffer, DownloadCopiesOnlyTheShorterPitchPerRow) {
    CPUBuffer buffer(2, 2, PixelType::u8c1, Buffer::Flag::noPadding);
    const std::vector<std::uint8_t> source{1, 2, 3, 4};
    ASSERT_TRUE(buffer.upload(source.data(), 2, 2, 2, PixelType::u8c1));
    std::vector<std::uint8_t> wide(8, 0xEE);
    ASSERT_TRUE(buffer.download(wide.data(), 4, 2, 2));
    EXPECT_EQ(wide, (std::vector<std::uint8_t>{1, 2, 0xEE, 0xEE, 3, 4, 0xEE, 0xEE}));
}

TEST(CpuBuffer, RegionUploadWritesOnlyTheRectangleFromTheSamePlace) {
    const std::vector<std::uint8_t> source = numbered(16);
    CPUBuffer buffer(4, 4, PixelType::u8c1,
                     EnumFlags<Buffer::Flag>(Buffer::Flag::noPadding) | Buffer::Flag::zeroFill);
    ASSERT_TRUE(buffer.upload(source.data(), 4, 1, 2, 2, 1, 4, 4, PixelType::u8c1));
    std::vector<std::uint8_t> expected(16, 0);
    expected[9] = source[9];
    expected[10] = source[10];
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.getData(), buffer.getData() + 16), expected);
    EXPECT_THROW((void)buffer.upload(source.data(), 4, 3, 0, 2, 1, 4, 4, PixelType::u8c1), std::out_of_range);
}

TEST(CpuBuffer, CopiesAreDeepAndKeepColourSpaceAndFrameIndex) {
    CPUBuffer source(3, 2, PixelType::u8c3, Buffer::Flag::zeroFill);
    source.setColorSpace(ColorSpaceType::rgb);
    source.setFrameIndex(7);
    const CPUBuffer copy = source;
    EXPECT_NE(copy.getData(), source.getData());
    EXPECT_EQ(copy.getColorSpace(), ColorSpaceType::rgb);
    EXPECT_EQ(copy.getFrameIndex(), 7u);

    const CPUBuffer empty;
    try {
        const CPUBuffer broken = empty;
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::invalid_argument);
    }

    CPUBuffer moved = std::move(source);
    EXPECT_EQ(moved.getFrameIndex(), 7u);
    EXPECT_EQ(source.getData(), nullptr);
}

TEST(CpuBuffer, AssignTakesHostKindsAndRefusesOthers) {
    std::vector<std::uint8_t> pixels = numbered(6);
    CPUBuffer target;
    target.assign(CPUBufferView(pixels.data(), 3, 3, 2, PixelType::u8c1));
    EXPECT_EQ(std::vector<std::uint8_t>(target.getData(), target.getData() + 3),
              (std::vector<std::uint8_t>{1, 2, 3}));
    target.assign(CPUBufferSpan(pixels.data(), 3, 3, 2, PixelType::u8c1));
    EXPECT_TRUE(target.isSameType(CPUBuffer()));
    EXPECT_FALSE(target.isSameType(CPUBufferView()));
}

TEST(CpuBuffer, UnpacksIntoTaggedPixelsAndRefusesOtherLayouts) {
    const int width = 6;
    const int height = 4;
    const std::vector<std::uint8_t> luma = numbered(width * height, 10);
    const std::vector<std::uint8_t> chroma = numbered(width * height / 2, 100);
    CPUBuffer buffer;
    ASSERT_TRUE(buffer.uploadAndUnpackYuv420(ColorSpaceType::nv12, luma.data(), width, chroma.data(), width,
                                             chroma.data(), width, width, height));
    EXPECT_EQ(buffer.getPixelType(), PixelType::u8c3);
    EXPECT_EQ(buffer.getColorSpace(), ColorSpaceType::ycbcrJfif);
    std::vector<std::uint8_t> expected(static_cast<std::size_t>(buffer.getStride()) * height);
    imageProcessing::ColorSpaceConverter::nv12ToYcbcrJfif(luma.data(), width, chroma.data(), width,
                                                          expected.data(), buffer.getStride(), width, height);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(std::memcmp(buffer.getData(0, y), expected.data() + y * buffer.getStride(), width * 3), 0);
    }

    EXPECT_EQ(buffer
                  .uploadAndUnpackYuv420(ColorSpaceType::nv12, luma.data(), width, chroma.data(), width,
                                         nullptr, width, width, height)
                  .error(),
              std::errc::invalid_argument);
    EXPECT_EQ(buffer
                  .uploadAndUnpackYuv420(ColorSpaceType::yuy2, luma.data(), width, chroma.data(), width,
                                         chroma.data(), width, 2, 2)
                  .error(),
              make_error_code(errc::unsupportedColorSpaceType));
    EXPECT_EQ(buffer.getWidth(), 2);
    EXPECT_EQ(
        CPUBufferView()
            .uploadAndUnpackYuv420(ColorSpaceType::nv12, luma.data(), 2, luma.data(), 2, luma.data(), 2, 2, 2)
            .error(),
        make_error_code(errc::notImplemented));
}

TEST(CpuBuffer, UMatDownloadCopiesAndBaseKindsReportNotSupported) {
    CPUBuffer buffer(3, 2, PixelType::f32c1, Buffer::Flag::zeroFill);
    cv::UMat matrix;
    ASSERT_TRUE(buffer.download(matrix));
    EXPECT_EQ(matrix.rows, 2);
    EXPECT_EQ(matrix.type(), CV_32FC1);

    const CPUBufferView view = buffer;
    cv::UMat fromView;
    EXPECT_EQ(view.download(fromView).error(), std::errc::operation_not_supported);
    EXPECT_EQ(fromView.cols, 3);
    EXPECT_EQ(CPUBufferView().download(fromView).error(), std::errc::invalid_argument);
}

TEST(CpuBuffer, KindsWithoutImplementationAreRefused) {
    // Only ever named by reference: the kinds have no definition.
    alignas(16) unsigned char storage[16] = {};
    const auto& gl = *reinterpret_cast<const GLBuffer*>(storage);
    const auto& vulkan = *reinterpret_cast<const VLKBuffer*>(storage);
    try {
        const CPUBuffer fromGl(gl);
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().message(), "OpenGL is not supported");
    }
    CPUBuffer target;
    try {
        target = vulkan;
        ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().message(), "Vulkan is not supported");
    }
}

TEST(CpuBuffer, AlignedAllocationIsAlways16ByteAligned) {
    for (const int alignment : {1, 4, 64}) {
        void* memory = detail::cacheAlignedMalloc(33, alignment);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % 16, 0u);
        detail::cacheAlignedFree(memory);
    }
}

}  // namespace
}  // namespace morva::filterChain
