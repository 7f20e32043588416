#pragma once
// A set of flags over a bit-flag enumeration, held in the enumeration's own width. The set bits can be
// visited in increasing order as enumerators (range-for over the set).

#include <bit>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace morva {

template <typename E>
requires std::is_enum_v<E>
class EnumFlags {
public:
    using enum_type = E;
    using underlying_type = std::underlying_type_t<E>;

    constexpr EnumFlags() noexcept = default;
    constexpr EnumFlags(E flag) noexcept : value_(static_cast<underlying_type>(flag)) {}
    // From a raw mask, kept unchanged.
    constexpr explicit EnumFlags(underlying_type mask) noexcept : value_(mask) {}
    static constexpr EnumFlags fromRaw(underlying_type mask) noexcept { return EnumFlags(mask); }

    constexpr underlying_type raw() const noexcept { return value_; }
    constexpr bool empty() const noexcept { return value_ == 0; }
    constexpr explicit operator bool() const noexcept { return !empty(); }
    // True when every bit of the flag is set; a flag without bits is never set.
    constexpr bool test(E flag) const noexcept {
        const Bits bits = bitsOf(flag);
        return bits != 0 && (bits_() & bits) == bits;
    }
    constexpr std::size_t count() const noexcept { return static_cast<std::size_t>(std::popcount(bits_())); }

    constexpr EnumFlags& operator|=(EnumFlags other) noexcept {
        value_ = static_cast<underlying_type>(bits_() | other.bits_());
        return *this;
    }
    constexpr EnumFlags& operator&=(EnumFlags other) noexcept {
        value_ = static_cast<underlying_type>(bits_() & other.bits_());
        return *this;
    }
    friend constexpr EnumFlags operator|(EnumFlags a, EnumFlags b) noexcept { return a |= b; }
    friend constexpr EnumFlags operator&(EnumFlags a, EnumFlags b) noexcept { return a &= b; }
    friend constexpr bool operator==(EnumFlags a, EnumFlags b) noexcept = default;

    // Visits the set bits in increasing order, each as the enumerator of that single bit.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = E;

        constexpr iterator() noexcept = default;
        constexpr E operator*() const noexcept { return static_cast<E>(rest_ & (~rest_ + 1)); }
        constexpr iterator& operator++() noexcept {
            rest_ &= rest_ - 1;
            return *this;
        }
        constexpr iterator operator++(int) noexcept {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend constexpr bool operator==(iterator a, iterator b) noexcept = default;

    private:
        friend class EnumFlags;
        constexpr explicit iterator(std::make_unsigned_t<underlying_type> rest) noexcept : rest_(rest) {}
        std::make_unsigned_t<underlying_type> rest_ = 0;
    };
    constexpr iterator begin() const noexcept { return iterator(bits_()); }
    constexpr iterator end() const noexcept { return iterator(0); }

private:
    using Bits = std::make_unsigned_t<underlying_type>;
    static constexpr Bits bitsOf(E flag) noexcept {
        return static_cast<Bits>(static_cast<underlying_type>(flag));
    }
    constexpr Bits bits_() const noexcept { return static_cast<Bits>(value_); }

    underlying_type value_ = 0;
};

// The results of f for every set flag, in increasing bit order.
template <typename E, typename F>
auto transformToVector(EnumFlags<E> flags, F&& f) {
    std::vector<std::decay_t<std::invoke_result_t<F&, E>>> results;
    results.reserve(flags.count());
    for (E flag : flags) {
        results.push_back(f(flag));
    }
    return results;
}

}  // namespace morva
