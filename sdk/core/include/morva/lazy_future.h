#pragma once
// A one-shot asynchronous operation that does nothing until a receiver is submitted. It holds only its start
// function; the start function alone decides when, and on which thread, the receiver gets its one Result.

#include <morva/functional.h>
#include <morva/result.h>

#include <functional>
#include <system_error>
#include <type_traits>
#include <utility>

namespace morva {

template <typename T>
class LazyFuture;

namespace detail {

template <typename T>
class LazyFutureBase {
public:
    using value_type = T;
    using result_type = Result<T>;
    using receiver_type = move_only_function<void(Result<T>)>;
    using start_type = move_only_function<void(receiver_type)>;

    LazyFutureBase() noexcept = default;
    explicit LazyFutureBase(start_type start) noexcept : start_(std::move(start)) {}

    LazyFutureBase(LazyFutureBase&&) noexcept = default;
    LazyFutureBase& operator=(LazyFutureBase&&) noexcept = default;
    LazyFutureBase(const LazyFutureBase&) = delete;
    LazyFutureBase& operator=(const LazyFutureBase&) = delete;
    ~LazyFutureBase() = default;

    // Moves the start function out (the future is empty afterwards) and calls it with the receiver on this
    // thread. An empty future throws std::bad_function_call and the receiver is destroyed uncalled; whatever
    // the start function throws reaches the caller.
    void submit(receiver_type&& receiver) {
        if (!start_) {
            receiver_type dropped = std::move(receiver);
            throw std::bad_function_call();
        }
        start_type start = std::move(start_);
        receiver_type held = std::move(receiver);
        start(std::move(held));
    }

    // True while the future still holds its start function (not submitted, not moved from).
    bool valid() const noexcept { return static_cast<bool>(start_); }

    // Completes at once on the submitting thread with a T made from the arguments (void: no argument,
    // success).
    template <typename... Args>
    static LazyFuture<T> just(Args&&... args) {
        if constexpr (std::is_void_v<T>) {
            static_assert(sizeof...(Args) == 0, "LazyFuture<void>::just takes no value");
            return LazyFuture<T>([](receiver_type receiver) { receiver(Result<T>()); });
        } else {
            return LazyFuture<T>([stored = T(std::forward<Args>(args)...)](receiver_type receiver) mutable {
                receiver(Result<T>(std::in_place, std::move(stored)));
            });
        }
    }

    // Completes at once with the code. For a value type a zero code makes the submission throw
    // std::invalid_argument "ec must contain an actual error" before the receiver is called; for void it is
    // success.
    static LazyFuture<T> justError(std::error_code code) {
        return LazyFuture<T>([code](receiver_type receiver) { receiver(Result<T>(code)); });
    }

    // Completes at once with the given result, value or error.
    static LazyFuture<T> justResult(Result<T> result) {
        return LazyFuture<T>(
            [stored = std::move(result)](receiver_type receiver) mutable { receiver(std::move(stored)); });
    }

private:
    start_type start_;
};

}  // namespace detail

template <typename T>
class LazyFuture : public detail::LazyFutureBase<T> {
public:
    using detail::LazyFutureBase<T>::LazyFutureBase;
};

namespace detail {
template <typename T>
struct IsLazyFuture : std::false_type {};
template <typename T>
struct IsLazyFuture<LazyFuture<T>> : std::true_type {};
template <typename T>
inline constexpr bool isLazyFuture = IsLazyFuture<std::remove_cvref_t<T>>::value;
}  // namespace detail

}  // namespace morva
