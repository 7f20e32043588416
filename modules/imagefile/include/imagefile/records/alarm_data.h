#pragma once
// The alarm record: a header, then one item per alarm (item header, kind record, label of 32-bit characters,
// property list), all in the writer's byte order. The field tables drive the dump.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct ALARMS_HDR_T {
    std::uint16_t endianTest;       // 1 in the writer's order
    std::uint16_t firstFuncOffset;  // 8
    std::uint16_t funcDefHdrSize;   // 16
    std::uint16_t pad;
};

struct ALARM_HDR_T {
    std::uint16_t nextFuncOffset;  // from this item to the next; 0 in the last
    std::uint16_t typeDepFormatRev;
    std::uint16_t typeDepDataSize;
    std::uint16_t labelSize;
    std::uint16_t propOffset;  // from this item to its properties; 0 for none
    std::uint16_t alarmType;
    std::uint16_t alarmId;
    std::uint16_t pad;
};

struct AM_MEASFUNC_DEF_DATA_T {
    std::uint16_t alarmCond;
    std::uint16_t isoIndicatorId;
    std::uint16_t measFuncType;
    std::uint16_t measFuncId;
    std::uint16_t measFuncResType;
    std::uint16_t flags;
    float thresholdTemp;
};

struct AM_HUMIDITY_DEF_DATA_T {
    std::uint16_t alarmCond;
    std::uint16_t isoIndicatorId;
    float atmTemp;
    float relAirHumidity;
    float relAirHumAlarmLevel;
    std::uint16_t flags;
    std::uint16_t measFuncBoxId;
    float isoCoverageThreshold;
};

struct AM_INSULATION_DEF_DATA_T {
    float indoorAirTemp;
    float outdoorAirTemp;
    float insulationFactor;
    std::uint16_t isoIndicatorId;
    std::uint16_t flags;
    std::uint16_t reserved;
    std::uint16_t measFuncBoxId;
    float isoCoverageThreshold;
};

struct AM_PROPERTY_T {
    std::uint16_t type;      // 1 beep, 2 transient
    std::uint16_t nextProp;  // from this property to the next; 0 in the last
};

struct AM_PROPERTY_BEEP_T {
    std::uint8_t audioBeep;
    std::uint8_t visualBeep;
};

struct AM_PROPERTY_TRANSIENT_T {
    std::uint32_t duration;
    float hysteresis;
};

#pragma pack(pop)

namespace records {

inline constexpr std::uint32_t kAlarmRevision = 0x0100;
inline constexpr std::uint16_t kAlarmPropBeep = 1;
inline constexpr std::uint16_t kAlarmPropTransient = 2;
// Both properties as the writer puts them after every item.
inline constexpr std::size_t kAlarmPropsSize =
    2 * sizeof(AM_PROPERTY_T) + sizeof(AM_PROPERTY_BEEP_T) + sizeof(AM_PROPERTY_TRANSIENT_T);

inline constexpr SI_STRUCT_METADATA_T kMetaAlarmsHdr[] = {
    {"endianTest", SI_USHORT, 0, 0},     {"firstFuncOffset", SI_USHORT, 0, 0},
    {"funcDefHdrSize", SI_USHORT, 0, 0}, {SI_PAD_NAME, SI_USHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmHdr[] = {
    {"nextFuncOffset", SI_USHORT, 0, 0},  {"typeDepFormatRev", SI_USHORT, 0, 0},
    {"typeDepDataSize", SI_USHORT, 0, 0}, {"labelSize", SI_USHORT, 0, 0},
    {"propOffset", SI_USHORT, 0, 0},      {"alarmType", SI_USHORT, 0, 0},
    {"alarmId", SI_USHORT, 0, 0},         {SI_PAD_NAME, SI_USHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmMeasFunc[] = {
    {"alarmCond", SI_USHORT, 0, 0},       {"isoIndicatorId", SI_USHORT, 0, 0},
    {"measFuncType", SI_USHORT, 0, 0},    {"measFuncId", SI_USHORT, 0, 0},
    {"measFuncResType", SI_USHORT, 0, 0}, {"flags", SI_USHORT, 0, 0},
    {"thresholdTemp", SI_FLOAT, 0, 0},    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmHumidity[] = {
    {"alarmCond", SI_USHORT, 0, 0},
    {"isoIndicatorId", SI_USHORT, 0, 0},
    {"atmTemp", SI_FLOAT, 0, 0},
    {"relAirHumidity", SI_FLOAT, 0, 0},
    {"relAirHumAlarmLevel", SI_FLOAT, 0, 0},
    {"flags", SI_USHORT, 0, 0},
    {"measFuncBoxId", SI_USHORT, 0, 0},
    {"isoCoverageThreshold", SI_FLOAT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmInsulation[] = {
    {"indoorAirTemp", SI_FLOAT, 0, 0},    {"outdoorAirTemp", SI_FLOAT, 0, 0},
    {"insulationFactor", SI_FLOAT, 0, 0}, {"isoIndicatorId", SI_USHORT, 0, 0},
    {"flags", SI_USHORT, 0, 0},           {"reserved", SI_USHORT, 0, 0},
    {"measFuncBoxId", SI_USHORT, 0, 0},   {"isoCoverageThreshold", SI_FLOAT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmProperty[] = {
    {"type", SI_USHORT, 0, 0},
    {"nextProp", SI_USHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmBeep[] = {
    {"audioBeep", SI_UCHAR, 0, 0},
    {"visualBeep", SI_UCHAR, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};
inline constexpr SI_STRUCT_METADATA_T kMetaAlarmTransient[] = {
    {"duration", SI_ULONG, 0, 0},
    {"hysteresis", SI_FLOAT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

static_assert(sizeof(ALARMS_HDR_T) == 8 && SiDescribedSize(kMetaAlarmsHdr) == 8);
static_assert(sizeof(ALARM_HDR_T) == 16 && SiDescribedSize(kMetaAlarmHdr) == 16);
static_assert(sizeof(AM_MEASFUNC_DEF_DATA_T) == 16 && SiDescribedSize(kMetaAlarmMeasFunc) == 16);
static_assert(sizeof(AM_HUMIDITY_DEF_DATA_T) == 24 && SiDescribedSize(kMetaAlarmHumidity) == 24);
static_assert(sizeof(AM_INSULATION_DEF_DATA_T) == 24 && SiDescribedSize(kMetaAlarmInsulation) == 24);
static_assert(kAlarmPropsSize == 18);

}  // namespace records
