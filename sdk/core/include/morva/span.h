#pragma once
// A non-owning view of contiguous elements: a pointer and an element count.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace morva {

template <typename T>
class span {
public:
    using element_type = T;
    using value_type = std::remove_cv_t<T>;
    using size_type = std::size_t;
    using pointer = T*;
    using reference = T&;
    using iterator = T*;

    constexpr span() noexcept = default;
    constexpr span(T* data, std::size_t size) noexcept : data_(data), size_(size) {}
    template <std::size_t N>
    constexpr span(T (&array)[N]) noexcept : data_(array), size_(N) {}
    // Any contiguous container whose elements convert (a vector, a string, an array, another span).
    template <typename Container>
    requires(!std::is_same_v<std::remove_cvref_t<Container>, span> &&
             std::is_convertible_v<std::remove_pointer_t<decltype(std::declval<Container&>().data())> (*)[],
                                   T (*)[]>) constexpr span(Container&& container) noexcept
        : data_(container.data()), size_(container.size()) {}

    constexpr T* data() const noexcept { return data_; }
    constexpr std::size_t size() const noexcept { return size_; }
    constexpr std::size_t size_bytes() const noexcept { return size_ * sizeof(T); }
    constexpr bool empty() const noexcept { return data_ == nullptr || size_ == 0; }

    constexpr T* begin() const noexcept { return data_; }
    constexpr T* end() const noexcept { return data_ + size_; }
    constexpr T& operator[](std::size_t index) const noexcept { return data_[index]; }
    constexpr T& front() const noexcept { return data_[0]; }
    constexpr T& back() const noexcept { return data_[size_ - 1]; }

    // Throws std::invalid_argument "Too many elements" when the range leaves the view.
    constexpr span subspan(std::size_t offset) const {
        if (offset > size_) {
            throw std::invalid_argument("Too many elements");
        }
        return {data_ + offset, size_ - offset};
    }
    constexpr span subspan(std::size_t offset, std::size_t count) const {
        if (offset > size_ || count > size_ - offset) {
            throw std::invalid_argument("Too many elements");
        }
        return {data_ + offset, count};
    }
    constexpr span first(std::size_t count) const { return subspan(0, count); }
    constexpr span last(std::size_t count) const {
        if (count > size_) {
            throw std::invalid_argument("Too many elements");
        }
        return {data_ + (size_ - count), count};
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

template <typename Container>
span(Container&) -> span<std::remove_pointer_t<decltype(std::declval<Container&>().data())>>;
template <typename T, std::size_t N>
span(T (&)[N]) -> span<T>;

using Bytes = span<const std::uint8_t>;
using WritableBytes = span<std::uint8_t>;

// The bytes of any trivially copyable element view.
template <typename T>
Bytes asBytes(span<T> elements) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(elements.data()), elements.size_bytes()};
}

}  // namespace morva
