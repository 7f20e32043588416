#pragma once
// Revision numbers that travel beside every stored record.

#include <cstdint>

namespace records {

// Parts read records of revisions 100 to 199 and refuse all others.
inline constexpr std::uint32_t kRecordRevisionFirst = 100;
inline constexpr std::uint32_t kRecordRevisionLast = 199;

constexpr bool IsRecordRevisionInRange(std::uint32_t revision) {
    return revision >= kRecordRevisionFirst && revision <= kRecordRevisionLast;
}

}  // namespace records
