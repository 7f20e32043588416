#pragma once
// One whitespace-delimited value from a text stream.

#include <istream>
#include <optional>

namespace morva {

// The next word of the stream read as T with the stream's own extraction; empty when that fails.
template <typename T>
std::optional<T> read(std::istream& in) {
    T value{};
    if (in >> value) {
        return value;
    }
    return std::nullopt;
}

}  // namespace morva
