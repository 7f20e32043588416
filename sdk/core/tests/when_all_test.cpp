#include "manual_future.h"

#include <morva/errors.h>
#include <morva/sync_wait.h>
#include <morva/when_all.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace morva {
namespace {

using testing::ManualFuture;
using testing::Recorder;

std::error_code code(live::errc value) {
    return make_error_code(value);
}

TEST(WhenAll, JoinsValuesIntoATupleInArgumentOrder) {
    ManualFuture<int> first;
    ManualFuture<std::string> second;
    auto joined = whenAll(first.future(), second.future());
    EXPECT_FALSE(first.started());

    Recorder<std::tuple<int, std::string>> recorder;
    joined.submit(recorder.receiver());
    EXPECT_TRUE(first.started());
    EXPECT_TRUE(second.started());

    second.complete(std::string("two"));  // out of order
    EXPECT_EQ(recorder.calls, 0);
    first.complete(1);
    ASSERT_EQ(recorder.calls, 1);
    EXPECT_EQ(**recorder.last, std::make_tuple(1, std::string("two")));

    auto three =
        whenAll(LazyFuture<int>::just(1), LazyFuture<double>::just(2.5), LazyFuture<char>::just('c'));
    EXPECT_EQ(*syncWait(std::move(three)), std::make_tuple(1, 2.5, 'c'));
}

TEST(WhenAll, FirstErrorWinsAndLaterResultsFromOtherThreadsAreIgnored) {
    ManualFuture<int> a;
    ManualFuture<int> b;
    ManualFuture<int> c;
    std::thread::id deliveringThread;
    int calls = 0;
    std::error_code delivered;
    whenAll(a.future(), b.future(), c.future()).submit([&](Result<std::tuple<int, int, int>> result) {
        ++calls;
        delivered = result.error();
        deliveringThread = std::this_thread::get_id();
    });

    std::thread failing([&] { b.complete(code(live::errc::notConnected)); });
    const auto failingId = failing.get_id();
    failing.join();
    std::thread lateValue([&] { a.complete(1); });
    std::thread lateError([&] { c.complete(code(live::errc::corruptFrame)); });
    lateValue.join();
    lateError.join();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered, live::errc::notConnected);
    EXPECT_EQ(deliveringThread, failingId);
}

TEST(WhenAll, DeliversOutsideItsLock) {
    // The receiver completes the join's other input: a delivery under the lock would deadlock here.
    ManualFuture<int> a;
    ManualFuture<int> b;
    int calls = 0;
    whenAll(a.future(), b.future()).submit([&](Result<std::tuple<int, int>> result) {
        ++calls;
        EXPECT_EQ(result.error(), live::errc::notConnected);
        b.complete(2);
    });
    a.complete(code(live::errc::notConnected));
    EXPECT_EQ(calls, 1);
}

TEST(WhenAll, FailingInputStartEndsTheJoinWithoutDelivery) {
    ManualFuture<int> pending;
    Recorder<std::tuple<int, int>> recorder;
    auto joined = whenAll(pending.future(), LazyFuture<int>());
    EXPECT_THROW(joined.submit(recorder.receiver()), std::bad_function_call);
    ASSERT_TRUE(pending.started());
    pending.complete(1);
    EXPECT_EQ(recorder.calls, 0);
}

// A value whose move throws once armed, but only the marked one, so that it gets into its slot unharmed.
struct Fragile {
    static inline bool armed = false;
    int value = 0;

    explicit Fragile(int v) : value(v) {}
    Fragile(Fragile&& other) : value(other.value) {
        if (armed && value == 13) {
            throw std::runtime_error("cannot move");
        }
    }
    Fragile& operator=(Fragile&&) = default;
};

// Handing the values over can fail after the last input arrived: the join must still deliver, not drop its
// receiver and let the exception escape into the thread of that input.
TEST(WhenAll, AValueThatCannotBeHandedOverFailsTheJoin) {
    ManualFuture<Fragile> marked;
    ManualFuture<Fragile> plain;
    Recorder<std::tuple<Fragile, Fragile>> tuple;
    whenAll(marked.future(), plain.future()).submit(tuple.receiver());
    marked.complete(Fragile(13));
    Fragile::armed = true;
    EXPECT_NO_THROW(plain.complete(Fragile(1)));
    Fragile::armed = false;
    ASSERT_EQ(tuple.calls, 1);
    EXPECT_EQ(tuple.last->error(), errcode::internalError);

    std::vector<ManualFuture<Fragile>> inputs(2);
    std::vector<LazyFuture<Fragile>> futures;
    for (auto& input : inputs) {
        futures.push_back(input.future());
    }
    Recorder<std::vector<Fragile>> list;
    whenAllInList(std::move(futures)).submit(list.receiver());
    inputs[0].complete(Fragile(13));
    Fragile::armed = true;
    EXPECT_NO_THROW(inputs[1].complete(Fragile(1)));
    Fragile::armed = false;
    ASSERT_EQ(list.calls, 1);
    EXPECT_EQ(list.last->error(), errcode::internalError);
}

TEST(WhenAllVoid, CompletesAfterAllOrWithTheFirstError) {
    ManualFuture<void> a;
    ManualFuture<void> b;
    Recorder<void> recorder;
    whenAllVoid(a.future(), b.future()).submit(recorder.receiver());
    a.complete({});
    EXPECT_EQ(recorder.calls, 0);
    b.complete({});
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_TRUE(recorder.last->hasValue());

    auto failed = whenAllVoid(LazyFuture<void>::justError(code(live::errc::nucInProgress)),
                              LazyFuture<void>::justError(code(live::errc::corruptFrame)));
    EXPECT_EQ(syncWait(std::move(failed)).error(), live::errc::nucInProgress);
}

TEST(WhenAllInList, EmptyListCompletesAtOnce) {
    Recorder<std::vector<int>> values;
    whenAllInList(std::vector<LazyFuture<int>>{}).submit(values.receiver());
    EXPECT_EQ(values.calls, 1);
    EXPECT_TRUE((*values.last)->empty());

    EXPECT_TRUE(syncWait(whenAllInList(std::vector<LazyFuture<void>>{})).hasValue());
}

TEST(WhenAllInList, KeepsListOrderWhateverTheCompletionOrder) {
    std::vector<ManualFuture<std::string>> inputs(3);
    std::vector<LazyFuture<std::string>> futures;
    for (auto& input : inputs) {
        futures.push_back(input.future());
    }
    Recorder<std::vector<std::string>> recorder;
    whenAllInList(std::move(futures)).submit(recorder.receiver());

    std::vector<std::thread> threads;
    for (int index : {2, 0, 1}) {
        threads.emplace_back([&inputs, index] { inputs[index].complete(std::to_string(index)); });
        threads.back().join();
    }
    ASSERT_EQ(recorder.calls, 1);
    EXPECT_EQ(**recorder.last, (std::vector<std::string>{"0", "1", "2"}));
}

TEST(WhenAllInList, FirstErrorWins) {
    std::vector<ManualFuture<int>> inputs(3);
    std::vector<LazyFuture<int>> futures;
    for (auto& input : inputs) {
        futures.push_back(input.future());
    }
    Recorder<std::vector<int>> recorder;
    whenAllInList(std::move(futures)).submit(recorder.receiver());
    inputs[1].complete(1);
    inputs[2].complete(code(live::errc::corruptFrame));
    inputs[0].complete(code(live::errc::notConnected));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.last->error(), live::errc::corruptFrame);

    std::vector<LazyFuture<void>> voids;
    voids.push_back(LazyFuture<void>::just());
    voids.push_back(LazyFuture<void>::justError(code(live::errc::socketConnectError)));
    EXPECT_EQ(syncWait(whenAllInList(std::move(voids))).error(), live::errc::socketConnectError);
}

}  // namespace
}  // namespace morva
