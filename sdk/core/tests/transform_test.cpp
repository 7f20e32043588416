#include "manual_future.h"

#include <morva/errors.h>
#include <morva/executor.h>
#include <morva/sync_wait.h>
#include <morva/transform.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace morva {
namespace {

using testing::ManualFuture;
using testing::Recorder;

TEST(Transform, MapsValuesThroughAChainOfAnyCallables) {
    auto suffix = std::make_unique<std::string>("!");
    auto future = transform(transform(transform(LazyFuture<int>::just(20), [](int v) { return v + 1; }),
                                      [](int v) { return std::to_string(v); }),
                            [suffix = std::move(suffix)](std::string text) { return text + *suffix; });
    static_assert(std::is_same_v<decltype(future), LazyFuture<std::string>>);
    EXPECT_EQ(*syncWait(std::move(future)), "21!");

    auto identity = transform(LazyFuture<std::string>::just("same"), IdentityFunction{});
    static_assert(std::is_same_v<decltype(identity), LazyFuture<std::string>>);
    EXPECT_EQ(*syncWait(std::move(identity)), "same");
}

TEST(Transform, VoidSourcesAndVoidSteps) {
    int ran = 0;
    auto future =
        transform(transform(LazyFuture<void>::just(), [&ran] { return ++ran; }), [&ran](int) { ++ran; });
    static_assert(std::is_same_v<decltype(future), LazyFuture<void>>);
    EXPECT_TRUE(syncWait(std::move(future)).hasValue());
    EXPECT_EQ(ran, 2);
}

TEST(Transform, ErrorsPassThroughWithoutCallingTheStep) {
    bool called = false;
    auto future =
        transform(LazyFuture<int>::justError(make_error_code(live::errc::notConnected)), [&called](int v) {
            called = true;
            return v;
        });
    EXPECT_EQ(syncWait(std::move(future)).error(), live::errc::notConnected);
    EXPECT_FALSE(called);
}

TEST(Transform, StepFailuresBecomeTheResultsError) {
    auto throwsRange = transform(LazyFuture<int>::just(1), [](int) -> int { throw std::out_of_range("x"); });
    EXPECT_EQ(syncWait(std::move(throwsRange)).error(), std::errc::invalid_argument);

    auto throwsSystem = transform(LazyFuture<void>::just(), [] {
        throw std::system_error(make_error_code(live::errc::nucInProgress));
    });
    EXPECT_EQ(syncWait(std::move(throwsSystem)).error(), live::errc::nucInProgress);

    auto returnsError = transform(LazyFuture<int>::just(1),
                                  [](int) { return Result<std::string>(live::errc::corruptFrame); });
    static_assert(std::is_same_v<decltype(returnsError), LazyFuture<std::string>>);
    EXPECT_EQ(syncWait(std::move(returnsError)).error(), live::errc::corruptFrame);

    // An empty std::function converter throws bad_function_call inside the guard.
    auto emptyConverter = transform(LazyFuture<int>::just(1), std::function<int(int)>());
    EXPECT_EQ(syncWait(std::move(emptyConverter)).error(), errcode::internalError);
}

TEST(Transform, CopiesTheConverterSoTheCallersObjectMayGo) {
    LazyFuture<int> future;
    {
        std::function<int(int)> converter = [](int v) { return v * 3; };
        future = transform(LazyFuture<int>::just(2), converter);
    }
    EXPECT_EQ(*syncWait(std::move(future)), 6);
}

TEST(Transform, StartsTheSourceOnlyOnSubmitAndNeverWhenDestroyedUnsubmitted) {
    ManualFuture<int> source;
    {
        auto unsubmitted = transform(source.future(), [](int v) { return v; });
    }
    EXPECT_FALSE(source.started());

    auto future = transform(source.future(), [](int v) { return v * 2; });
    EXPECT_FALSE(source.started());
    Recorder<int> recorder;
    future.submit(recorder.receiver());
    EXPECT_TRUE(source.started());
    EXPECT_EQ(recorder.calls, 0);
    source.complete(21);
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(**recorder.last, 42);

    // An empty source is reported to the submitter; the receiver is never called.
    Recorder<int> never;
    EXPECT_THROW(transform(LazyFuture<int>(), IdentityFunction{}).submit(never.receiver()),
                 std::bad_function_call);
    EXPECT_EQ(never.calls, 0);
}

TEST(Transform, StepRunsOnTheThreadThatDeliveredTheValue) {
    auto future = transform(globalNewThreadExecutor().schedule(), [] { return std::this_thread::get_id(); });
    const auto stepThread = syncWait(std::move(future)).value();
    EXPECT_NE(stepThread, std::this_thread::get_id());
}

TEST(Transform, OnlyTheConverterIsGuarded) {
    auto receiver = detail::makeTransformingReceiver<int>(
        move_only_function<void(Result<int>)>([](Result<int>) { throw std::runtime_error("downstream"); }),
        [](int v) { return v; });
    EXPECT_THROW(receiver(Result<int>(1)), std::runtime_error);
}

TEST(TryTransform, StepSeesErrorsAndCanRecover) {
    auto recovered = tryTransform(LazyFuture<int>::justError(make_error_code(live::errc::notConnected)),
                                  [](Result<int> r) { return r.hasError() ? -1 : *r; });
    EXPECT_EQ(*syncWait(std::move(recovered)), -1);

    auto throwing = tryTransform(LazyFuture<int>::just(1), [](Result<int>) -> int { throw 42; });
    EXPECT_EQ(syncWait(std::move(throwing)).error(), errcode::internalError);
}

TEST(TransformUnwrap, ChainsTheNextFuture) {
    ManualFuture<std::string> inner;
    auto future = transformUnwrap(LazyFuture<int>::just(3), [&inner](int v) {
        EXPECT_EQ(v, 3);
        return inner.future();
    });
    Recorder<std::string> recorder;
    future.submit(recorder.receiver());
    EXPECT_TRUE(inner.started());
    inner.complete(std::string("inner"));
    EXPECT_EQ(**recorder.last, "inner");

    auto fromVoid = transformUnwrap(LazyFuture<void>::just(), [] { return LazyFuture<int>::just(9); });
    EXPECT_EQ(*syncWait(std::move(fromVoid)), 9);
}

TEST(TransformUnwrap, FailuresOfSourceContinuationOrNextFuture) {
    bool called = false;
    auto sourceError = transformUnwrap(LazyFuture<int>::justError(make_error_code(live::errc::notConnected)),
                                       [&called](int) {
                                           called = true;
                                           return LazyFuture<int>::just(1);
                                       });
    EXPECT_EQ(syncWait(std::move(sourceError)).error(), live::errc::notConnected);
    EXPECT_FALSE(called);

    auto throwing = transformUnwrap(LazyFuture<int>::just(1),
                                    [](int) -> LazyFuture<int> { throw std::invalid_argument("bad"); });
    EXPECT_EQ(syncWait(std::move(throwing)).error(), std::errc::invalid_argument);

    auto nextError = transformUnwrap(LazyFuture<int>::just(1), [](int) {
        return LazyFuture<int>::justError(make_error_code(live::errc::corruptFrame));
    });
    EXPECT_EQ(syncWait(std::move(nextError)).error(), live::errc::corruptFrame);

    // An empty next future would otherwise leave the wait hanging for ever.
    auto emptyNext = transformUnwrap(LazyFuture<int>::just(1), [](int) { return LazyFuture<int>(); });
    EXPECT_EQ(syncWait(std::move(emptyNext)).error(), errcode::internalError);
}

// The next future's start may fail (no thread could be made) on a thread nobody watches: the failure must
// still reach the receiver, once, and a receiver that ran and threw keeps its exception.
TEST(TransformUnwrap, ANextFutureWhoseStartThrowsFailsTheChain) {
    const auto throwingStart = [] {
        return LazyFuture<int>([](LazyFuture<int>::receiver_type) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
    };
    auto onThread = transformUnwrap(globalNewThreadExecutor().schedule(), throwingStart);
    const auto outcome = asStdFuture(std::move(onThread)).get();
    EXPECT_EQ(outcome.error(), std::errc::resource_unavailable_try_again);

    auto retried = tryTransformUnwrap(LazyFuture<int>::just(1), [&](Result<int>) { return throwingStart(); });
    Recorder<int> recorder;
    retried.submit(recorder.receiver());
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.last->error(), std::errc::resource_unavailable_try_again);

    // Delivered first, then thrown: the receiver is not called again.
    auto deliveredThenThrown = transformUnwrap(LazyFuture<int>::just(1), [](int) {
        return LazyFuture<int>([](LazyFuture<int>::receiver_type receiver) {
            receiver(Result<int>(7));
            throw std::runtime_error("late");
        });
    });
    Recorder<int> once;
    EXPECT_THROW(deliveredThenThrown.submit(once.receiver()), std::runtime_error);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(**once.last, 7);

    auto receiverThrows =
        transformUnwrap(LazyFuture<int>::just(1), [](int) { return LazyFuture<int>::just(2); });
    EXPECT_THROW(receiverThrows.submit([](Result<int>) { throw std::logic_error("receiver"); }),
                 std::logic_error);
}

TEST(TryTransformUnwrap, ContinuationReceivesTheWholeResult) {
    auto retried = tryTransformUnwrap(
        LazyFuture<int>::justError(make_error_code(live::errc::notConnected)),
        [](Result<int> r) { return r.hasError() ? LazyFuture<int>::just(0) : LazyFuture<int>::just(*r); });
    EXPECT_EQ(*syncWait(std::move(retried)), 0);

    auto throwing = tryTransformUnwrap(LazyFuture<void>::just(), [](Result<void>) -> LazyFuture<void> {
        throw std::system_error(make_error_code(live::errc::socketInitError));
    });
    EXPECT_EQ(syncWait(std::move(throwing)).error(), live::errc::socketInitError);
}

TEST(TryInvoke, ReturnsValueResultOrError) {
    EXPECT_EQ(*detail::tryInvoke([](std::string s) { return s + "x"; }, std::string("a")), "ax");
    EXPECT_EQ(detail::tryInvoke([]() -> int { throw std::runtime_error("x"); }).error(),
              errcode::internalError);
    EXPECT_TRUE(detail::tryInvoke([] {}).hasValue());
    EXPECT_EQ(*detail::tryInvoke<long>([] { return 5; }), 5L);
    EXPECT_EQ(detail::tryInvoke([] { return Result<int>(live::errc::notConnected); }).error(),
              live::errc::notConnected);
}

TEST(WrapExceptions, TurnsAThrowingFactoryIntoAFailedFuture) {
    auto thrown = wrapExceptions([]() -> LazyFuture<int> { throw std::out_of_range("x"); });
    EXPECT_EQ(syncWait(std::move(thrown)).error(), std::errc::invalid_argument);

    auto passed = wrapExceptions([] { return LazyFuture<int>::just(4); });
    EXPECT_EQ(*syncWait(std::move(passed)), 4);

    auto value = wrapExceptions([] { return std::string("v"); });
    EXPECT_EQ(*syncWait(std::move(value)), "v");

    auto voidThrow = wrapExceptions([] { throw std::runtime_error("x"); });
    static_assert(std::is_same_v<decltype(voidThrow), LazyFuture<void>>);
    EXPECT_EQ(syncWait(std::move(voidThrow)).error(), errcode::internalError);
}

}  // namespace
}  // namespace morva
