#include <filter_chain/cl_context.h>
#include <filter_chain/cpu_buffer.h>
#include <filter_chain/device_filters.h>
#include <filter_chain/frame_objects.h>
#include <filter_chain/pin.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>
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

// A chain from -> middle -> to, the middle filter switched off or on.
struct Chain {
    PassFilter from{"from"};
    PassFilter middle{"middle"};
    PassFilter to{"to"};
    Chain() {
        from.output->connect(*middle.input);
        middle.output->connect(*to.input);
        to.output->setActive(false);
    }
};

TEST(InputPinForwarding, AnInactiveFilterPassesOnOrDropsWhatItWouldHaveTaken) {
    enum class Forward { none, toOutput, toNothing };
    const struct {
        Forward forward;
        bool active;
        bool middleUpdated;
        bool reachesEnd;
    } cases[] = {
        {Forward::toOutput, false, false, true}, {Forward::toNothing, false, false, false},
        {Forward::none, false, true, true},      {Forward::toOutput, true, true, true},
        {Forward::toNothing, true, true, true},
    };
    for (const auto& c : cases) {
        Chain chain;
        if (c.forward != Forward::none) {
            chain.middle.input->forwardOnInactiveFilterTo(c.forward == Forward::toOutput ? chain.middle.output
                                                                                         : nullptr);
        }
        chain.middle.setActive(c.active);
        BinaryDataObject object;
        const std::vector<const Object*> expected =
            c.reachesEnd ? std::vector<const Object*>{&object} : std::vector<const Object*>{};
        EXPECT_TRUE(isReady(chain.from.output->deliver(object)));
        EXPECT_EQ(chain.middle.seen.size(), c.middleUpdated ? 1u : 0u);
        EXPECT_EQ(chain.to.seen, expected);

        chain.to.seen.clear();
        EXPECT_TRUE(isReady(chain.from.output->deliverInline(object)));
        EXPECT_EQ(chain.to.seen, expected);
    }
}

template <typename E, typename F>
void expectThrow(F&& run, const char* text) {
    try {
        run();
        ADD_FAILURE() << "nothing thrown, expected: " << text;
    } catch (const E& error) {
        EXPECT_EQ(typeid(error), typeid(E));
        EXPECT_STREQ(error.what(), text);
    }
}

TEST(InputPinForwarding, ForwardingIsSetOnceToAPinOfTheSameFilter) {
    Chain chain;
    tkv_test::LogCapture log(LogLevel::error);
    expectThrow<std::invalid_argument>(
        [&] { chain.middle.input->forwardOnInactiveFilterTo(chain.to.output); },
        "Target pin and forwarding pin must belong to the same filter");
    chain.middle.input->forwardOnInactiveFilterTo(nullptr);
    expectThrow<std::logic_error>([&] { chain.middle.input->forwardOnInactiveFilterTo(chain.middle.output); },
                                  "Pin \"input\" has already enabled passthrough");
    EXPECT_THAT(log.Texts(),
                ElementsAre(EndsWith("Target pin and forwarding pin must belong to the same filter"),
                            EndsWith("Pin \"input\" has already enabled passthrough")));
}

TEST(InputPinConversion, PixelPreferencesWithoutAConversionFilterLeaveBuffersAsTheyAreAndSaySo) {
    const struct {
        EnumFlags<DeviceType> devices;
        PixelType preferred;
        PixelType buffer;
        const char* logged;  // null: nothing logged
    } cases[] = {
        {DeviceType::cpu, PixelType::f32c1, PixelType::u16c1,
         "Pixel conversion filter is not available: 1 to 64 on device 1"},
        {DeviceType::cpu, PixelType::u16c1, PixelType::f32c1,
         "Pixel conversion filter is not available: 64 to 1 on device 1"},
        {DeviceType::cpu, PixelType::f32c1, PixelType::u8c1, nullptr},  // no conversion for the pair
        {DeviceType::cpu, PixelType::undefined, PixelType::u16c1, nullptr},
        {{}, PixelType::f32c1, PixelType::u16c1, nullptr},  // no device set: the pin looks at nothing
    };
    for (const auto& c : cases) {
        PassFilter from("from");
        PassFilter to("to", c.devices);
        to.output->setActive(false);
        to.input->setPreferredPixelType(c.preferred);
        from.output->connect(*to.input);
        CPUBuffer buffer(4, 2, c.buffer);
        tkv_test::LogCapture log(LogLevel::error);
        EXPECT_TRUE(isReady(from.output->deliver(buffer)));
        EXPECT_THAT(to.seen, ElementsAre(&buffer));
        if (c.logged != nullptr) {
            EXPECT_THAT(log.Texts(), ElementsAre(EndsWith(c.logged)));
        } else {
            EXPECT_THAT(log.Texts(), ElementsAre());
        }
    }
}

TEST(InputPinConversion, ABufferOfNoDeviceCannotBeCopied) {
    PassFilter to("to", DeviceType::cpu);
    CPUBuffer buffer(4, 2, PixelType::u16c1);
    EXPECT_EQ(
        to.input->convertBuffer(buffer, DeviceType::cpu, DeviceType::cpu, PixelType::u16c1, PixelType::u16c1),
        &buffer);
    tkv_test::LogCapture log(LogLevel::error);
    EXPECT_EQ(to.input->convertBuffer(buffer, DeviceType::undefined, DeviceType::cpu, PixelType::u16c1,
                                      PixelType::u16c1),
              nullptr);
    EXPECT_THAT(log.Texts(), ElementsAre(EndsWith("Failed to create conversion filters")));
}

class ContextFilter : public CLFilter {
public:
    const char* getDescription() const override { return "holds contexts"; }
    void release() override { delete this; }
    FilterResult compileKernels() override { return CLFilter::compileKernels(); }

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override { return {}; }
};

TEST(InputPinConversion, PropagatingContextsSkipsEmptyOnes) {
    ContextFilter from;
    ContextFilter to;
    const auto own = std::make_shared<CLContext>();
    to.setCLContext(own);
    InputPin::propagateContexts(from, to);
    EXPECT_EQ(to.getCLContext(), own);

    const auto shared = std::make_shared<CLContext>();
    from.setCLContext(shared);
    InputPin::propagateContexts(from, to);
    EXPECT_EQ(to.getCLContext(), shared);
}

}  // namespace
}  // namespace morva::filterChain
