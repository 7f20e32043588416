#pragma once
// FUSION_DATA_T: how the thermal and the visual picture of an image are aligned and fused, 96 bytes, in
// host byte order; FUSION_EXTRA_INFO_T: the fusion scale's ends as temperatures, in memory only.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>
#include <imagefile/records/revision.h>

#pragma pack(push, 1)

struct FUSION_DATA_T {
    float zoomFactor;
    std::int16_t xpanVal;
    std::int16_t ypanVal;
    std::uint16_t firstFusionX;  // fusion rectangle in thermal pixels, inclusive
    std::uint16_t lastFusionX;
    std::uint16_t firstFusionY;
    std::uint16_t lastFusionY;
    std::uint16_t swapPattern;  // byte-order marker, 0x0035 when written
    std::uint8_t colorMode;
    std::uint8_t useBlending;
    float rotateDeg;
    float blend;
    std::int16_t refDCX1;  // three reference points in the visual picture
    std::int16_t refDCY1;
    std::int16_t refDCX2;
    std::int16_t refDCY2;
    std::int16_t refDCX3;
    std::int16_t refDCY3;
    std::int16_t refIRX1;  // the same three points in the thermal picture
    std::int16_t refIRY1;
    std::int16_t refIRX2;
    std::int16_t refIRY2;
    std::int16_t refIRX3;
    std::int16_t refIRY3;
    std::int32_t fusionLevel;  // raw signal
    std::uint32_t fusionSpan;  // raw signal
    std::uint8_t fusionMode;   // 0: no fusion
    std::uint8_t useLevelSpan;
    std::uint8_t originalMode;  // the mode the image was stored with
    std::uint8_t reserved1;
    std::uint32_t validModes;  // bit mask; 0 is written as 31
    float hcfAlpha;
    std::int16_t contourWidth;
    std::int16_t contourHeight;
    std::uint8_t reserved2[20];
};

struct FUSION_EXTRA_INFO_T {
    double fusionLowT;   // kelvin
    double fusionHighT;  // kelvin
};

#pragma pack(pop)

static_assert(sizeof(FUSION_DATA_T) == 96);
static_assert(alignof(FUSION_DATA_T) == 1);
static_assert(sizeof(FUSION_EXTRA_INFO_T) == 16);
static_assert(offsetof(FUSION_DATA_T, swapPattern) == 16);
static_assert(offsetof(FUSION_DATA_T, colorMode) == 18);
static_assert(offsetof(FUSION_DATA_T, refDCX1) == 28);
static_assert(offsetof(FUSION_DATA_T, refIRX1) == 40);
static_assert(offsetof(FUSION_DATA_T, fusionLevel) == 52);
static_assert(offsetof(FUSION_DATA_T, fusionMode) == 60);
static_assert(offsetof(FUSION_DATA_T, originalMode) == 62);
static_assert(offsetof(FUSION_DATA_T, validModes) == 64);
static_assert(offsetof(FUSION_DATA_T, hcfAlpha) == 68);
static_assert(offsetof(FUSION_DATA_T, contourWidth) == 72);
static_assert(offsetof(FUSION_DATA_T, reserved2) == 76);

namespace records {

// Revisions. Written: 103, 96 bytes. Read: 100 (64 bytes, the fields before validModes), 101 to 103
// (96 bytes); any other revision is refused.
inline constexpr std::uint32_t kFusionDataRevision = 103;
inline constexpr std::size_t kFusionDataSize = sizeof(FUSION_DATA_T);
inline constexpr std::size_t kFusionDataSwapPatternOffset = offsetof(FUSION_DATA_T, swapPattern);

// Block size a readable revision needs; 0 for a revision that is not read.
constexpr std::size_t FusionDataSizeOfRevision(std::uint32_t revision) {
    if (revision == 100) {
        return 64;
    }
    return revision >= 101 && revision <= 103 ? kFusionDataSize : 0;
}

inline constexpr SI_STRUCT_METADATA_T kMetaFusionData[] = {
    {"zoomFactor", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"xpanVal", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"ypanVal", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"firstFusionX", SI_USHORT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"lastFusionX", SI_USHORT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"firstFusionY", SI_USHORT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"lastFusionY", SI_USHORT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"swapPattern", SI_USHORT, SI_FLAG_WRITE, 0},
    {"colorMode", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"useBlending", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"rotateDeg", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"blend", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"refDCX1", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refDCY1", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refDCX2", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refDCY2", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refDCX3", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refDCY3", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refIRX1", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refIRY1", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refIRX2", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refIRY2", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refIRX3", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"refIRY3", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"fusionLevel", SI_SLONG, SI_FLAG_WRITE, 0},
    {"fusionSpan", SI_ULONG, SI_FLAG_WRITE, 0},
    {"fusionMode", SI_UCHAR, SI_FLAG_WRITE_PERSISTENT, 0},
    {"useLevelSpan", SI_UCHAR, SI_FLAG_WRITE_PERSISTENT, 0},
    {"originalMode", SI_UCHAR, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 0},
    {"validModes", SI_ULONG, SI_FLAG_WRITE, 0},
    {"hcfAlpha", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"contourWidth", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"contourHeight", SI_SSHORT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 20},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaFusionExtraInfo[] = {
    {"fusionLowT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"fusionHighT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// Swaps every 2- and 4-byte field; bytes stay. Swapping twice gives the record back.
void SwapFusionData(FUSION_DATA_T& record);

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaFusionData) == sizeof(FUSION_DATA_T));
static_assert(records::SiDescribedSize(records::kMetaFusionExtraInfo) == sizeof(FUSION_EXTRA_INFO_T));
static_assert(records::SiFieldOffset(records::kMetaFusionData, "swapPattern") ==
              offsetof(FUSION_DATA_T, swapPattern));
static_assert(records::SiFieldOffset(records::kMetaFusionData, "validModes") ==
              offsetof(FUSION_DATA_T, validModes));
static_assert(records::SiFieldOffset(records::kMetaFusionData, "contourHeight") ==
              offsetof(FUSION_DATA_T, contourHeight));
