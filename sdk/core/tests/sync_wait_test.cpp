#include "manual_future.h"

#include <morva/errors.h>
#include <morva/executor.h>
#include <morva/sync_wait.h>
#include <morva/transform.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morva {
namespace {

using testing::ManualFuture;

// A large value that counts its copies.
struct Payload {
    static inline std::atomic<int> copies{0};
    std::vector<int> data;

    explicit Payload(std::size_t size) : data(size, 7) {}
    Payload(const Payload& other) : data(other.data) { ++copies; }
    Payload(Payload&&) noexcept = default;
    Payload& operator=(const Payload& other) {
        data = other.data;
        ++copies;
        return *this;
    }
    Payload& operator=(Payload&&) noexcept = default;
};

TEST(SyncWait, ReturnsAtOnceWhenTheStartCompletes) {
    EXPECT_EQ(*syncWait(LazyFuture<int>::just(3)), 3);
    EXPECT_TRUE(syncWait(LazyFuture<void>::just()).hasValue());
}

TEST(SyncWait, WaitsForACompletionFromAnotherThread) {
    ManualFuture<int> manual;
    LazyFuture<int> future = manual.future();
    std::thread completer;
    LazyFuture<int> started([&](LazyFuture<int>::receiver_type receiver) {
        future.submit(std::move(receiver));
        completer = std::thread([&manual] { manual.complete(11); });
    });
    EXPECT_EQ(*syncWait(std::move(started)), 11);
    completer.join();
}

TEST(SyncWait, ReturnsErrorsInsteadOfThrowing) {
    const auto failure = make_error_code(live::errc::connectionTimeout);
    EXPECT_EQ(syncWait(LazyFuture<std::string>::justError(failure)).error(), failure);
    EXPECT_EQ(syncWait(LazyFuture<void>::justError(failure)).error(), failure);
}

TEST(SyncWait, ConsumesTheFutureAndRefusesAnEmptyOne) {
    LazyFuture<int> future = LazyFuture<int>::just(1);
    EXPECT_EQ(*syncWait(std::move(future)), 1);
    EXPECT_FALSE(future.valid());  // NOLINT(bugprone-use-after-move)
    EXPECT_THROW((void)syncWait(std::move(future)), std::bad_function_call);  // throws before any result
    EXPECT_THROW(future.submit([](Result<int>) {}), std::bad_function_call);
}

TEST(SyncWait, PassesOnWhatTheStartThrows) {
    LazyFuture<int> failing([](LazyFuture<int>::receiver_type) { throw std::logic_error("start"); });
    EXPECT_THROW((void)syncWait(std::move(failing)), std::logic_error);  // throws before any result
}

TEST(SyncWait, MovesLargeValuesWithoutCopying) {
    Payload::copies = 0;
    auto chain = transform(transform(LazyFuture<Payload>::just(Payload(100000)), IdentityFunction{}),
                           [](Payload&& p) { return std::move(p); });
    Result<Payload> result = syncWait(std::move(chain));
    EXPECT_EQ(result->data.size(), 100000u);
    EXPECT_EQ(Payload::copies, 0);

    auto onThread = transform(globalNewThreadExecutor().schedule(), [] { return Payload(1000); });
    EXPECT_EQ(syncWait(std::move(onThread))->data.size(), 1000u);
    EXPECT_EQ(Payload::copies, 0);
}

TEST(AsStdFuture, FulfilsThePromiseOrReportsABrokenOne) {
    ManualFuture<int> manual;
    std::future<Result<int>> future = asStdFuture(manual.future());
    std::thread completer([&manual] { manual.complete(5); });
    EXPECT_EQ(*future.get(), 5);
    completer.join();

    EXPECT_EQ(
        asStdFuture(LazyFuture<void>::justError(make_error_code(live::errc::notConnected))).get().error(),
        live::errc::notConnected);

    // A start function that drops its receiver leaves a broken promise.
    std::future<Result<int>> dropped = asStdFuture(LazyFuture<int>([](LazyFuture<int>::receiver_type) {}));
    try {
        (void)dropped.get();
        FAIL() << "no exception";
    } catch (const std::future_error& error) {
        EXPECT_EQ(error.code(), std::future_errc::broken_promise);
    }
}

TEST(NewThreadExecutor, RunsEachContinuationOnANewThreadAndJoinsOnDestruction) {
    std::atomic<int> ran{0};
    std::vector<std::thread::id> threads(4);
    {
        NewThreadExecutor executor;
        for (auto& id : threads) {
            transform(executor.schedule(), [&ran, &id] {
                id = std::this_thread::get_id();
                ++ran;
            }).submit([](Result<void>) {});
        }
        // A continuation that schedules further work while the executor is being destroyed.
        executor.schedule().submit(
            [&executor, &ran](Result<void>) { executor.schedule().submit([&ran](Result<void>) { ++ran; }); });
    }
    EXPECT_EQ(ran, 5);
    for (const auto& id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(NewThreadExecutor, AThrowingContinuationIsCollectedWithoutHarm) {
    std::atomic<bool> ran{false};
    {
        NewThreadExecutor executor;
        executor.schedule().submit([](Result<void>) { throw std::runtime_error("continuation failed"); });
        executor.schedule().submit([&ran](Result<void>) { ran = true; });
    }
    EXPECT_TRUE(ran);
}

TEST(NewThreadExecutor, GlobalExecutorIsOneInstance) {
    EXPECT_EQ(&globalNewThreadExecutor(), &globalNewThreadExecutor());
    EXPECT_TRUE(syncWait(globalNewThreadExecutor().schedule()).hasValue());
}

}  // namespace
}  // namespace morva
