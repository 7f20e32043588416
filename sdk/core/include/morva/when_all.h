#pragma once
// Joins of several LazyFutures. When started, a join makes one shared state (a mutex, the number of inputs
// still pending, one slot per value, the receiver) and starts its inputs in order without waiting between
// them. The first error completes the join at once; every result that arrives after the outcome is dropped.
// The receiver is always called outside the lock, on the thread of the input that completed the join.
//
// When starting an input throws (an empty input future, a start function that fails), the join is ended
// without a delivery, so nothing reaches the receiver afterwards, and the exception goes to the submitter.

#include <morva/functional.h>
#include <morva/lazy_future.h>
#include <morva/result.h>
#include <morva/to_error_code.h>

#include <concepts>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace morva {

namespace detail {

template <typename Out>
class JoinState {
public:
    using receiver_type = move_only_function<void(Result<Out>)>;

    JoinState(std::size_t inputs, receiver_type receiver)
        : pending_(inputs), receiver_(std::move(receiver)) {}

    // Ends the join without a delivery; the receiver is destroyed outside the lock.
    void abandon() noexcept {
        receiver_type dropped;
        std::lock_guard lock(mutex_);
        finished_ = true;
        dropped = std::move(receiver_);
    }

protected:
    // Delivers the first error; anything after the outcome is ignored.
    void fail(std::error_code code) {
        receiver_type receiver;
        {
            std::lock_guard lock(mutex_);
            if (finished_) {
                return;
            }
            receiver = finish();
        }
        receiver(Result<Out>(code));
    }

    // Stores one value under the lock; after the last one, delivers what collect() builds from the slots.
    // When storing or collecting throws, the join fails with that error: the receiver would otherwise be
    // dropped uncalled and the exception land in the thread of the input.
    template <typename Store, typename Collect>
    void arrive(Store&& store, Collect&& collect) {
        receiver_type receiver;
        std::optional<Result<Out>> outcome;
        {
            std::lock_guard lock(mutex_);
            if (finished_) {
                return;
            }
            try {
                store();
                if (--pending_ > 0) {
                    return;
                }
                outcome.emplace(collect());
            } catch (...) {
                outcome.emplace(toErrorCode());
            }
            receiver = finish();
        }
        receiver(std::move(*outcome));
    }

private:
    receiver_type finish() {
        finished_ = true;
        return std::move(receiver_);
    }

    std::mutex mutex_;
    bool finished_ = false;
    std::size_t pending_;
    receiver_type receiver_;
};

template <typename... Ts>
class TupleJoin : public JoinState<std::tuple<Ts...>> {
public:
    using Out = std::tuple<Ts...>;
    using JoinState<Out>::JoinState;

    template <std::size_t I>
    void complete(Result<std::tuple_element_t<I, Out>> result) {
        if (result.hasError()) {
            this->fail(result.error());
            return;
        }
        this->arrive([&] { std::get<I>(slots_).emplace(std::move(result).value()); },
                     [&] { return Result<Out>(std::in_place, take(std::index_sequence_for<Ts...>{})); });
    }

private:
    template <std::size_t... Is>
    Out take(std::index_sequence<Is...>) {
        return Out(std::move(*std::get<Is>(slots_))...);
    }

    std::tuple<std::optional<Ts>...> slots_;
};

template <typename T>
class ListJoin : public JoinState<std::vector<T>> {
public:
    ListJoin(std::size_t inputs, typename JoinState<std::vector<T>>::receiver_type receiver)
        : JoinState<std::vector<T>>(inputs, std::move(receiver)), slots_(inputs) {}

    void complete(std::size_t index, Result<T> result) {
        if (result.hasError()) {
            this->fail(result.error());
            return;
        }
        this->arrive([&] { slots_[index].emplace(std::move(result).value()); },
                     [&] {
                         std::vector<T> values;
                         values.reserve(slots_.size());
                         for (auto& slot : slots_) {
                             values.push_back(std::move(*slot));
                         }
                         return Result<std::vector<T>>(std::in_place, std::move(values));
                     });
    }

private:
    std::vector<std::optional<T>> slots_;
};

class CountJoin : public JoinState<void> {
public:
    using JoinState<void>::JoinState;

    void complete(Result<void> result) {
        if (result.hasError()) {
            fail(result.error());
            return;
        }
        arrive([] {}, [] { return Result<void>(); });
    }
};

template <typename T>
concept NonVoid = !std::is_void_v<T>;

// Starts the inputs in order; a failing start ends the join and rethrows.
template <typename State, typename Start>
void startInputs(const std::shared_ptr<State>& state, Start&& start) {
    try {
        start();
    } catch (...) {
        state->abandon();
        throw;
    }
}

template <typename... Ts, std::size_t... Is>
void startTuple(const std::shared_ptr<TupleJoin<Ts...>>& state, std::tuple<LazyFuture<Ts>...>& inputs,
                std::index_sequence<Is...>) {
    (std::get<Is>(inputs).submit(
         [state](Result<Ts> result) { state->template complete<Is>(std::move(result)); }),
     ...);
}

}  // namespace detail

// A future of the tuple of all values, in argument order.
template <detail::NonVoid... Ts>
LazyFuture<std::tuple<Ts...>> whenAll(LazyFuture<Ts>&&... futures) {
    static_assert(sizeof...(Ts) >= 1, "a join needs at least one input");
    using Out = std::tuple<Ts...>;
    return LazyFuture<Out>([inputs = std::make_tuple(std::move(futures)...)](
                               typename LazyFuture<Out>::receiver_type receiver) mutable {
        auto state = std::make_shared<detail::TupleJoin<Ts...>>(sizeof...(Ts), std::move(receiver));
        detail::startInputs(state,
                            [&] { detail::startTuple(state, inputs, std::index_sequence_for<Ts...>{}); });
    });
}

// Completes when every input has succeeded, or with the first error.
template <std::same_as<void>... Ts>
LazyFuture<void> whenAllVoid(LazyFuture<Ts>&&... futures) {
    static_assert(sizeof...(Ts) >= 1, "a join needs at least one input");
    return LazyFuture<void>([inputs = std::make_tuple(std::move(futures)...)](
                                LazyFuture<void>::receiver_type receiver) mutable {
        auto state = std::make_shared<detail::CountJoin>(sizeof...(Ts), std::move(receiver));
        detail::startInputs(state, [&] {
            std::apply(
                [&](auto&... input) {
                    (input.submit([state](Result<void> result) { state->complete(std::move(result)); }), ...);
                },
                inputs);
        });
    });
}

// A future of all values in list order (void inputs: of success). An empty list completes at once with an
// empty vector (void: with success).
template <typename T>
auto whenAllInList(std::vector<LazyFuture<T>>&& futures) {
    using Out = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;
    using State = std::conditional_t<std::is_void_v<T>, detail::CountJoin, detail::ListJoin<T>>;
    if (futures.empty()) {
        if constexpr (std::is_void_v<T>) {
            return LazyFuture<void>::just();
        } else {
            return LazyFuture<Out>::just(Out{});
        }
    }
    return LazyFuture<Out>(
        [inputs = std::move(futures)](typename LazyFuture<Out>::receiver_type receiver) mutable {
            auto state = std::make_shared<State>(inputs.size(), std::move(receiver));
            detail::startInputs(state, [&] {
                for (std::size_t index = 0; index < inputs.size(); ++index) {
                    if constexpr (std::is_void_v<T>) {
                        inputs[index].submit(
                            [state](Result<void> result) { state->complete(std::move(result)); });
                    } else {
                        inputs[index].submit(
                            [state, index](Result<T> result) { state->complete(index, std::move(result)); });
                    }
                }
            });
        });
}

}  // namespace morva
