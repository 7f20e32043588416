#pragma once
// A value of T or a non-zero std::error_code. Result<void> holds only a code, where zero is success.

#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace morva {

namespace detail {
inline std::error_code requireError(std::error_code code) {
    if (!code) {
        throw std::invalid_argument("ec must contain an actual error");
    }
    return code;
}
}  // namespace detail

template <typename T>
class [[nodiscard]] Result {
public:
    using value_type = T;

    Result(std::error_code code) : state_(std::in_place_index<0>, detail::requireError(code)) {}
    template <typename E>
    requires std::is_error_code_enum_v<E> Result(E code) : Result(make_error_code(code)) {}
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::error_code> &&
             !std::is_error_code_enum_v<std::remove_cvref_t<U>>) Result(U&& value)
        : state_(std::in_place_index<1>, std::forward<U>(value)) {}
    template <typename... Args>
    explicit Result(std::in_place_t, Args&&... args)
        : state_(std::in_place_index<1>, std::forward<Args>(args)...) {}

    bool hasValue() const noexcept { return state_.index() == 1; }
    bool hasError() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return hasValue(); }

    // The held code, or a zero code when the result holds a value.
    std::error_code error() const noexcept {
        const auto* code = std::get_if<0>(&state_);
        return code ? *code : std::error_code{};
    }

    // Throws std::system_error with the held code when there is no value.
    T& value() & {
        throwIfError();
        return std::get<1>(state_);
    }
    const T& value() const& {
        throwIfError();
        return std::get<1>(state_);
    }
    T&& value() && {
        throwIfError();
        return std::get<1>(std::move(state_));
    }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U>
    T valueOr(U&& fallback) const& {
        return hasValue() ? std::get<1>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

private:
    void throwIfError() const {
        if (const auto* code = std::get_if<0>(&state_)) {
            throw std::system_error(*code);
        }
    }

    std::variant<std::error_code, T> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    using value_type = void;

    Result() noexcept = default;
    // A zero code is success.
    Result(std::error_code code) noexcept : code_(code) {}
    template <typename E>
    requires std::is_error_code_enum_v<E> Result(E code) : code_(make_error_code(code)) {}

    bool hasValue() const noexcept { return !code_; }
    bool hasError() const noexcept { return static_cast<bool>(code_); }
    explicit operator bool() const noexcept { return hasValue(); }
    std::error_code error() const noexcept { return code_; }

    // Throws std::system_error with the held code on failure.
    void value() const {
        if (code_) {
            throw std::system_error(code_);
        }
    }

private:
    std::error_code code_;
};

}  // namespace morva
