#pragma once
// _exif_data_t: the EXIF record that the JPEG reader fills, the JPEG writer emits and the system-image parts
// fill and read. 2,976 bytes in host byte order; the layout is that of the record with natural alignment and
// the GPS block as a nested record aligned to 8 bytes, spelled out here as a packed record with explicit
// padding so that every byte has a fixed place. Texts are fixed byte counts and are not trusted to be
// terminated when the record comes from outside.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The GPS block of the EXIF record.
struct _exif_gps_t {
    std::int32_t gpsValid;  // 1 when position data is present; selects the GPS IFD
    char latitudeRef[2];    // reference letter and a zero
    char longitudeRef[2];
    std::uint8_t altitudeRef;
    std::uint8_t padding1[7];
    double latitude;        // degrees; a negative value is not written
    double longitude;       // degrees; a negative value is not written
    float altitude;         // metres; a negative value is not written
    std::uint32_t gpsTime;  // time of day as the decimal number hhmmss
    char satellites[20];
    char gpsStatus[2];
    std::uint8_t padding2[2];
    float dop;  // dilution of precision
    char mapDatum[20];
    char imgDirectionRef;  // 'M' when a direction is known, else 0
    std::uint8_t padding3[7];
    double imgDirection;  // degrees; -1 when unknown, a negative value is not written
    char dateStamp[11];   // "yyyy:mm:dd" and a zero
    std::uint8_t padding4[5];
};

struct _exif_data_t {
    char model[40];
    char dateTime[20];  // local time, "yyyy:mm:dd hh:mm:ss"
    std::int32_t hFoVTenths;
    std::int32_t subjectDistance;  // object distance x 100
    std::uint32_t imageWidth;      // of the picture written; not itself written
    std::uint32_t imageHeight;
    std::uint16_t comment[512];  // UTF-16, at most 511 units and a zero
    char description[512];
    std::int32_t exposure;     // written as 10 / exposure seconds; read as exposure time x 10,000
    std::int32_t focalLength;  // tenths of a millimetre
    std::int32_t digitalZoom;  // zoom x 10
    std::int32_t imgHighT;
    std::int32_t imgLowT;
    std::int32_t emissivity;  // x 100
    std::int32_t tMax;
    std::int32_t tMin;
    char imageID[33];  // 32 hexadecimal digits and a zero
    char groupID[33];
    char siteID[33];
    std::uint8_t padding1[1];
    std::uint32_t makerDataSize;  // bytes of makerData to write: 1,024 or 0
    std::uint8_t makerData[1024];
    std::uint8_t padding2[4];
    std::uint64_t imageIDPos;  // file positions of the identifier texts read, 0 when none
    std::uint64_t groupIDPos;
    std::uint64_t siteIDPos;
    std::uint32_t radiometricKind;  // 1 radiometric, 2 visual, 0 not set
    std::uint8_t padding3[4];
    _exif_gps_t gps;
    std::int32_t stitchX;
    std::int32_t stitchY;
    std::int32_t stitchSeqID;  // -1: no stitching data
    std::uint8_t stitchLast;
    std::uint8_t padding4[3];
    std::uint64_t stitchLastPos;  // file position of the stitchLast value read, 0 when none
    std::uint32_t zoom;           // zoom x 1000; 0: no zoom data
    std::int32_t zoomPanX;
    std::int32_t zoomPanY;
    std::int32_t zoomRotate;  // rotation x 1000
    std::uint8_t zoomActive;
    std::uint8_t padding5[1];
    std::uint16_t orientation;  // EXIF orientation 1, 3, 6 or 8
    std::uint8_t padding6[4];
};

#pragma pack(pop)

static_assert(sizeof(_exif_gps_t) == 120);
static_assert(offsetof(_exif_gps_t, latitude) == 16);
static_assert(offsetof(_exif_gps_t, altitude) == 32);
static_assert(offsetof(_exif_gps_t, satellites) == 40);
static_assert(offsetof(_exif_gps_t, dop) == 64);
static_assert(offsetof(_exif_gps_t, imgDirectionRef) == 88);
static_assert(offsetof(_exif_gps_t, imgDirection) == 96);
static_assert(offsetof(_exif_gps_t, dateStamp) == 104);

static_assert(sizeof(_exif_data_t) == 2976);
static_assert(alignof(_exif_data_t) == 1);
static_assert(offsetof(_exif_data_t, comment) == 76);
static_assert(offsetof(_exif_data_t, description) == 1100);
static_assert(offsetof(_exif_data_t, exposure) == 1612);
static_assert(offsetof(_exif_data_t, imageID) == 1644);
static_assert(offsetof(_exif_data_t, makerDataSize) == 1744);
static_assert(offsetof(_exif_data_t, makerData) == 1748);
static_assert(offsetof(_exif_data_t, imageIDPos) == 2776);
static_assert(offsetof(_exif_data_t, radiometricKind) == 2800);
static_assert(offsetof(_exif_data_t, gps) == 2808);
static_assert(offsetof(_exif_data_t, stitchX) == 2928);
static_assert(offsetof(_exif_data_t, stitchLastPos) == 2944);
static_assert(offsetof(_exif_data_t, zoom) == 2952);
static_assert(offsetof(_exif_data_t, zoomActive) == 2968);
static_assert(offsetof(_exif_data_t, orientation) == 2970);

namespace VEXO {

inline constexpr std::size_t kExifDataSize = sizeof(_exif_data_t);
// Version of the EXIF record as an image-buffer part.
inline constexpr std::uint32_t kExifDataRevision = 102;

// A zeroed record with stitchSeqID -1, the state a reader starts from.
_exif_data_t MakeEmptyExifData() noexcept;

}  // namespace VEXO
