#include <filter_chain/buffer_factory.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/pin.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tkv_testing/log_capture.h>

#include "test_filters.h"

namespace morva::filterChain {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using testing::PassFilter;

TEST(PinConnect, MismatchesWarnFromBothSidesButConnect) {
    const EnumFlags<DeviceType> cpu = DeviceType::cpu;
    const EnumFlags<DeviceType> cl = DeviceType::gpuOpencl;
    const struct {
        EnumFlags<DeviceType> outputDevices;
        EnumFlags<PixelType> outputPixels;
        EnumFlags<DeviceType> inputDevices;
        EnumFlags<PixelType> inputPixels;
        std::vector<std::string> lines;
    } cases[] = {
        {cpu,
         {},
         cl,
         {},
         {"Pins output ([DeviceType::cpu]) and input ([DeviceType::gpuOpencl]) differs",
          "Pins input ([DeviceType::gpuOpencl]) and output ([DeviceType::cpu]) differs"}},
        {cpu | cl, {}, cpu, {}, {}},
        {{}, {}, cl, {}, {}},
        {cpu,
         PixelType::u16c1,
         cpu,
         EnumFlags<PixelType>(PixelType::u8c1) | PixelType::f32c1,
         {"Pins output ([PixelType::u16c1]) and input ([PixelType::u8c1, PixelType::f32c1]) differs",
          "Pins input ([PixelType::u8c1, PixelType::f32c1]) and output ([PixelType::u16c1]) differs"}},
    };
    for (const auto& c : cases) {
        OutputPin output("output", nullptr, c.outputDevices, c.outputPixels, {});
        InputPin input("input", nullptr, c.inputDevices, c.inputPixels, {});
        tkv_test::LogCapture log(LogLevel::warn);
        EXPECT_TRUE(output.connect(input));
        EXPECT_EQ(output.getConnected(), &input);
        EXPECT_EQ(input.getConnected(), &output);
        std::vector<std::string> texts = log.Texts();
        ASSERT_EQ(texts.size(), c.lines.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_THAT(texts[i], EndsWith("[warning] " + c.lines[i]));
        }
    }
}

TEST(PinConnect, NullRefusedDisconnectOneSided) {
    OutputPin output("output", nullptr, StreamType{});
    InputPin input("input", nullptr, StreamType{});
    InputPin other("other", nullptr, StreamType{});
    ASSERT_TRUE(output.connect(input));
    EXPECT_FALSE(output.connect(nullptr));
    EXPECT_FALSE(output.receiveConnection(nullptr));
    EXPECT_EQ(output.getConnected(), &input);

    output.disconnect();
    EXPECT_FALSE(output.isConnected());
    EXPECT_EQ(input.getConnected(), &output);

    // Reconnecting overwrites without telling the old peer.
    ASSERT_TRUE(input.connect(output));
    ASSERT_TRUE(output.connect(other));
    EXPECT_EQ(input.getConnected(), &output);
    EXPECT_EQ(output.getConnected(), &other);
}

TEST(PinConnect, AvailableNeedsBothSidesActive) {
    OutputPin output("output", nullptr, StreamType{});
    InputPin input("input", nullptr, StreamType{});
    EXPECT_FALSE(output.isAvailable());
    output.connect(input);
    EXPECT_TRUE(output.isAvailable());
    input.setActive(false);
    EXPECT_FALSE(output.isAvailable());
    EXPECT_FALSE(input.isAvailable());
}

// source -> a -> b -> c -> sink, objects handed on by address.
struct Chain {
    PassFilter source{"source"};
    PassFilter a{"a"};
    PassFilter b{"b"};
    PassFilter c{"c"};
    PassFilter sink{"sink"};
    Chain() {
        EXPECT_TRUE(source.output->connect(*a.input));
        EXPECT_TRUE(a.output->connect(*b.input));
        EXPECT_TRUE(b.output->connect(*c.input));
        EXPECT_TRUE(c.output->connect(*sink.input));
    }
};

TEST(PinDelivery, ReachesTheEndOfAChainUnchanged) {
    Chain chain;
    chain.a.setInline(true);
    BinaryDataObject object;
    // The sink's output is not connected: the last step reports it, naming the sink.
    FilterResult result = chain.source.output->deliver(object);
    EXPECT_EQ(result.code, make_error_code(errc::outputPinDisconnected));
    EXPECT_EQ(result.filter, &chain.sink);
    for (const PassFilter* filter : {&chain.a, &chain.b, &chain.c, &chain.sink}) {
        EXPECT_THAT(filter->seen, ElementsAre(&object)) << filter->getName();
    }

    chain.sink.output->setActive(false);
    EXPECT_TRUE(isReady(chain.source.output->deliverInline(object)));
    EXPECT_EQ(chain.sink.seen.size(), 2u);
    // Only the inline filter takes the in-place path; it hands the object on in place, the next one not.
    EXPECT_EQ(chain.a.inlineCalls, 1);
    EXPECT_EQ(chain.b.inlineCalls, 0);
}

TEST(PinDelivery, FailuresComeBackNamingTheFailingFilter) {
    struct ThrowingFilter : PassFilter {
        FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override {
            throw std::system_error(make_error_code(errc::bufferEmpty));
        }
    };
    Chain chain;
    chain.sink.output->setActive(false);
    chain.b.failure = make_error_code(errc::invalidFrame);
    BinaryDataObject object;
    FilterResult result = chain.source.output->deliver(object);
    EXPECT_EQ(result.code, make_error_code(errc::invalidFrame));
    EXPECT_EQ(result.filter, &chain.b);
    EXPECT_TRUE(chain.c.seen.empty());

    ThrowingFilter thrower;
    chain.b.output->connect(*thrower.input);
    chain.b.failure.clear();
    result = chain.source.output->deliver(object);
    EXPECT_EQ(result.code, make_error_code(errc::bufferEmpty));
    EXPECT_EQ(result.filter, &thrower);
}

TEST(PinDelivery, InactiveAndDisconnectedPins) {
    PassFilter from("from");
    PassFilter to("to");
    BinaryDataObject object;
    {
        tkv_test::LogCapture log(LogLevel::error);
        FilterResult result = from.output->deliver(object);
        EXPECT_EQ(result.code, make_error_code(errc::outputPinDisconnected));
        EXPECT_EQ(result.filter, &from);
        EXPECT_TRUE(log.Texts().empty());
        result = from.output->deliverInline(object);
        EXPECT_EQ(result.code, make_error_code(errc::outputPinDisconnected));
        EXPECT_THAT(log.Texts(),
                    ElementsAre(EndsWith(
                        "Filter \"from\" could not deliver on pin \"output\" since it's disconnected")));
    }
    from.output->connect(*to.input);
    to.output->setActive(false);
    from.output->setActive(false);
    EXPECT_TRUE(isReady(from.output->deliver(object)));
    EXPECT_TRUE(to.seen.empty());
    from.output->setActive(true);
    to.input->setActive(false);
    EXPECT_TRUE(isReady(from.output->deliver(object)));
    EXPECT_TRUE(to.seen.empty());
}

TEST(PinDelivery, BuffersOnUnacceptedDevicesAreDropped) {
    PassFilter from("from");
    PassFilter to("to", DeviceType::gpuOpencl);
    PassFilter any("any", EnumFlags<DeviceType>(DeviceType::cpu) | DeviceType::gpuOpencl);
    to.output->setActive(false);
    any.output->setActive(false);
    CPUBuffer buffer(4, 2, PixelType::u16c1);
    from.output->connect(*to.input);
    {
        tkv_test::LogCapture log(LogLevel::error);
        EXPECT_TRUE(isReady(from.output->deliver(buffer)));
        EXPECT_TRUE(to.seen.empty());
        EXPECT_THAT(log.Texts(), ElementsAre(EndsWith("Failed to create conversion filters"),
                                             EndsWith("Failed to convert the input buffer of type: 1 to 4")));
    }
    // Objects that are no buffer pass whatever the device set.
    BinaryDataObject object;
    EXPECT_TRUE(isReady(from.output->deliver(object)));
    EXPECT_THAT(to.seen, ElementsAre(&object));

    from.output->connect(*any.input);
    EXPECT_TRUE(isReady(from.output->deliver(buffer)));
    EXPECT_THAT(any.seen, ElementsAre(&buffer));
}

TEST(PinWait, WaitsOnThePeersFilterThenItsOwn) {
    struct WaitingFilter : PassFilter {
        using PassFilter::PassFilter;
        FilterResult waitForFinish() override {
            ++waits;
            return {waitResult, this};
        }
        int waits = 0;
        std::error_code waitResult;
    };
    WaitingFilter from("from");
    WaitingFilter to("to");
    from.output->connect(*to.input);
    EXPECT_TRUE(isReady(from.output->waitForFinish()));
    EXPECT_EQ(from.waits, 1);
    EXPECT_EQ(to.waits, 1);

    to.waitResult = make_error_code(errc::invalidFrame);
    const FilterResult result = from.output->waitForFinish();
    EXPECT_EQ(result.code, make_error_code(errc::invalidFrame));
    EXPECT_EQ(result.filter, &to);
    EXPECT_EQ(from.waits, 1);  // a failure on the connected side stops the wait
}

CPUBuffer bufferOn(DeviceType device) {
    CPUBuffer buffer(2, 2, PixelType::u8c1);
    buffer.changeDeviceType(device);
    return buffer;
}

TEST(OutputBufferPin, AttachingChecksTheDevice) {
    const struct {
        EnumFlags<DeviceType> pinDevices;
        DeviceType bufferDevice;
        const char* error;  // null: attached
    } cases[] = {
        {DeviceType::gpuOpencl, DeviceType::cpuOpencl, nullptr},
        {DeviceType::cpuOpencl, DeviceType::gpuOpencl, nullptr},
        {DeviceType::gpuOpencl, DeviceType::cpu, "device type is a mismatch"},
        {DeviceType::cpu, DeviceType::cpu, nullptr},
        {DeviceType::cpu, DeviceType::gpuOpencl, "device type is a mismatch"},
        {EnumFlags<DeviceType>(DeviceType::cpu) | DeviceType::gpuOpencl, DeviceType::cpu, nullptr},
    };
    for (const auto& c : cases) {
        OutputBufferPin pin("output", nullptr, c.pinDevices, {}, {});
        CPUBuffer buffer = bufferOn(c.bufferDevice);
        if (c.error == nullptr) {
            pin.attachBuffer(&buffer);
            EXPECT_EQ(&pin.getBuffer(), &buffer);
        } else {
            try {
                pin.attachBuffer(&buffer);
                ADD_FAILURE() << "attached, expected " << c.error;
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
        }
    }
    OutputBufferPin pin("output", nullptr, DeviceType::cpu, {}, {});
    try {
        pin.attachBuffer(nullptr);
        ADD_FAILURE() << "attached null";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "buffer is nullptr");
    }
}

TEST(OutputBufferPin, DeliversItsOwnBufferUnlessOneIsAttached) {
    PassFilter sink("sink");
    sink.output->setActive(false);
    OutputBufferPin pin("output", nullptr, DeviceType::cpu, {}, {});
    pin.connect(*sink.input);
    Buffer& own = pin.getBuffer();
    EXPECT_EQ(own.getDeviceType(), DeviceType::cpu);
    EXPECT_TRUE(own.isEmpty());
    CPUBuffer attached(2, 2, PixelType::u8c1);
    EXPECT_TRUE(isReady(pin.deliverBuffer()));
    pin.attachBuffer(&attached);
    EXPECT_TRUE(isReady(pin.deliverBufferInline()));
    pin.detachBuffer();
    EXPECT_TRUE(isReady(pin.deliverBuffer()));
    EXPECT_THAT(sink.seen, ElementsAre(&own, &attached, &own));
}

TEST(OutputBufferPin, DevicesWithoutBuffersReportTheirBackEnd) {
    const std::pair<DeviceType, errc> cases[] = {
        {DeviceType::gpuMetal, errc::metalNotSupported},
        {DeviceType::gpuCuda, errc::cudaNotSupported},
        {DeviceType::undefined, errc::invalidBufferDeviceType},
    };
    for (const auto& [device, code] : cases) {
        EXPECT_EQ(BufferFactory::instance().create(device), nullptr);
        OutputBufferPin pin("output", nullptr, device, {}, {});
        try {
            pin.getBuffer();
            ADD_FAILURE() << "a buffer for " << device;
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), make_error_code(code));
        }
    }
    // The stream-type form takes the owner's device.
    PassFilter generic;
    OutputBufferPin pin("output", &generic, StreamType{DeviceType::cpu, {}, {}});
    EXPECT_EQ(pin.getBufferDeviceType(), DeviceType::undefined);
}

}  // namespace
}  // namespace morva::filterChain
