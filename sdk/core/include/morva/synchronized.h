#pragma once
// A value reachable only while its mutex is held: with(f) locks, calls f with the value and unlocks, also
// when f throws. f returns by value, so no reference to the guarded value leaves the lock.

#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

namespace morva {

template <typename T, typename Mutex = std::mutex>
class Synchronized {
public:
    Synchronized() = default;
    explicit Synchronized(T value) : value_(std::move(value)) {}
    template <typename... Args>
    explicit Synchronized(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}

    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

    template <typename F>
    auto with(F&& f) -> std::invoke_result_t<F, T&> {
        static_assert(!std::is_reference_v<std::invoke_result_t<F, T&>>,
                      "a reference to the guarded value must not leave the lock");
        std::lock_guard lock(mutex_);
        return std::invoke(std::forward<F>(f), value_);
    }
    template <typename F>
    auto with(F&& f) const -> std::invoke_result_t<F, const T&> {
        static_assert(!std::is_reference_v<std::invoke_result_t<F, const T&>>,
                      "a reference to the guarded value must not leave the lock");
        std::lock_guard lock(mutex_);
        return std::invoke(std::forward<F>(f), value_);
    }

private:
    mutable Mutex mutex_;
    T value_{};
};

}  // namespace morva
