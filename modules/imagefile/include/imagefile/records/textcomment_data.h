#pragma once
// TEXTCOMMENT_HEADER_T: the 12-byte header of a text-comment record. The tree text form of the comment
// entries follows it directly, without a terminating zero.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct TEXTCOMMENT_HEADER_T {
    std::uint16_t endianTest;       // 0x0035 in the writer's byte order
    std::uint16_t format;           // 1: text follows
    std::uint16_t noOfStringPairs;  // comment entries
    std::uint16_t maxStrLen;        // 100 with entries, else 0
    std::uint8_t padding[4];
};

#pragma pack(pop)

static_assert(sizeof(TEXTCOMMENT_HEADER_T) == 12);

namespace records {

inline constexpr std::uint32_t kTextCommentRevision = 101;
inline constexpr std::uint32_t kTextCommentFirstRevision = 100;
inline constexpr std::uint32_t kTextCommentLastRevision = 199;
inline constexpr std::uint16_t kTextCommentEndianTest = 0x0035;
inline constexpr std::uint16_t kTextCommentMaxStrLen = 100;

// The dump covers the four fields and the first two padding bytes.
inline constexpr SI_STRUCT_METADATA_T kMetaTextCommentData[] = {
    {"endianTest", SI_USHORT, SI_FLAG_READ_ONLY, 0},      {"format", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"noOfStringPairs", SI_USHORT, SI_FLAG_READ_ONLY, 0}, {"maxStrLen", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {SI_PAD_NAME, SI_USHORT, SI_FLAG_READ_ONLY, 0},       {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaTextCommentData) == 10);
