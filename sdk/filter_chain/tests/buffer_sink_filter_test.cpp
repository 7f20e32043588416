#include <filter_chain/buffer_sink_filter.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/cpu_buffer_view.h>
#include <filter_chain/pin.h>

#include <memory>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

namespace morva::filterChain {
namespace {

using SinkPtr = std::unique_ptr<BufferSinkFilter, FilterRelease>;

SinkPtr makeSink() {
    return SinkPtr(dynamic_cast<BufferSinkFilter*>(BufferSinkFilter::create()));
}

CPUBuffer frame(std::uint64_t index, std::uint8_t fill = 0) {
    CPUBuffer buffer(4, 3, PixelType::u8c1);
    for (int y = 0; y < buffer.getHeight(); ++y) {
        std::fill_n(buffer.getData(0, y), buffer.getWidth(), fill);
    }
    buffer.setFrameId({1000, index});
    return buffer;
}

// A host buffer whose copies fail.
class FailingBuffer : public CPUBuffer {
public:
    using CPUBuffer::CPUBuffer;
    std::unique_ptr<Buffer> clone() const override { return nullptr; }
    void assign(const Buffer& /*other*/) override { throw std::runtime_error("no memory"); }
};

TEST(BufferSinkFilter, StartsEmptyAsAnInlineSink) {
    SinkPtr sink = makeSink();
    EXPECT_STREQ(sink->getName(), "BufferSinkFilter");
    EXPECT_STREQ(BufferSinkFilter::getInterfaceName(), "BufferSinkFilter");
    EXPECT_STREQ(sink->getDescription(), "A filter that receives the result of the entire filter chain.");
    EXPECT_EQ(sink->getType(), FilterType::sink);
    EXPECT_TRUE(sink->isInline());
    EXPECT_EQ(sink->getDeviceType(), DeviceType::undefined);
    EXPECT_EQ(sink->getBuffer(), nullptr);
    EXPECT_EQ(sink->getInlineBuffer(), nullptr);
    ASSERT_NE(sink->getInputPin(), nullptr);
    EXPECT_EQ(sink->getPin("input"), sink->getInputPin());
    EXPECT_TRUE(sink->getInputPin()->getDeviceTypes().empty());
}

TEST(BufferSinkFilter, KeepsTheDeliveredBufferByReference) {
    SinkPtr sink = makeSink();
    OutputPin output("output", nullptr, StreamType{});
    output.connect(*sink->getInputPin());
    CPUBuffer first = frame(1);
    CPUBuffer second = frame(1);
    EXPECT_TRUE(isReady(output.deliver(first)));
    EXPECT_EQ(sink->getBuffer(), &first);
    EXPECT_EQ(sink->getInlineBuffer(), nullptr);
    EXPECT_FALSE(sink->isDirty());

    // The same frame identity is taken once, again after the sink was marked dirty.
    EXPECT_TRUE(isReady(output.deliver(second)));
    EXPECT_EQ(sink->getBuffer(), &first);
    sink->setDirty(true);
    EXPECT_TRUE(isReady(output.deliver(second)));
    EXPECT_EQ(sink->getBuffer(), &second);

    CPUBuffer inPlace = frame(2);
    EXPECT_TRUE(isReady(output.deliverInline(inPlace)));
    EXPECT_EQ(sink->getBuffer(), &inPlace);
    EXPECT_EQ(sink->getInlineBuffer(), &inPlace);

    BinaryDataObject notABuffer;
    notABuffer.setFrameId({1, 9});
    EXPECT_TRUE(isReady(output.deliver(notABuffer)));
    EXPECT_TRUE(isReady(output.deliverInline(notABuffer)));
    EXPECT_EQ(sink->getBuffer(), &inPlace);
}

TEST(BufferSinkFilter, CopiesWhenNotInline) {
    SinkPtr sink = makeSink();
    sink->setInline(false);
    OutputPin output("output", nullptr, StreamType{});
    output.connect(*sink->getInputPin());

    CPUBuffer first = frame(1, 7);
    ASSERT_TRUE(isReady(output.deliver(first)));
    const Buffer* copy = sink->getBuffer();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &first);
    EXPECT_EQ(copy->getFrameId(), first.getFrameId());
    EXPECT_EQ(copy->getData(0, 2)[3], 7);

    // The same kind reuses the copy; its content follows the new frame.
    CPUBuffer second = frame(2, 9);
    ASSERT_TRUE(isReady(output.deliver(second)));
    EXPECT_EQ(sink->getBuffer(), copy);
    EXPECT_EQ(copy->getData(0, 0)[0], 9);
    EXPECT_EQ(copy->getFrameId(), second.getFrameId());

    // Another kind replaces it with the view's clone.
    CPUBuffer third = frame(3, 5);
    CPUBufferView view(third);
    view.setFrameId({1000, 3});
    ASSERT_FALSE(copy->isSameType(view));
    ASSERT_TRUE(isReady(output.deliver(view)));
    ASSERT_NE(sink->getBuffer(), nullptr);
    EXPECT_NE(sink->getBuffer(), &view);
    EXPECT_EQ(sink->getBuffer()->getFrameId(), view.getFrameId());
    EXPECT_EQ(sink->getBuffer()->getData(0, 1)[2], 5);

    // An in-place delivery to an inline sink drops the copy.
    sink->setInline(true);
    CPUBuffer inPlace = frame(4);
    ASSERT_TRUE(isReady(output.deliverInline(inPlace)));
    EXPECT_EQ(sink->getBuffer(), &inPlace);
}

TEST(BufferSinkFilter, FailedCopiesAreReportedAndRetried) {
    SinkPtr sink = makeSink();
    sink->setName("sink");
    sink->setInline(false);
    OutputPin output("output", nullptr, StreamType{});
    output.connect(*sink->getInputPin());

    FailingBuffer failing(4, 3, PixelType::u8c1);
    failing.setFrameId({1000, 1});
    {
        tkv_test::LogCapture log(LogLevel::error);
        const FilterResult result = output.deliver(failing);  // clone gives null
        EXPECT_EQ(result.code, make_error_code(errc::filterExecutionFailed));
        EXPECT_EQ(result.filter, sink.get());
        EXPECT_EQ(sink->getBuffer(), nullptr);
        EXPECT_TRUE(sink->isDirty());
        EXPECT_THAT(log.Texts(), ::testing::ElementsAre(
                                     ::testing::EndsWith("Filter \"sink\" failed: Filter execution failed")));
    }
    // A copy of the same kind exists once a good frame came; assigning into it throws.
    struct AssignFails : FailingBuffer {
        using FailingBuffer::FailingBuffer;
        std::unique_ptr<Buffer> clone() const override {
            return std::make_unique<AssignFails>(4, 3, PixelType::u8c1);
        }
        bool isSameType(const Buffer& other) const override {
            return dynamic_cast<const AssignFails*>(&other);
        }
    };
    AssignFails good(4, 3, PixelType::u8c1);
    good.setFrameId({1000, 2});
    ASSERT_TRUE(isReady(output.deliver(good)));
    AssignFails next(4, 3, PixelType::u8c1);
    next.setFrameId({1000, 3});
    tkv_test::LogCapture quiet(LogLevel::off);
    EXPECT_EQ(output.deliver(next).code, make_error_code(errc::filterExecutionFailed));
    EXPECT_EQ(sink->getBuffer(), nullptr);
}

}  // namespace
}  // namespace morva::filterChain
