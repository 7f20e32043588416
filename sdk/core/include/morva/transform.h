#pragma once
// Steps chained onto a LazyFuture. Every combinator takes any callable (move-only lambdas included), keeps it
// with the source inside the new future's start function and starts nothing until that future is submitted.
// A step runs on the thread that delivered the source's result; an exception it throws becomes the error that
// toErrorCode gives. A step may return a plain value, nothing, or a Result (whose error then fails the
// chain).

#include <morva/errors.h>
#include <morva/functional.h>
#include <morva/lazy_future.h>
#include <morva/result.h>
#include <morva/to_error_code.h>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace morva {

namespace detail {

template <typename T>
struct UnwrapResult {
    using type = T;
};
template <typename T>
struct UnwrapResult<Result<T>> {
    using type = T;
};
template <typename T>
inline constexpr bool isResult =
    !std::is_same_v<typename UnwrapResult<std::remove_cvref_t<T>>::type, std::remove_cvref_t<T>>;

// The value type a call produces once a returned Result is unwrapped.
template <typename F, typename... Args>
using InvokeValue = typename UnwrapResult<std::remove_cvref_t<std::invoke_result_t<F, Args...>>>::type;

// The value type of a step applied to the value of a LazyFuture<T> (no argument for void).
template <typename F, typename T>
struct StepValueOf {
    using type = InvokeValue<F, T>;
};
template <typename F>
struct StepValueOf<F, void> {
    using type = InvokeValue<F>;
};
template <typename F, typename T>
using StepValue = typename StepValueOf<F, T>::type;

template <typename V, typename F, typename... Args>
Result<V> invokeAsResult(F&& f, Args&&... args) {
    using Raw = std::invoke_result_t<F, Args...>;
    if constexpr (isResult<Raw>) {
        return std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
    } else if constexpr (std::is_void_v<V>) {
        std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
        return {};
    } else {
        return Result<V>(std::in_place, std::invoke(std::forward<F>(f), std::forward<Args>(args)...));
    }
}

// Calls f and returns its outcome as Result<V>; an exception becomes toErrorCode of it.
template <typename V, typename F, typename... Args>
Result<V> tryInvokeAs(F&& f, Args&&... args) {
    try {
        return invokeAsResult<V>(std::forward<F>(f), std::forward<Args>(args)...);
    } catch (...) {
        return Result<V>(toErrorCode());
    }
}

// Calls f with the arguments (moved in) and returns its value as a Result; a Result returned by f is passed
// on as it is, and an exception becomes the error that toErrorCode gives.
template <typename F, typename... Args>
Result<InvokeValue<F, Args...>> tryInvoke(F&& f, Args&&... args) {
    return tryInvokeAs<InvokeValue<F, Args...>>(std::forward<F>(f), std::forward<Args>(args)...);
}

// The same with the result type given: tryInvoke<R>(step).
template <typename R, typename F>
Result<R> tryInvoke(F&& step) {
    return tryInvokeAs<R>(std::forward<F>(step));
}

// Calls the step with the value held by the result (nothing for void).
template <typename V, typename T, typename F>
Result<V> tryInvokeWithValue(F& step, Result<T>&& result) {
    if constexpr (std::is_void_v<T>) {
        return tryInvokeAs<V>(step);
    } else {
        return tryInvokeAs<V>(step, std::move(result).value());
    }
}

// A receiver of the source type: an error goes downstream unchanged without calling the converter; a value
// goes through the converter. Only the converter is guarded: what the downstream receiver throws goes to
// whoever called this receiver.
template <typename T, typename U, typename F>
move_only_function<void(Result<T>)> makeTransformingReceiver(move_only_function<void(Result<U>)> downstream,
                                                             F converter) {
    return [downstream = std::move(downstream), converter = std::move(converter)](Result<T> result) mutable {
        if (result.hasError()) {
            downstream(Result<U>(result.error()));
            return;
        }
        Result<U> converted = tryInvokeWithValue<U>(converter, std::move(result));
        downstream(std::move(converted));
    };
}

// Hands the whole result to the step.
template <typename T, typename U, typename F>
move_only_function<void(Result<T>)> makeTryTransformingReceiver(
    move_only_function<void(Result<U>)> downstream, F step) {
    return [downstream = std::move(downstream), step = std::move(step)](Result<T> result) mutable {
        Result<U> converted = tryInvokeAs<U>(step, std::move(result));
        downstream(std::move(converted));
    };
}

// The downstream receiver shared between the next future's start function and submitNext, called at most
// once by whichever of them delivers first.
template <typename U>
class DeliverOnce {
public:
    explicit DeliverOnce(move_only_function<void(Result<U>)>&& receiver) : receiver_(std::move(receiver)) {}

    // False when the receiver was already called.
    bool deliver(Result<U>&& result) {
        if (delivered_.exchange(true)) {
            return false;
        }
        auto receiver = std::move(receiver_);
        receiver(std::move(result));
        return true;
    }

private:
    std::atomic<bool> delivered_{false};
    move_only_function<void(Result<U>)> receiver_;
};

// Starts the next future with the downstream receiver. An empty next future, or a start function that throws
// (having dropped the receiver it was given), would leave the chain waiting for ever, often on a thread
// nobody watches; both fail the chain instead. What the downstream receiver itself throws passes on.
template <typename U>
void submitNext(Result<LazyFuture<U>>&& next, move_only_function<void(Result<U>)>&& downstream) {
    if (next.hasError()) {
        downstream(Result<U>(next.error()));
        return;
    }
    if (!next->valid()) {
        downstream(Result<U>(make_error_code(errcode::internalError)));
        return;
    }
    auto once = std::make_shared<DeliverOnce<U>>(std::move(downstream));
    try {
        next->submit([once](Result<U> result) { once->deliver(std::move(result)); });
    } catch (...) {
        if (!once->deliver(Result<U>(toErrorCode()))) {
            throw;
        }
    }
}

template <typename F, typename... Args>
using NextFuture = std::remove_cvref_t<std::invoke_result_t<F, Args...>>;

template <typename F, typename T>
struct NextFutureOfValue {
    using type = NextFuture<F, T>;
};
template <typename F>
struct NextFutureOfValue<F, void> {
    using type = NextFuture<F>;
};

}  // namespace detail

// A future of f's result: the source's value goes through f; the source's error passes on unchanged.
template <typename T, typename F>
auto transform(LazyFuture<T>&& source, F&& f) {
    using Step = std::decay_t<F>;
    using U = detail::StepValue<Step&, T>;
    return LazyFuture<U>([source = std::move(source), step = Step(std::forward<F>(f))](
                             typename LazyFuture<U>::receiver_type receiver) mutable {
        source.submit(detail::makeTransformingReceiver<T>(std::move(receiver), std::move(step)));
    });
}

// A future of f's result where f receives the source's whole Result, value or error.
template <typename T, typename F>
auto tryTransform(LazyFuture<T>&& source, F&& f) {
    using Step = std::decay_t<F>;
    using U = detail::InvokeValue<Step&, Result<T>>;
    return LazyFuture<U>([source = std::move(source), step = Step(std::forward<F>(f))](
                             typename LazyFuture<U>::receiver_type receiver) mutable {
        source.submit(detail::makeTryTransformingReceiver<T>(std::move(receiver), std::move(step)));
    });
}

// f takes the source's value and returns the next LazyFuture, whose outcome completes the result. A source
// error passes on without calling f.
template <typename T, typename F>
auto transformUnwrap(LazyFuture<T>&& source, F&& f) {
    using Step = std::decay_t<F>;
    using Next = typename detail::NextFutureOfValue<Step&, T>::type;
    static_assert(detail::isLazyFuture<Next>, "the continuation must return a LazyFuture");
    using U = typename Next::value_type;
    using Downstream = typename LazyFuture<U>::receiver_type;
    return LazyFuture<U>([source = std::move(source),
                          step = Step(std::forward<F>(f))](Downstream receiver) mutable {
        source.submit([downstream = std::move(receiver), step = std::move(step)](Result<T> result) mutable {
            if (result.hasError()) {
                downstream(Result<U>(result.error()));
                return;
            }
            detail::submitNext(detail::tryInvokeWithValue<Next>(step, std::move(result)),
                               std::move(downstream));
        });
    });
}

// f takes the source's whole Result, value or error, and returns the next LazyFuture.
template <typename T, typename F>
auto tryTransformUnwrap(LazyFuture<T>&& source, F&& f) {
    using Step = std::decay_t<F>;
    using Next = detail::NextFuture<Step&, Result<T>>;
    static_assert(detail::isLazyFuture<Next>, "the continuation must return a LazyFuture");
    using U = typename Next::value_type;
    using Downstream = typename LazyFuture<U>::receiver_type;
    return LazyFuture<U>([source = std::move(source),
                          step = Step(std::forward<F>(f))](Downstream receiver) mutable {
        source.submit([downstream = std::move(receiver), step = std::move(step)](Result<T> result) mutable {
            detail::submitNext(detail::tryInvokeAs<Next>(step, std::move(result)), std::move(downstream));
        });
    });
}

// Calls f at once. When f returns a LazyFuture that future is returned; when it returns a value, a Result or
// nothing, a future completing with that outcome. An exception thrown by f becomes a future of its error.
template <typename F>
auto wrapExceptions(F&& f) {
    using Raw = std::remove_cvref_t<std::invoke_result_t<F>>;
    if constexpr (detail::isLazyFuture<Raw>) {
        try {
            return Raw(std::invoke(std::forward<F>(f)));
        } catch (...) {
            return Raw::justError(toErrorCode());
        }
    } else {
        using V = detail::InvokeValue<F>;
        return LazyFuture<V>::justResult(detail::tryInvoke(std::forward<F>(f)));
    }
}

}  // namespace morva
