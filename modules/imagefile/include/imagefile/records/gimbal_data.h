#pragma once
// GIMBAL_DATA_T: the attitude of a drone's gimbal and aircraft and the altitude at capture, 40 bytes. It has
// no byte-order marker and is used in the order it was stored.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct GIMBAL_DATA_T {
    float absoluteAltitude;  // metres
    float relativeAltitude;  // metres
    float gimbalRollDegree;
    float gimbalYawDegree;
    float gimbalPitchDegree;
    float flightRollDegree;
    float flightYawDegree;
    float flightPitchDegree;
    std::uint16_t camReverse;
    std::uint16_t gimbalReverse;
    std::uint16_t rtkFlag;
    std::uint16_t dataValid;
};

#pragma pack(pop)

static_assert(sizeof(GIMBAL_DATA_T) == 40);
static_assert(offsetof(GIMBAL_DATA_T, flightPitchDegree) == 28);
static_assert(offsetof(GIMBAL_DATA_T, camReverse) == 32);
static_assert(offsetof(GIMBAL_DATA_T, dataValid) == 38);

namespace records {

// Written: 100; read: 100 to 199.
inline constexpr std::uint32_t kGimbalDataRevision = 100;

// Every field is writable.
inline constexpr SI_STRUCT_METADATA_T kMetaGimbalData[] = {
    {"absoluteAltitude", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"relativeAltitude", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"gimbalRollDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"gimbalYawDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"gimbalPitchDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"flightRollDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"flightYawDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"flightPitchDegree", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"camReverse", SI_USHORT, SI_FLAG_WRITE, 0},
    {"gimbalReverse", SI_USHORT, SI_FLAG_WRITE, 0},
    {"rtkFlag", SI_USHORT, SI_FLAG_WRITE, 0},
    {"dataValid", SI_USHORT, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
static_assert(SiDescribedSize(kMetaGimbalData) == sizeof(GIMBAL_DATA_T));

}  // namespace records
