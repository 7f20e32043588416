#pragma once
// VISIBLE_PARAMS_HDR_T: the 12-byte header in front of the visible-parameter list, which follows as the list
// subtree in the tree's text form to the end of the record. Numbers are in the writer's byte order; a
// reader takes only the text.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct VISIBLE_PARAMS_HDR_T {
    std::uint16_t endianTest;     // records::kSwapPattern
    std::uint16_t listPresent;    // 1 when a list follows
    std::uint16_t entryCount;     // children of the list
    std::uint16_t entryRevision;  // 100
    std::uint32_t reserved;
};

#pragma pack(pop)

static_assert(sizeof(VISIBLE_PARAMS_HDR_T) == 12);

namespace records {

// Written: 100; read: 100 to 199.
inline constexpr std::uint32_t kVisibleParamsRevision = 100;

}  // namespace records
