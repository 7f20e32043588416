#pragma once
// The calling thread's current user and group ids: kept per thread, 0 in a new thread until set.

#include <cstdint>

std::uint16_t get_user_id();
void set_user_id(std::uint16_t id);
std::uint16_t get_group_id();
void set_group_id(std::uint16_t id);
