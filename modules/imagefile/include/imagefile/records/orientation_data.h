#pragma once
// ORIENT_DATA_T: where the camera pointed (altitudes, yaw/pitch/roll against a reference, pan/tilt
// preset), 76 bytes in host byte order. It carries no byte-order marker and is never swapped.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct ORIENT_DATA_T {
    std::uint16_t dataValid;
    std::uint16_t swapPattern;
    float absoluteAltitude;
    float relativeAltitude;
    float relativeYawDegree;
    float relativePitchDegree;
    float relativeRollDegree;
    float referenceYawDegree;
    float referencePitchDegree;
    float referenceRollDegree;
    std::uint16_t presetID;
    std::uint16_t state;
    std::uint8_t padding[4];
    char presetName[32];
};

#pragma pack(pop)

static_assert(sizeof(ORIENT_DATA_T) == 76);
static_assert(offsetof(ORIENT_DATA_T, presetID) == 36);
static_assert(offsetof(ORIENT_DATA_T, presetName) == 44);

namespace records {

inline constexpr std::uint32_t kOrientationRevision = 101;

inline constexpr SI_STRUCT_METADATA_T kMetaOrientationData[] = {
    {"dataValid", SI_USHORT, SI_FLAG_WRITE, 0},
    {"swapPattern", SI_USHORT, SI_FLAG_WRITE, 0},
    {"absoluteAltitude", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"relativeAltitude", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"relativeYawDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"relativePitchDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"relativeRollDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"referenceYawDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"referencePitchDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"referenceRollDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"presetID", SI_USHORT, SI_FLAG_WRITE, 0},
    {"state", SI_USHORT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 4},
    {"presetName", SI_ASCII, SI_FLAG_WRITE, 32},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaOrientationData) == sizeof(ORIENT_DATA_T));
static_assert(records::SiFieldOffset(records::kMetaOrientationData, "presetName") ==
              offsetof(ORIENT_DATA_T, presetName));
