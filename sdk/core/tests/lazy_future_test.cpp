#include "manual_future.h"

#include <morva/errors.h>
#include <morva/lazy_future.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace morva {
namespace {

using testing::Recorder;

TEST(LazyFuture, NothingRunsBeforeSubmitAndTheStartRunsOnTheSubmittingThread) {
    int starts = 0;
    std::thread::id startThread;
    LazyFuture<int> future([&](LazyFuture<int>::receiver_type receiver) {
        ++starts;
        startThread = std::this_thread::get_id();
        receiver(7);
    });
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(future.valid());

    Recorder<int> recorder;
    future.submit(recorder.receiver());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startThread, std::this_thread::get_id());
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(**recorder.last, 7);
    EXPECT_FALSE(future.valid());
}

TEST(LazyFuture, EmptyOrSubmittedFutureThrowsAndDropsTheReceiverUncalled) {
    LazyFuture<int> future = LazyFuture<int>::just(1);
    Recorder<int> first;
    future.submit(first.receiver());

    auto sentinel = std::make_shared<int>();
    std::weak_ptr<int> watch = sentinel;
    bool called = false;
    EXPECT_THROW(future.submit([&called, owned = std::move(sentinel)](Result<int>) { called = true; }),
                 std::bad_function_call);
    EXPECT_FALSE(called);
    EXPECT_TRUE(watch.expired());

    LazyFuture<void> empty;
    EXPECT_THROW(empty.submit([](Result<void>) {}), std::bad_function_call);
}

TEST(LazyFuture, SubmitReleasesTheReceiverAndTheStartFunctionBeforeReturning) {
    auto receiverSentinel = std::make_shared<int>();
    auto startSentinel = std::make_shared<int>();
    std::weak_ptr<int> receiverWatch = receiverSentinel;
    std::weak_ptr<int> startWatch = startSentinel;
    // The start function keeps the receiver uncalled; both must be gone once submit returns.
    LazyFuture<int> future([owned = std::move(startSentinel)](LazyFuture<int>::receiver_type) {});
    future.submit([owned = std::move(receiverSentinel)](Result<int>) {});
    EXPECT_TRUE(receiverWatch.expired());
    EXPECT_TRUE(startWatch.expired());
}

TEST(LazyFuture, StartFunctionExceptionsReachTheSubmitter) {
    LazyFuture<int> future([](LazyFuture<int>::receiver_type) { throw std::runtime_error("start failed"); });
    Recorder<int> recorder;
    EXPECT_THROW(future.submit(recorder.receiver()), std::runtime_error);
    EXPECT_EQ(recorder.calls, 0);
}

TEST(LazyFuture, ReadyMadeFuturesDeliverOnceAtSubmission) {
    Recorder<std::string> value;
    LazyFuture<std::string>::just("text").submit(value.receiver());
    EXPECT_EQ(value.calls, 1);
    EXPECT_EQ(**value.last, "text");

    Recorder<void> done;
    LazyFuture<void>::just().submit(done.receiver());
    EXPECT_EQ(done.calls, 1);
    EXPECT_TRUE(done.last->hasValue());

    Recorder<std::unique_ptr<int>> moveOnly;
    LazyFuture<std::unique_ptr<int>>::just(std::make_unique<int>(5)).submit(moveOnly.receiver());
    EXPECT_EQ(***moveOnly.last, 5);

    Recorder<int> fromResult;
    LazyFuture<int>::justResult(Result<int>(live::errc::corruptFrame)).submit(fromResult.receiver());
    EXPECT_EQ(fromResult.last->error(), live::errc::corruptFrame);
}

TEST(LazyFuture, JustErrorKeepsTheCode) {
    const std::error_code code = make_error_code(live::errc::upgradingFirmware);
    Recorder<double> failed;
    LazyFuture<double>::justError(code).submit(failed.receiver());
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.last->error(), code);
    EXPECT_EQ(&failed.last->error().category(), &live::cameraCategory());
}

TEST(LazyFuture, JustErrorWithoutAnErrorIsRefusedForValueTypes) {
    Recorder<int> zero;
    try {
        LazyFuture<int>::justError(std::error_code()).submit(zero.receiver());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ec must contain an actual error");
    }
    EXPECT_EQ(zero.calls, 0);
}

TEST(LazyFuture, JustErrorWithoutAnErrorIsAValueForVoid) {
    Recorder<void> voidZero;
    LazyFuture<void>::justError(std::error_code()).submit(voidZero.receiver());
    EXPECT_EQ(voidZero.calls, 1);
    EXPECT_TRUE(voidZero.last->hasValue());
}

TEST(LazyFuture, EmptyReceiverThrowsBadFunctionCall) {
    EXPECT_THROW(LazyFuture<int>::just(1).submit(LazyFuture<int>::receiver_type()), std::bad_function_call);
}

}  // namespace
}  // namespace morva
