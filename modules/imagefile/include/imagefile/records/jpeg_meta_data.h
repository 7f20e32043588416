#pragma once
// JPEG_META_DATA_T: the image-level metadata a JPEG carrier exchanges through its EXIF record (stitching,
// image time, identifiers, digital zoom, compass heading), 140 bytes in host byte order.

#include <cstddef>
#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct JPEG_META_DATA_T {
    std::int32_t stitchX;
    std::int32_t stitchY;
    std::int32_t stitchSeqID;  // -1: no series
    std::uint32_t stitchLast;
    std::uint32_t imageTime;  // seconds since 1970, UTC
    char imageID[33];         // 32 hexadecimal digits and a zero
    char groupID[33];
    char siteID[33];
    std::uint8_t padding1;
    float zoom;  // 1.0: no zoom
    std::int32_t zoomPanX;
    std::int32_t zoomPanY;
    float zoomRotate;
    std::uint8_t zoomActive;
    std::uint8_t padding2;
    std::int16_t compassDeg;  // whole degrees; -1: unknown
};

#pragma pack(pop)

static_assert(sizeof(JPEG_META_DATA_T) == 140);
static_assert(offsetof(JPEG_META_DATA_T, imageID) == 20);
static_assert(offsetof(JPEG_META_DATA_T, zoom) == 120);
static_assert(offsetof(JPEG_META_DATA_T, compassDeg) == 138);

namespace records {

inline constexpr std::uint32_t kJpegMetaDataRevision = 102;
inline constexpr std::size_t kJpegMetaDataSize = sizeof(JPEG_META_DATA_T);

inline constexpr SI_STRUCT_METADATA_T kMetaJpegData[] = {
    {"stitchX", SI_SLONG, SI_FLAG_WRITE, 0},
    {"stitchY", SI_SLONG, SI_FLAG_WRITE, 0},
    {"stitchSeqID", SI_SLONG, SI_FLAG_WRITE, 0},
    {"stitchLast", SI_ULONG, SI_FLAG_WRITE, 0},
    {"imageTime", SI_ULONG, SI_FLAG_READ_ONLY, 0},
    {"imageID", SI_ASCII_HEX, SI_FLAG_WRITE, 33},
    {"groupID", SI_ASCII_HEX, SI_FLAG_WRITE, 33},
    {"siteID", SI_ASCII_HEX, SI_FLAG_WRITE, 33},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 0},
    {"zoom", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"zoomPanX", SI_SLONG, SI_FLAG_WRITE, 0},
    {"zoomPanY", SI_SLONG, SI_FLAG_WRITE, 0},
    {"zoomRotate", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"zoomActive", SI_UCHAR, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_READ_ONLY, 0},
    {"compassDeg", SI_SSHORT, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records

static_assert(records::SiDescribedSize(records::kMetaJpegData) == sizeof(JPEG_META_DATA_T));
static_assert(records::SiFieldOffset(records::kMetaJpegData, "compassDeg") ==
              offsetof(JPEG_META_DATA_T, compassDeg));
