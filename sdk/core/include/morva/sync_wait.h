#pragma once
// Bridges from a LazyFuture to a blocked thread: syncWait parks the caller until the result arrives;
// asStdFuture hands out a std::future of it.

#include <morva/lazy_future.h>
#include <morva/result.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <variant>

namespace morva {

namespace detail {

// Lives in the waiting call's frame; never on the heap.
template <typename T>
struct SyncWaitState {
    std::mutex mutex;
    std::condition_variable resultArrived;
    std::variant<std::monostate, Result<T>> slot;
};

// Holds one pointer to the wait state, so it fits move_only_function's inline buffer and costs no allocation.
template <typename T>
struct SyncWaitReceiver {
    SyncWaitState<T>* state;

    void operator()(Result<T> result) const {
        std::lock_guard lock(state->mutex);
        state->slot.template emplace<1>(std::move(result));
        // Signalled under the lock: once it is released the waiting call may end and take the state with it.
        state->resultArrived.notify_one();
    }
};

}  // namespace detail

// Starts the future and blocks the calling thread, with no time-out, until its Result arrives; returns that
// Result (an operation's error is returned, never thrown). The future is empty afterwards. Throws
// std::bad_function_call for an empty future and passes on whatever starting the operation throws.
// A blocking wait must not run on a thread the awaited operation needs in order to complete.
template <typename T>
auto syncWait(LazyFuture<T>&& future) {
    detail::SyncWaitState<T> state;
    if (!future.valid()) {
        throw std::bad_function_call();
    }
    future.submit(typename LazyFuture<T>::receiver_type(detail::SyncWaitReceiver<T>{&state}));
    std::unique_lock lock(state.mutex);
    state.resultArrived.wait(lock, [&state] { return state.slot.index() == 1; });
    lock.unlock();
    return Result<T>(std::move(std::get<1>(state.slot)));
}

// Submits the future and returns a std::future fulfilled with its Result when the receiver is called. A
// receiver dropped uncalled leaves a broken promise, which get() rethrows.
template <typename T>
std::future<Result<T>> asStdFuture(LazyFuture<T>&& future) {
    std::promise<Result<T>> promise;
    std::future<Result<T>> result = promise.get_future();
    future.submit(
        [promise = std::move(promise)](Result<T> outcome) mutable { promise.set_value(std::move(outcome)); });
    return result;
}

}  // namespace morva
