#pragma once
// Helpers over standard containers.

#include <iterator>
#include <vector>

namespace morva {

// The first vector with the elements of the second appended in their order.
template <typename T, typename Allocator>
std::vector<T, Allocator> concat(std::vector<T, Allocator> first, std::vector<T, Allocator> second) {
    first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
    return first;
}

}  // namespace morva
