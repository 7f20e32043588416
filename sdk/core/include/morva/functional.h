#pragma once
// Callable wrappers: an owning move-only function, a non-owning function reference and the identity.

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace morva {

namespace detail {

// Lets a move-only callable live inside std::function, which demands a copy constructor. Nothing ever copies
// it: std::function moves heap-stored targets by pointer. A copy attempt throws and makes no copy.
template <typename F>
class AddCopyWrapper {
public:
    explicit AddCopyWrapper(F&& callable) noexcept(std::is_nothrow_move_constructible_v<F>)
        : callable_(std::move(callable)) {}

    AddCopyWrapper(AddCopyWrapper&&) noexcept(std::is_nothrow_move_constructible_v<F>) = default;
    AddCopyWrapper& operator=(AddCopyWrapper&&) noexcept(std::is_nothrow_move_assignable_v<F>) = default;
    AddCopyWrapper(const AddCopyWrapper&) : callable_(failCopy()) {}
    [[noreturn]] AddCopyWrapper& operator=(const AddCopyWrapper&) { throw std::exception(); }
    ~AddCopyWrapper() = default;

    template <typename... Args>
    decltype(auto) operator()(Args&&... args) {
        return std::invoke(callable_, std::forward<Args>(args)...);
    }

private:
    [[noreturn]] static F failCopy() { throw std::exception(); }

    F callable_;
};

// A callable a move_only_function can own: invocable as an lvalue and not a wrapper of the same type.
template <typename F, typename Self, typename R, typename... Args>
concept StorableCallable =
    !std::is_same_v<std::remove_cvref_t<F>, Self> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>;

// A callable a function_ref can refer to, as the object (or function) it is.
template <typename F, typename Self, typename R, typename... Args>
concept ReferableCallable = !std::is_same_v<std::remove_cvref_t<F>, Self> &&
                            std::is_invocable_r_v<R, std::remove_reference_t<F>&, Args...>;

}  // namespace detail

template <typename Signature>
class move_only_function;

// An owning, move-only callable built on std::function. Trivially copyable callables (a function pointer with
// its context, a single reference) are kept directly and fit std::function's inline buffer; any other
// callable goes through detail::AddCopyWrapper, so copying a move_only_function that holds one throws
// std::exception.
template <typename R, typename... Args>
class move_only_function<R(Args...)> {
public:
    using result_type = R;

    move_only_function() noexcept = default;
    move_only_function(std::nullptr_t) noexcept {}

    template <detail::StorableCallable<move_only_function, R, Args...> F>
    move_only_function(F&& callable) {
        using Stored = std::decay_t<F>;
        if constexpr (std::is_trivially_copyable_v<Stored>) {
            function_ = std::forward<F>(callable);
        } else {
            function_ = detail::AddCopyWrapper<Stored>(Stored(std::forward<F>(callable)));
        }
    }

    move_only_function(move_only_function&& other) noexcept : function_(std::move(other.function_)) {
        other.function_ = nullptr;
    }
    move_only_function& operator=(move_only_function&& other) noexcept {
        if (this != &other) {
            function_ = std::move(other.function_);
            other.function_ = nullptr;
        }
        return *this;
    }
    // Copies only what is trivially copyable; a wrapped callable throws std::exception.
    move_only_function(const move_only_function&) = default;
    move_only_function& operator=(const move_only_function&) = default;
    move_only_function& operator=(std::nullptr_t) noexcept {
        function_ = nullptr;
        return *this;
    }
    ~move_only_function() = default;

    // Throws std::bad_function_call when empty.
    R operator()(Args... args) const { return function_(std::forward<Args>(args)...); }

    explicit operator bool() const noexcept { return static_cast<bool>(function_); }
    friend bool operator==(const move_only_function& function, std::nullptr_t) noexcept { return !function; }

    void swap(move_only_function& other) noexcept { function_.swap(other.function_); }

private:
    std::function<R(Args...)> function_;
};

template <typename Signature>
class function_ref;

// A non-owning reference to a callable: the object's address and an invoker. It must not outlive the
// callable.
template <typename R, typename... Args>
class function_ref<R(Args...)> {
public:
    template <detail::ReferableCallable<function_ref, R, Args...> F>
    function_ref(F&& callable) noexcept {
        using Target = std::remove_reference_t<F>;
        if constexpr (std::is_function_v<Target> ||
                      (std::is_pointer_v<Target> && std::is_function_v<std::remove_pointer_t<Target>>)) {
            target_.function = reinterpret_cast<void (*)()>(static_cast<std::decay_t<Target>>(callable));
            invoker_ = [](Bound target, Args... args) -> R {
                return std::invoke(reinterpret_cast<std::decay_t<Target>>(target.function),
                                   std::forward<Args>(args)...);
            };
        } else {
            target_.object = const_cast<void*>(static_cast<const void*>(std::addressof(callable)));
            invoker_ = [](Bound target, Args... args) -> R {
                return std::invoke(*static_cast<Target*>(target.object), std::forward<Args>(args)...);
            };
        }
    }

    function_ref(const function_ref&) noexcept = default;
    function_ref& operator=(const function_ref&) noexcept = default;

    R operator()(Args... args) const { return invoker_(target_, std::forward<Args>(args)...); }

private:
    union Bound {
        void* object;
        void (*function)();
    };

    Bound target_{};
    R (*invoker_)(Bound, Args...) = nullptr;
};

// Returns its argument unchanged.
struct IdentityFunction {
    template <typename T>
    constexpr T&& operator()(T&& value) const noexcept {
        return std::forward<T>(value);
    }
};

}  // namespace morva
