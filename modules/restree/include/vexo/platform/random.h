#pragma once
// The process-wide MT19937 generator (Mersenne Twister). Thread-safe; seeded with 5489 on first use when
// nobody seeded it.

#include <cstddef>
#include <cstdint>

void init_genrand(std::uint32_t seed);
// The published seeding by array; a null or empty key leaves the generator unchanged.
void init_by_array(const std::uint32_t* key, std::size_t count);
std::uint32_t genrand_int32();
