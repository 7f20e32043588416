#include <filter_chain/cpu_buffer_view.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <filter_chain/cpu_buffer.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

// A 4 x 3 u8c1 image in rows of 6 bytes, numbered from 1.
struct Image {
    std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(18);
        std::iota(b.begin(), b.end(), std::uint8_t{1});
        return b;
    }();
    CPUBufferView view() const { return {bytes.data(), 6, 4, 3, PixelType::u8c1}; }
    CPUBufferSpan span() { return {bytes.data(), 6, 4, 3, PixelType::u8c1}; }
};

struct AreaCase {
    int x, y, width, height;
    bool inside;
};

class SubArea : public testing::TestWithParam<AreaCase> {};

TEST_P(SubArea, PointsIntoTheParentOrThrows) {
    const AreaCase& c = GetParam();
    Image image;
    CPUBuffer owner(image.view());
    const CPUBuffer& constOwner = owner;
    if (c.inside) {
        const CPUBufferView view = constOwner.subarea(c.x, c.y, c.width, c.height);
        EXPECT_EQ(view.getData(), constOwner.getData(c.x, c.y));
        EXPECT_EQ(owner.subarea(c.x, c.y, c.width, c.height).getData(), owner.getData(c.x, c.y));
        const CPUBufferView ofView = image.view().subarea(c.x, c.y, c.width, c.height);
        EXPECT_EQ(ofView.getData(), image.bytes.data() + c.y * 6 + c.x);
        EXPECT_EQ(ofView.getSize(), (Size{c.width, c.height}));
        return;
    }
    try {
        (void)constOwner.subarea(c.x, c.y, c.width, c.height);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Subview must be smaller than its parent");
    }
    EXPECT_THROW((void)owner.subarea(c.x, c.y, c.width, c.height), std::out_of_range);
    EXPECT_THROW((void)image.span().subarea(c.x, c.y, c.width, c.height), std::out_of_range);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, SubArea,
                         testing::Values(AreaCase{0, 0, 4, 3, true}, AreaCase{0, 0, 0, 0, true},
                                         AreaCase{4, 3, 0, 0, true}, AreaCase{1, 1, 2, 2, true},
                                         AreaCase{1, 0, 4, 1, false}, AreaCase{-1, 0, 1, 1, false},
                                         AreaCase{0, 2, 1, 2, false}, AreaCase{0, 0, -1, 1, false}));

TEST(SubArea, KeepsFrameIndexAndColourSpaceWithANewTimeStamp) {
    Image image;
    CPUBufferSpan span = image.span();
    span.setFrameId({1, 12});
    span.setColorSpace(ColorSpaceType::gray);
    const CPUBufferSpan area = span.subarea(1, 1, 2, 2);
    EXPECT_EQ(area.getFrameIndex(), 12u);
    EXPECT_GT(area.getTimeStamp(), 1);
    EXPECT_EQ(area.getColorSpace(), ColorSpaceType::gray);
    EXPECT_EQ(area.getStride(), 6);
    area.getDataMutable(1, 1)[0] = 0;
    EXPECT_EQ(image.bytes[2 * 6 + 2], 0);
    const CPUBufferView asView = span;
    EXPECT_EQ(asView.getFrameId(), span.getFrameId());
}

TEST(CpuBufferView, NeverHandsOutWritableMemoryNorChangesSize) {
    Image image;
    CPUBuffer owner(image.view());
    CPUBufferView view = owner;
    EXPECT_EQ(view.getData(), nullptr);
    EXPECT_EQ(view.getData(1, 1), nullptr);
    EXPECT_EQ(std::as_const(view).getData(), owner.getData());
    try {
        (void)view.create(1, 1, PixelType::u8c1);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Invalid operation");
    }
    EXPECT_THROW((void)view.upload(image.bytes.data(), 6, 4, 3, PixelType::u8c1), std::logic_error);
    EXPECT_THROW((void)image.span().create(4, 3, PixelType::u8c1), std::logic_error);
    EXPECT_THROW((void)image.span().upload(image.bytes.data(), 6, 0, 0, 1, 1, 4, 3, PixelType::u8c1),
                 std::logic_error);
}

TEST(CpuBufferView, CloneIsAnIndependentOwningCopy) {
    Image image;
    const std::unique_ptr<Buffer> clone = image.view().clone();
    image.bytes[0] = 99;
    EXPECT_EQ(clone->getData()[0], 1);
    EXPECT_TRUE(clone->isSameType(CPUBuffer()));
    std::vector<std::uint8_t> out(12);
    ASSERT_TRUE(image.view().download(out.data(), 4, 0, 0));
    EXPECT_EQ(out[4], 7);
}

TEST(CpuBufferSpan, UploadNeedsTheExactGeometry) {
    Image image;
    CPUBufferSpan span = image.span();
    const std::vector<std::uint8_t> source(24, 0xAB);
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_EQ(span.upload(source.data(), 8, 4, 3, PixelType::u16c1).error(), std::errc::invalid_argument);
    EXPECT_THAT(log.Texts(),
                testing::ElementsAre(testing::EndsWith(
                    "] CPUBufferSpan requires exact match in width(4 [4]), height(3 [3]) and pixel "
                    "type(PixelType::u8c1 [PixelType::u16c1])")));
    EXPECT_EQ(image.bytes[0], 1);
    // A wider source pitch copies the span's stride per row.
    ASSERT_TRUE(span.upload(source.data(), 8, 4, 3, PixelType::u8c1));
    EXPECT_EQ(image.bytes, std::vector<std::uint8_t>(18, 0xAB));
    span.zero();
    EXPECT_EQ(image.bytes, std::vector<std::uint8_t>(18, 0));
}

}  // namespace
}  // namespace morva::filterChain
