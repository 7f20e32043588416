#include <vexo/platform/users.h>

namespace {
thread_local std::uint16_t currentUserId = 0;
thread_local std::uint16_t currentGroupId = 0;
}  // namespace

std::uint16_t get_user_id() {
    return currentUserId;
}

void set_user_id(std::uint16_t id) {
    currentUserId = id;
}

std::uint16_t get_group_id() {
    return currentGroupId;
}

void set_group_id(std::uint16_t id) {
    currentGroupId = id;
}
