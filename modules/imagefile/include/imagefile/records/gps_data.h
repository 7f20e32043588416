#pragma once
// GPS_DATA_T: the satellite position of an image, 184 bytes, in host byte order. Text fields are fixed byte
// counts, zero-padded and not necessarily terminated.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>
#include <imagefile/records/revision.h>

#pragma pack(push, 1)

struct GPS_DATA_T {
    std::uint32_t dataValid;  // non-zero when the record holds a position
    std::uint8_t versionID[4];
    char latitudeRef[2];
    char longitudeRef[2];
    std::uint8_t altitudeRef;
    std::uint8_t padding1[3];
    double latitude;   // degrees
    double longitude;  // degrees
    float altitude;    // metres
    std::uint32_t timeStamp;
    char satellites[20];
    char status[2];
    char measureMode[2];
    float DOP;
    char speedRef[2];
    char trackRef[2];
    char imgDirectionRef[2];  // 'M' when set from the compass
    std::uint16_t padding2;
    float speed;
    float track;
    float imgDirection;  // -1 when unknown
    char mapDatum[20];
    char destLatitudeRef[2];
    char destLongitudeRef[2];
    char destBearingRef[2];
    char destDistanceRef[2];
    std::uint32_t padding3;
    double destLatitude;
    double destLongitude;
    float destBearing;
    float destDistance;
    char processingMethod[10];
    char areaInformation[10];
    char datumStamp[11];  // "yyyy:mm:dd"
    std::uint8_t padding4;
    std::uint16_t differential;
    std::uint16_t swapPattern;  // byte-order marker, 0x0035 when written
    std::uint8_t reservedTail[4];
};

#pragma pack(pop)

static_assert(sizeof(GPS_DATA_T) == 184);
static_assert(alignof(GPS_DATA_T) == 1);
static_assert(offsetof(GPS_DATA_T, altitudeRef) == 12);
static_assert(offsetof(GPS_DATA_T, latitude) == 16);
static_assert(offsetof(GPS_DATA_T, timeStamp) == 36);
static_assert(offsetof(GPS_DATA_T, DOP) == 64);
static_assert(offsetof(GPS_DATA_T, speed) == 76);
static_assert(offsetof(GPS_DATA_T, mapDatum) == 88);
static_assert(offsetof(GPS_DATA_T, destLatitude) == 120);
static_assert(offsetof(GPS_DATA_T, processingMethod) == 144);
static_assert(offsetof(GPS_DATA_T, datumStamp) == 164);
static_assert(offsetof(GPS_DATA_T, differential) == 176);
static_assert(offsetof(GPS_DATA_T, swapPattern) == 178);

namespace records {

// Revisions. Written: 100; read: 100 to 199.
inline constexpr std::uint32_t kGpsDataRevision = 100;
inline constexpr std::size_t kGpsDataSize = sizeof(GPS_DATA_T);
inline constexpr std::size_t kGpsDataSwapPatternOffset = offsetof(GPS_DATA_T, swapPattern);

// Every field is writable; the last 4 bytes are not described.
inline constexpr SI_STRUCT_METADATA_T kMetaGpsData[] = {
    {"dataValid", SI_ULONG, SI_FLAG_WRITE, 0},
    {"versionID", SI_UCHAR, SI_FLAG_WRITE, 4},
    {"latitudeRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"longitudeRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"altitudeRef", SI_UCHAR, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 3},
    {"latitude", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"longitude", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"altitude", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"timeStamp", SI_ULONG, SI_FLAG_WRITE, 0},
    {"satellites", SI_ASCII, SI_FLAG_WRITE, 20},
    {"status", SI_ASCII, SI_FLAG_WRITE, 2},
    {"measureMode", SI_ASCII, SI_FLAG_WRITE, 2},
    {"DOP", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"speedRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"trackRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"imgDirectionRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {SI_PAD_NAME, SI_USHORT, SI_FLAG_WRITE, 0},
    {"speed", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"track", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"imgDirection", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"mapDatum", SI_ASCII, SI_FLAG_WRITE, 20},
    {"destLatitudeRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"destLongitudeRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"destBearingRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {"destDistanceRef", SI_ASCII, SI_FLAG_WRITE, 2},
    {SI_PAD_NAME, SI_ULONG, SI_FLAG_WRITE, 0},
    {"destLatitude", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"destLongitude", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"destBearing", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"destDistance", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"processingMethod", SI_ASCII, SI_FLAG_WRITE, 10},
    {"areaInformation", SI_ASCII, SI_FLAG_WRITE, 10},
    {"datumStamp", SI_ASCII, SI_FLAG_WRITE, 11},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 0},
    {"differential", SI_USHORT, SI_FLAG_WRITE, 0},
    {"swapPattern", SI_USHORT, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// Swaps every described 2-, 4- and 8-byte field; bytes, texts and the last 4 bytes stay. Swapping twice
// gives the record back.
void SwapGpsData(GPS_DATA_T& record);

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaGpsData) == 180);
static_assert(records::SiFieldOffset(records::kMetaGpsData, "destLatitude") ==
              offsetof(GPS_DATA_T, destLatitude));
static_assert(records::SiFieldOffset(records::kMetaGpsData, "datumStamp") ==
              offsetof(GPS_DATA_T, datumStamp));
static_assert(records::SiFieldOffset(records::kMetaGpsData, "swapPattern") ==
              offsetof(GPS_DATA_T, swapPattern));
