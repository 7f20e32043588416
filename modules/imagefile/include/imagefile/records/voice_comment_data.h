#pragma once
// VOICE_COMMENT_HDR_T: the 8-byte header in front of a voice comment's sound data, in the writer's byte
// order. The sound data follows to the end of the record and is never interpreted.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct VOICE_COMMENT_HDR_T {
    std::uint16_t endianTest;  // records::kSwapPattern in the writer's order
    std::uint16_t format;      // format of the sound data
    std::uint8_t padding[4];
};

#pragma pack(pop)

static_assert(sizeof(VOICE_COMMENT_HDR_T) == 8);

namespace records {

// Written: 100; read: 100 to 199.
inline constexpr std::uint32_t kVoiceCommentRevision = 100;

// Both header fields are read-only; the padding is neither turned nor published.
inline constexpr SI_STRUCT_METADATA_T kMetaVoiceCommentData[] = {
    {"endianTest", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"format", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records
