// Deliveries from several threads into one filter, serialised only by the lock the output pins share; a
// filter that delivers again from inside its update takes that (recursive) lock a second time.

#include <filter_chain/pin.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_filters.h"

namespace morva::filterChain {
namespace {

// Counts without a lock of its own: only the pins' shared lock keeps the count whole.
class CountingFilter : public GenericFilter {
public:
    CountingFilter() { input = addInputPin("input", this, {}, {}, {}); }
    const char* getDescription() const override { return "counts"; }
    void release() override { delete this; }
    InputPin* input;
    long count = 0;

protected:
    FilterResult updateImpl(const Object& /*object*/, const InputPin& /*pin*/) override {
        ++count;
        return {};
    }
};

// Hands each object on twice: once under the outer delivery, once through a pin sharing its lock.
class EchoFilter : public testing::PassFilter {
public:
    EchoFilter() : echo("echo", this, StreamType{}) {}
    OutputPin echo;

protected:
    FilterResult updateImpl(const Object& object, const InputPin& pin) override {
        FilterResult result = PassFilter::updateImpl(object, pin);
        merge(result, echo.deliver(object));
        return result;
    }
};

TEST(DeliveryStress, SharedPinLockSerialisesDeliveriesIntoOneFilter) {
    constexpr int kThreads = 4;
    constexpr int kDeliveries = 2000;
    std::recursive_mutex lock;
    CountingFilter counter;
    CountingFilter echoes;
    std::vector<std::unique_ptr<EchoFilter>> echoFilters;
    std::vector<std::unique_ptr<OutputPin>> sources;
    for (int i = 0; i < kThreads; ++i) {
        sources.push_back(std::make_unique<OutputPin>("source", nullptr, StreamType{}));
        echoFilters.push_back(std::make_unique<EchoFilter>());
        sources.back()->setMutext(&lock);
        echoFilters.back()->output->setMutext(&lock);
        echoFilters.back()->echo.setMutext(&lock);
        ASSERT_TRUE(sources.back()->connect(*echoFilters.back()->input));
        // Several output pins feed one input pin; its own peer is simply the last one connected.
        ASSERT_TRUE(echoFilters.back()->output->connect(*counter.input));
        ASSERT_TRUE(echoFilters.back()->echo.connect(*echoes.input));
    }
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            BinaryDataObject object;
            for (int n = 0; n < kDeliveries; ++n) {
                failures[static_cast<std::size_t>(i)] +=
                    isReady(sources[static_cast<std::size_t>(i)]->deliver(object)) ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(failures[static_cast<std::size_t>(i)], 0) << i;
    }
    EXPECT_EQ(counter.count, kThreads * kDeliveries);
    EXPECT_EQ(echoes.count, kThreads * kDeliveries);
}

}  // namespace
}  // namespace morva::filterChain
