#pragma once
// Process-wide counts of objects per kind that the configuration sets (sensor readings, distance sources).
// A count only grows, so parts made earlier never find fewer objects than they were built with.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sysimg {

template <std::size_t Kinds>
void RaiseCount(std::array<std::atomic<std::uint16_t>, Kinds>& counts, unsigned kind, std::uint16_t count) {
    if (kind >= Kinds) {
        return;
    }
    std::uint16_t current = counts[kind].load();
    while (count > current && !counts[kind].compare_exchange_weak(current, count)) {
    }
}

template <std::size_t Kinds>
std::uint16_t CountOf(const std::array<std::atomic<std::uint16_t>, Kinds>& counts, unsigned kind) {
    return kind < Kinds ? counts[kind].load() : 0;
}

}  // namespace sysimg
