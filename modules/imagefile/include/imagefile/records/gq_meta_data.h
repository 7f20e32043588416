#pragma once
// The gas-quantification records: the input parameters (GQ_INPUT_META_DATA_T, 144 bytes, with a
// byte-order marker) and the results (GQ_RESULT_META_DATA_T, 16 bytes), in host byte order.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct GQ_INPUT_META_DATA_T {
    std::uint32_t dataValid;
    std::uint8_t versionID[4];
    char gas[32];
    char leakType[32];
    char windSpeed[32];
    double ambTemp;
    double distance;
    double deltaT;
    std::uint8_t emissive;
    std::uint8_t padding1[3];
    std::uint32_t localParamMask;
    std::uint16_t swapPattern;  // 0x0035 in the writer's byte order
    std::uint8_t padding2[6];
};

struct GQ_RESULT_META_DATA_T {
    double flow_ccMin;
    double concentration_PPMm;
};

#pragma pack(pop)

static_assert(sizeof(GQ_INPUT_META_DATA_T) == 144);
static_assert(offsetof(GQ_INPUT_META_DATA_T, ambTemp) == 104);
static_assert(offsetof(GQ_INPUT_META_DATA_T, localParamMask) == 132);
static_assert(offsetof(GQ_INPUT_META_DATA_T, swapPattern) == 136);
static_assert(sizeof(GQ_RESULT_META_DATA_T) == 16);

namespace records {

inline constexpr std::uint32_t kGqRevision = 100;

inline constexpr SI_STRUCT_METADATA_T kMetaGqInputData[] = {
    {"dataValid", SI_ULONG, SI_FLAG_WRITE, 0},      {"versionID", SI_UCHAR, SI_FLAG_WRITE, 4},
    {"gas", SI_ASCII, SI_FLAG_WRITE, 32},           {"leakType", SI_ASCII, SI_FLAG_WRITE, 32},
    {"windSpeed", SI_ASCII, SI_FLAG_WRITE, 32},     {"ambTemp", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"distance", SI_DOUBLE, SI_FLAG_WRITE, 0},      {"deltaT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"emissive", SI_UCHAR, SI_FLAG_WRITE, 0},       {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 3},
    {"localParamMask", SI_ULONG, SI_FLAG_WRITE, 0}, {"swapPattern", SI_USHORT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 6},  {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaGqResultData[] = {
    {"flow_ccMin", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"concentration_PPMm", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaGqInputData) == sizeof(GQ_INPUT_META_DATA_T));
static_assert(records::SiFieldOffset(records::kMetaGqInputData, "swapPattern") ==
              offsetof(GQ_INPUT_META_DATA_T, swapPattern));
static_assert(records::SiDescribedSize(records::kMetaGqResultData) == sizeof(GQ_RESULT_META_DATA_T));
