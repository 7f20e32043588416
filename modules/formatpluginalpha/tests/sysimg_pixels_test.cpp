// SysImg pixels from image buffers: IR and visual buffers with padded rows become pixel blocks, and buffers
// of the wrong pixel type or shape are refused with the image left as it was.

#include <formats/errors.h>

#include "sysimg_pixels_support.h"

namespace morva::formats::alpha::test {
namespace {

using filterChain::PixelType;

class SysImgPixels : public ::testing::Test {
protected:
    void SetUp() override {
        const auto frame = simulatorFrame();
        ASSERT_FALSE(image.loadImage(span<const unsigned char>(frame), true));
    }

    SysImg image;
};

TEST_F(SysImgPixels, IrBufferReplacesTheIrPartWithoutRowPadding) {
    const PaddedPixels pixels(40, 30, 2, 6);
    ASSERT_FALSE(image.insertIr(pixels.view(PixelType::u16c1)));
    const auto* header = image.getGeometricInfo();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->pixelSize, 2);
    EXPECT_EQ(header->imageWidth, 40);
    EXPECT_EQ(header->imageHeight, 30);
    EXPECT_EQ(header->lastValidX, 39);
    EXPECT_EQ(header->lastValidY, 29);
    EXPECT_EQ(pixelsOf(header), pixels.packed(2));
    EXPECT_EQ(image.getBasicImageData()->geometricInfo.imageWidth, 40);
    // What the image shows is what a reload of its store shows.
    const auto bytes = stored(image);
    SysImg reloaded;
    ASSERT_FALSE(reloaded.loadImage(
        span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), true));
    EXPECT_EQ(pixelsOf(reloaded.getGeometricInfo()), pixels.packed(2));
}

TEST_F(SysImgPixels, VisualBufferReplacesTheVisualPartWithoutRowPadding) {
    const PaddedPixels pixels(20, 10, 3, 5);
    ASSERT_FALSE(image.insertDc(pixels.view(PixelType::u8c3)));
    const auto* visual = image.getVisualpixels();
    ASSERT_NE(visual, nullptr);
    const auto* header = reinterpret_cast<const _geometric_info_t*>(visual) - 1;
    EXPECT_EQ(header->pixelSize, 3);
    EXPECT_EQ(header->imageWidth, 20);
    EXPECT_EQ(header->imageHeight, 10);
    EXPECT_EQ(pixelsOf(header), pixels.packed(3));
}

TEST_F(SysImgPixels, RefusedBuffersLeaveTheImageAsItWas) {
    const PaddedPixels small(8, 4, 3, 0);
    const std::vector<std::uint8_t> wide(65536 * 2, 0);
    const auto format = formats::make_error_code(errc::invalidPixelFormat);
    const auto argument = std::make_error_code(std::errc::invalid_argument);
    struct Case {
        const char* name;
        bool ir;
        filterChain::CPUBufferView view;
        std::error_code expected;
    };
    const Case cases[] = {
        {"IR as 8-bit", true, small.view(PixelType::u8c1), format},
        {"IR as colour", true, small.view(PixelType::u8c3), format},
        {"visual as 16-bit", false, small.view(PixelType::u16c1), format},
        {"IR rows past the stride", true, {small.bytes.data(), 15, 8, 4, PixelType::u16c1}, argument},
        {"visual rows past the stride", false, {small.bytes.data(), 23, 8, 4, PixelType::u8c3}, argument},
        {"IR without pixels", true, {nullptr, 16, 8, 4, PixelType::u16c1}, argument},
        {"IR of no width", true, {small.bytes.data(), 16, 0, 4, PixelType::u16c1}, argument},
        {"visual of negative height", false, {small.bytes.data(), 24, 8, -1, PixelType::u8c3}, argument},
        {"IR wider than a block holds", true, {wide.data(), 65536 * 2, 65536, 1, PixelType::u16c1}, argument},
    };
    const auto before = snapshot(image);
    const auto storedBefore = stored(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ir ? image.insertIr(c.view) : image.insertDc(c.view), c.expected);
        EXPECT_EQ(snapshot(image), before);
        EXPECT_EQ(stored(image), storedBefore);
    }
}

TEST(SysImgPixelsEmpty, IrBufferWithoutBasicDataChangesNothing) {
    SysImg image;
    const PaddedPixels pixels(8, 4, 2, 0);
    EXPECT_FALSE(image.insertIr(pixels.view(PixelType::u16c1)));
    EXPECT_FALSE(image.isImageIR());
    EXPECT_EQ(image.insertIr(pixels.view(PixelType::u8c1)),
              formats::make_error_code(errc::invalidPixelFormat));
}

}  // namespace
}  // namespace morva::formats::alpha::test
