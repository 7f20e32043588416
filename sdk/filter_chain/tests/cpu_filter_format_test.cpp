#include <vector>

#include <gtest/gtest.h>

#include <filter_chain/cpu_buffer.h>
#include <filter_chain/device_filters.h>
#include <filter_chain/pin.h>

namespace morva::filterChain {
namespace {

// Follows its input format as a concrete host filter does, and notes what its reset saw.
class FormatFollowingFilter : public CPUFilter {
public:
    FormatFollowingFilter() { input = addInputPin("input", this, DeviceType::cpu, {}, {}); }
    const char* getDescription() const override { return "follows the input format"; }
    void release() override { delete this; }
    void reset() override {
        ++resets;
        dirtyAtReset = isDirty();
        rememberedAtReset = {getPreviousWidth(), getPreviousHeight(), getPreviousPixelType()};
    }

    struct Format {
        int width;
        int height;
        PixelType pixelType;
        bool operator==(const Format&) const = default;
    };

    InputPin* input;
    int resets = 0;
    bool dirtyAtReset = false;
    Format rememberedAtReset{};
    bool dirtyInUpdate = false;
    Format rememberedInUpdate{};

protected:
    FilterResult updateImpl(const Object& object, const InputPin& /*pin*/) override {
        const auto& buffer = dynamic_cast<const Buffer&>(object);
        preProcessing(buffer);
        dirtyInUpdate = isDirty();
        rememberedInUpdate = {getPreviousWidth(), getPreviousHeight(), getPreviousPixelType()};
        postProcessing(buffer);
        return {};
    }
};

TEST(CPUFilterFormat, ResetsOnEveryChangeOfSizeOrPixelType) {
    using Format = FormatFollowingFilter::Format;
    struct Frame {
        Format format;
        bool resets;
    };
    const std::vector<Frame> frames = {
        {{4, 3, PixelType::u8c1}, true},    // the first frame always counts as a change
        {{4, 3, PixelType::u8c1}, false},   // same format
        {{4, 3, PixelType::u16c1}, true},   // same size, another pixel type
        {{5, 3, PixelType::u16c1}, true},   // another width
        {{5, 4, PixelType::u16c1}, true},   // another height
        {{5, 4, PixelType::u16c1}, false},  // same again
        {{4, 5, PixelType::u16c1}, true},   // width and height swapped
    };

    FormatFollowingFilter filter;
    EXPECT_EQ(filter.getPreviousWidth(), 0);
    EXPECT_EQ(filter.getPreviousHeight(), 0);
    EXPECT_EQ(filter.getPreviousPixelType(), PixelType::undefined);

    Format remembered{0, 0, PixelType::undefined};
    int resets = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const Frame& frame = frames[i];
        filter.setDirty(false);
        const CPUBuffer buffer(frame.format.width, frame.format.height, frame.format.pixelType);
        ASSERT_TRUE(isReady(filter.update(buffer, *filter.input)));

        resets += frame.resets ? 1 : 0;
        EXPECT_EQ(filter.resets, resets);
        EXPECT_EQ(filter.dirtyInUpdate, frame.resets);
        if (frame.resets) {
            // reset runs before the dirty mark, and the old format is still remembered during the update.
            EXPECT_FALSE(filter.dirtyAtReset);
            EXPECT_EQ(filter.rememberedAtReset, remembered);
        }
        EXPECT_EQ(filter.rememberedInUpdate, remembered);

        remembered = frame.format;
        EXPECT_FALSE(filter.isDirty());
        EXPECT_EQ(
            (Format{filter.getPreviousWidth(), filter.getPreviousHeight(), filter.getPreviousPixelType()}),
            remembered);
    }
}

TEST(CPUFilterFormat, SettersChangeWhatCountsAsTheLastFormat) {
    FormatFollowingFilter filter;
    filter.setPreviousWidth(8);
    filter.setPreviousHeight(2);
    filter.setPreviousPixelType(PixelType::f32c1);
    filter.setDirty(false);

    filter.preProcessing(CPUBuffer(8, 2, PixelType::f32c1));
    EXPECT_EQ(filter.resets, 0);
    EXPECT_FALSE(filter.isDirty());

    filter.preProcessing(CPUBuffer(8, 2, PixelType::u8c3));
    EXPECT_EQ(filter.resets, 1);
    EXPECT_TRUE(filter.isDirty());
    // preProcessing leaves the remembered format alone.
    EXPECT_EQ(filter.getPreviousPixelType(), PixelType::f32c1);
}

}  // namespace
}  // namespace morva::filterChain
