#pragma once
// BASIC_IMAGE_DATA_T, the radiometric header of a thermal image: twelve packed sub-records back to back,
// 2476 bytes, held in host byte order. Each sub-record has a field-descriptor table; where a sub-record is
// longer than its table, the tail is reserved: it is stored and compared but never published or swapped.
// Runs of numbered fields (tsTemp0 ... tsTemp6) are arrays here and one descriptor per element in the
// tables, so every element keeps its own node name.

#include <cstddef>
#include <cstdint>

#include <imagefile/geometric_info.h>
#include <imagefile/records/field_descriptor.h>
#include <imagefile/records/revision.h>

#pragma pack(push, 1)

struct OBJECT_PAR_T {
    float emissivity;
    float objectDistance;  // metres
    float ambTemp;         // kelvin, as every temperature here
    float atmTemp;
    float extOptTemp;
    float extOptTransm;
    float estAtmTransm;
    float relHum;  // fraction
    float convCoeff;
    std::int32_t reserved[3];
};

struct TEMP_CALIB_T {
    std::int32_t typeOfPixelValues;
    char unitOfPixelValues[4];
    float R;
    float B;
    float F;
    float spareR;
    float spareB;
    float spareF;
    float alpha1;
    float alpha2;
    float beta1;
    float beta2;
    float X;
    float spareAlpha;
    float spareBeta;
    float TSpanMinAuto;
    float TMax;
    float TMin;
    float TMaxClip;
    float TMinClip;
    float TMaxWarn;
    float TMinWarn;
    float TRed;
    float TBlue;
    float TSpanMin;
    std::int16_t presPrec;
    std::uint16_t specAcc;
    std::uint16_t specRept;
    std::uint16_t calibMode;
    std::uint16_t amendMode;
    std::uint16_t typeOfConversion;
    float hypercalSP0;
    float hypercalSP2;
    float hypercalk1;
    float hypercalk2;
    std::uint8_t reservedTail[4];
};

// One optics block (lens, filter, additional optics): 124 bytes, fields named with the block's prefix.
#define TKV_OPTICS_BLOCK_MEMBERS(prefix)   \
    std::int32_t prefix##StructUsed;       \
    char prefix##Descr[32];                \
    char prefix##Artn[16];                 \
    char prefix##Sn[16];                   \
    std::uint16_t prefix##InfMode;         \
    std::uint16_t prefix##NRotMirr;        \
    float prefix##HFoV;                    \
    float prefix##Transm;                  \
    float prefix##Alpha1;                  \
    float prefix##Beta1;                   \
    float prefix##Alpha2;                  \
    float prefix##Beta2;                   \
    float prefix##X;                       \
    std::uint16_t prefix##FovPresent;      \
    std::uint16_t prefix##FocLenTenths;    \
    float prefix##PhysImageHSize;          \
    std::uint8_t prefix##HFoVOrientation;  \
    std::uint8_t prefix##ReservedBytes[3]; \
    std::uint32_t prefix##ReservedWords[3];

struct CALIB_INFO_T {
    char cameraName[32];
    char cameraArtn[16];
    char cameraSn[16];
    char cameraProgver[16];
    char calibTitle[32];
    char arcVer[8];
    char arcDate[16];
    char arcSign[8];
    char countryCode[8];
    TKV_OPTICS_BLOCK_MEMBERS(lens)
    TKV_OPTICS_BLOCK_MEMBERS(filt)
    TKV_OPTICS_BLOCK_MEMBERS(add)
    std::uint32_t lFuncRestrictionMask1;
    std::uint32_t lFuncRestrictionMask2;
    std::int32_t reserved[8];
};

#undef TKV_OPTICS_BLOCK_MEMBERS

struct ADJUST_PAR_T {
    std::int32_t normOffset;
    float normGain;
    std::uint16_t ipixUnderflow;
    std::uint16_t ipixOverflow;
    std::uint16_t typeOfLcorr;
    std::uint16_t typeOfLatchMode;  // 0 signal, 1 power, 2 temperature
    float L;
    std::int32_t Obas;
    float ATSintegrationTime;
    float ATSintegrationTimeOffset;
    float ATSoffsetDL;
    std::int32_t reserved[3];
};

struct PRES_PAR_T {
    std::int32_t level;  // raw signal
    std::int32_t span;   // raw signal
    std::int16_t useHistogram;
    std::uint8_t useDDE;
    std::uint8_t levelDDE;
    std::uint8_t colorDistr[32];
    std::int32_t reserved;
};

struct DISPLAY_PAR_T {
    float yxPixRatio;
    float zoomFactor;
    std::int16_t xpanVal;
    std::int16_t ypanVal;
    std::int16_t flipVal;
    std::uint8_t reservedTail[14];
};

struct IMAGEINFO_T {
    std::uint32_t imageTime;  // seconds since 1970 (UTC)
    std::uint32_t imageMilliTime;
    std::int16_t timeZoneBias;  // minutes to add to local time to get UTC
    std::int16_t reserved1;
    std::int32_t focusPos;
    float tsTemp[7];     // tsTemp0 ... tsTemp6
    float tsTempExt[4];  // tsTempExt0 ... tsTempExt3
    std::uint16_t trigInfoType;
    std::uint16_t trigHit;
    std::uint16_t trigFlags;
    std::uint16_t reserved2;
    std::uint32_t trigCount;
    std::int16_t manipulType;
    std::int16_t mainpFactor[5];  // mainpFactor0 ... mainpFactor4
    std::int32_t detectorPars[20];
    std::int16_t compassDeg;  // -1: no heading
    std::int16_t pitchDeg;
    std::int16_t rollDeg;
    std::int16_t tiltDeg;
    std::uint8_t reservedTail[12];
};

struct DISTR_DATA_T {
    char imgName[16];
    std::uint16_t distrLive;
    std::uint16_t distrRecalled;
    std::int32_t curGlobalOffset;
    float curGlobalGain;
    std::uint16_t regulMethodMask;
    std::uint16_t visualImage;
    float focusDistance;
    std::uint16_t stripeHeight;
    std::uint16_t stripeStart;
    std::uint16_t imageFreq;
    std::uint16_t typePixStreamCtrlData;
    std::uint16_t pixStreamDataLine;
    std::int16_t errStatus;
    std::uint16_t imageMilliFreq;
    std::int16_t reserved1;
    std::int32_t reserved2[3];
};

// Sensor entry n of EXTENDED_IMAGEINFO_T: fields tsNNTemp, tsNNName, tsNNTime, tsNNMilliTime.
struct TEMP_SENSOR_ENTRY_T {
    float Temp;
    char Name[16];
    std::uint32_t Time;
    std::uint32_t MilliTime;
};

// Detector-parameter entry n of EXTENDED_IMAGEINFO_T: fields dpNNData, dpNNName.
struct DETECTOR_PAR_ENTRY_T {
    float Data;
    char Name[16];
};

struct EXTENDED_IMAGEINFO_T {
    TEMP_SENSOR_ENTRY_T ts[20];
    DETECTOR_PAR_ENTRY_T dp[20];
};

struct WBRBF_PAR_T {
    std::int32_t num_wb;
    std::int16_t wbId[10];
    float wbJ[2];
    float R[10];
    float B[10];
    float F[10];
    float U[10];
    std::int32_t invTabLen;
    std::int32_t invTabMethod;
    float OS[10];
    float T[10];
    std::uint8_t reservedTail[40];
};

struct EXTENDED_PRES_PAR_T {
    std::uint16_t ddeMethod;
    std::uint16_t ddeParam[11];  // ddeParam0 ... ddeParam10
    std::uint16_t useDiff;
    std::uint16_t diffImageDelta;
    std::uint16_t gasDetectLowpassThres;
    std::uint16_t gasDetectEdgeThres;
    std::uint16_t gasDetectDynRange;
    std::uint16_t imageRot;
    std::int32_t reserved[3];
};

struct BASIC_IMAGE_DATA_T {
    GEOMETRIC_INFO_T geometricInfo;
    OBJECT_PAR_T objectParams;
    TEMP_CALIB_T calibParams;
    CALIB_INFO_T calibInfo;
    ADJUST_PAR_T adjustParams;
    PRES_PAR_T presentParams;
    DISPLAY_PAR_T displayParams;
    IMAGEINFO_T imageInfo;
    DISTR_DATA_T distrData;
    EXTENDED_IMAGEINFO_T extendedImageInfo;
    WBRBF_PAR_T wbRBFParams;
    EXTENDED_PRES_PAR_T extendedPresentParams;
};

// Derived level/span values, in memory only. "P" members in the converter's power unit, "T" members in
// kelvin, the others in raw signal.
struct BASIC_IMAGE_EXTRA_INFO_T {
    double levelP;
    double levelT;
    double spanP;
    double spanT;
    std::int32_t low;
    std::int32_t high;
    double lowP;
    double lowT;
    double highP;
    double highT;
    std::int32_t imgLow;
    std::int32_t imgHigh;
    double imgLowP;
    double imgLowT;
    double imgHighP;
    double imgHighT;
    char imgType[31];
    char imgTypeIR[31];
    char imgTypeVisual[31];
    std::uint8_t reservedTail[3];
};

#pragma pack(pop)

static_assert(sizeof(GEOMETRIC_INFO_T) == 32);
static_assert(sizeof(OBJECT_PAR_T) == 48);
static_assert(sizeof(TEMP_CALIB_T) == 132);
static_assert(sizeof(CALIB_INFO_T) == 564);
static_assert(sizeof(ADJUST_PAR_T) == 48);
static_assert(sizeof(PRES_PAR_T) == 48);
static_assert(sizeof(DISPLAY_PAR_T) == 28);
static_assert(sizeof(IMAGEINFO_T) == 184);
static_assert(sizeof(DISTR_DATA_T) == 64);
static_assert(sizeof(TEMP_SENSOR_ENTRY_T) == 28);
static_assert(sizeof(DETECTOR_PAR_ENTRY_T) == 20);
static_assert(sizeof(EXTENDED_IMAGEINFO_T) == 960);
static_assert(sizeof(WBRBF_PAR_T) == 320);
static_assert(sizeof(EXTENDED_PRES_PAR_T) == 48);
static_assert(sizeof(BASIC_IMAGE_DATA_T) == 2476);
static_assert(alignof(BASIC_IMAGE_DATA_T) == 1);
static_assert(sizeof(BASIC_IMAGE_EXTRA_INFO_T) == 208);

static_assert(offsetof(BASIC_IMAGE_DATA_T, objectParams) == 32);
static_assert(offsetof(BASIC_IMAGE_DATA_T, calibParams) == 80);
static_assert(offsetof(BASIC_IMAGE_DATA_T, calibInfo) == 212);
static_assert(offsetof(BASIC_IMAGE_DATA_T, adjustParams) == 776);
static_assert(offsetof(BASIC_IMAGE_DATA_T, presentParams) == 824);
static_assert(offsetof(BASIC_IMAGE_DATA_T, displayParams) == 872);
static_assert(offsetof(BASIC_IMAGE_DATA_T, imageInfo) == 900);
static_assert(offsetof(BASIC_IMAGE_DATA_T, distrData) == 1084);
static_assert(offsetof(BASIC_IMAGE_DATA_T, extendedImageInfo) == 1148);
static_assert(offsetof(BASIC_IMAGE_DATA_T, wbRBFParams) == 2108);
static_assert(offsetof(BASIC_IMAGE_DATA_T, extendedPresentParams) == 2428);

static_assert(offsetof(OBJECT_PAR_T, convCoeff) == 32);
static_assert(offsetof(TEMP_CALIB_T, TSpanMin) == 96);
static_assert(offsetof(TEMP_CALIB_T, presPrec) == 100);
static_assert(offsetof(TEMP_CALIB_T, hypercalk2) == 124);
static_assert(offsetof(CALIB_INFO_T, countryCode) == 144);
static_assert(offsetof(CALIB_INFO_T, lensStructUsed) == 152);
static_assert(offsetof(CALIB_INFO_T, lensHFoVOrientation) == 152 + 108);
static_assert(offsetof(CALIB_INFO_T, filtStructUsed) == 276);
static_assert(offsetof(CALIB_INFO_T, filtPhysImageHSize) == 276 + 104);
static_assert(offsetof(CALIB_INFO_T, addStructUsed) == 400);
static_assert(offsetof(CALIB_INFO_T, addFocLenTenths) == 400 + 102);
static_assert(offsetof(CALIB_INFO_T, lFuncRestrictionMask1) == 524);
static_assert(offsetof(CALIB_INFO_T, reserved) == 532);
static_assert(offsetof(ADJUST_PAR_T, typeOfLatchMode) == 14);
static_assert(offsetof(ADJUST_PAR_T, ATSoffsetDL) == 32);
static_assert(offsetof(PRES_PAR_T, colorDistr) == 12);
static_assert(offsetof(PRES_PAR_T, reserved) == 44);
static_assert(offsetof(DISPLAY_PAR_T, flipVal) == 12);
static_assert(offsetof(IMAGEINFO_T, tsTemp) == 16);
static_assert(offsetof(IMAGEINFO_T, tsTempExt) == 44);
static_assert(offsetof(IMAGEINFO_T, trigCount) == 68);
static_assert(offsetof(IMAGEINFO_T, mainpFactor) == 74);
static_assert(offsetof(IMAGEINFO_T, detectorPars) == 84);
static_assert(offsetof(IMAGEINFO_T, compassDeg) == 164);
static_assert(offsetof(IMAGEINFO_T, tiltDeg) == 170);
static_assert(offsetof(DISTR_DATA_T, curGlobalOffset) == 20);
static_assert(offsetof(DISTR_DATA_T, focusDistance) == 32);
static_assert(offsetof(DISTR_DATA_T, errStatus) == 46);
static_assert(offsetof(DISTR_DATA_T, reserved2) == 52);
static_assert(offsetof(EXTENDED_IMAGEINFO_T, dp) == 560);
static_assert(offsetof(WBRBF_PAR_T, wbJ) == 24);
static_assert(offsetof(WBRBF_PAR_T, invTabLen) == 192);
static_assert(offsetof(WBRBF_PAR_T, T) == 240);
static_assert(offsetof(EXTENDED_PRES_PAR_T, useDiff) == 24);
static_assert(offsetof(EXTENDED_PRES_PAR_T, imageRot) == 34);
static_assert(offsetof(BASIC_IMAGE_EXTRA_INFO_T, low) == 32);
static_assert(offsetof(BASIC_IMAGE_EXTRA_INFO_T, imgLow) == 72);
static_assert(offsetof(BASIC_IMAGE_EXTRA_INFO_T, imgType) == 112);
static_assert(offsetof(BASIC_IMAGE_EXTRA_INFO_T, imgTypeIR) == 143);
static_assert(offsetof(BASIC_IMAGE_EXTRA_INFO_T, imgTypeVisual) == 174);

namespace records {

// Revisions. Written: 116, 2476 bytes. Read: 100 to 199; the revisions below have a known block size and
// layout, any other in-range revision (or a known one of another size) is taken as raw bytes.
inline constexpr std::uint32_t kBasicImageDataRevision = 116;
inline constexpr std::size_t kBasicImageDataSize = sizeof(BASIC_IMAGE_DATA_T);

struct RECORD_REVISION_SIZE_T {
    std::uint32_t firstRevision;
    std::uint32_t lastRevision;
    std::size_t size;
};

inline constexpr RECORD_REVISION_SIZE_T kBasicImageDataRevisions[] = {
    {102, 102, 1148},  // geometry through DISTR_DATA_T, nothing extended
    {103, 103, 1988},  // older image-information area, see kBasicImageData103
    {104, 106, 2428},  // everything before EXTENDED_PRES_PAR_T
    {107, 116, 2476},  // the current layout
};

// Block size of a revision with a known layout; 0 for any other revision.
constexpr std::size_t BasicImageDataSizeOfRevision(std::uint32_t revision) {
    for (const auto& entry : kBasicImageDataRevisions) {
        if (revision >= entry.firstRevision && revision <= entry.lastRevision) {
            return entry.size;
        }
    }
    return 0;
}

// Revision 103: geometry through DISPLAY_PAR_T and imageTime, imageMilliTime, focusPos where they are now;
// the rest of its image-information area lies elsewhere.
namespace kBasicImageData103 {
inline constexpr std::size_t kSensorEntriesOffset = 916;  // 20 sensor entries, 560 bytes
inline constexpr std::size_t kSensorEntriesSize = 560;
inline constexpr std::size_t kTriggerOffset = 1476;  // trigInfoType through mainpFactor4, 24 bytes
inline constexpr std::size_t kTriggerSize = 24;
inline constexpr std::size_t kDetectorBlockOffset = 1500;  // 400 bytes
inline constexpr std::size_t kDetectorBlockSize = 400;
inline constexpr std::size_t kDistrDataOffset = 1924;  // after 24 bytes that are not carried over
}  // namespace kBasicImageData103

// Field descriptors of the sub-records.

inline constexpr SI_STRUCT_METADATA_T kMetaGeometricInfo[] = {
    {"pixelSize", SI_USHORT, SI_FLAG_READ_ONLY, 0},    {"imageWidth", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"imageHeight", SI_USHORT, SI_FLAG_READ_ONLY, 0},  {"upperLeftX", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"upperLeftY", SI_USHORT, SI_FLAG_READ_ONLY, 0},   {"firstValidX", SI_USHORT, SI_FLAG_WRITE, 0},
    {"lastValidX", SI_USHORT, SI_FLAG_WRITE, 0},       {"firstValidY", SI_USHORT, SI_FLAG_WRITE, 0},
    {"lastValidY", SI_USHORT, SI_FLAG_WRITE, 0},       {"detectorDeep", SI_USHORT, SI_FLAG_WRITE, 0},
    {"detectorID", SI_USHORT, SI_FLAG_WRITE, 0},       {"upSampling", SI_USHORT, SI_FLAG_WRITE, 0},
    {"frameCtr", SI_USHORT, SI_FLAG_READ_ONLY, 0},     {"minMeasRadius", SI_USHORT, SI_FLAG_WRITE, 0},
    {"stripeFields", SI_UCHAR, SI_FLAG_WRITE, 0},      {"fraction", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"frameCtr_MSB", SI_USHORT, SI_FLAG_READ_ONLY, 0}, {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaObjectPar[] = {
    {"emissivity", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"objectDistance", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"ambTemp", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"atmTemp", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"extOptTemp", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"extOptTransm", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"estAtmTransm", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"relHum", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"convCoeff", SI_FLOAT, SI_FLAG_WRITE_PERSISTENT, 0},
    {SI_PAD_NAME, SI_SLONG, SI_FLAG_READ_ONLY, 3},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaTempCalib[] = {
    {"typeOfPixelValues", SI_SLONG, SI_FLAG_WRITE, 0},
    {"unitOfPixelValues", SI_ASCII, SI_FLAG_WRITE, 4},
    {"R", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"B", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"F", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"spareR", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"spareB", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"spareF", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"alpha1", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"alpha2", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"beta1", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"beta2", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"X", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"spareAlpha", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"spareBeta", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TSpanMinAuto", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TMax", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TMin", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TMaxClip", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TMinClip", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TMaxWarn", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TMinWarn", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TRed", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TBlue", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"TSpanMin", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"presPrec", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"specAcc", SI_USHORT, SI_FLAG_WRITE, 0},
    {"specRept", SI_USHORT, SI_FLAG_WRITE, 0},
    {"calibMode", SI_USHORT, SI_FLAG_WRITE, 0},
    {"amendMode", SI_USHORT, SI_FLAG_WRITE, 0},
    {"typeOfConversion", SI_USHORT, SI_FLAG_WRITE, 0},
    {"hypercalSP0", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"hypercalSP2", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"hypercalk1", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"hypercalk2", SI_FLOAT, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// The descriptors of one optics block; only the filter's field of view is read-only.
// clang-format off
#define TKV_OPTICS_BLOCK_META(prefix, hfovFlags)                \
    {#prefix "StructUsed", SI_SLONG, SI_FLAG_WRITE, 0},         \
    {#prefix "Descr", SI_ASCII, SI_FLAG_WRITE, 32},             \
    {#prefix "Artn", SI_ASCII, SI_FLAG_WRITE, 16},              \
    {#prefix "Sn", SI_ASCII, SI_FLAG_WRITE, 16},                \
    {#prefix "InfMode", SI_USHORT, SI_FLAG_WRITE, 0},           \
    {#prefix "NRotMirr", SI_USHORT, SI_FLAG_WRITE, 0},          \
    {#prefix "HFoV", SI_FLOAT, hfovFlags, 0},                   \
    {#prefix "Transm", SI_FLOAT, SI_FLAG_WRITE, 0},             \
    {#prefix "Alpha1", SI_FLOAT, SI_FLAG_WRITE, 0},             \
    {#prefix "Beta1", SI_FLOAT, SI_FLAG_WRITE, 0},              \
    {#prefix "Alpha2", SI_FLOAT, SI_FLAG_WRITE, 0},             \
    {#prefix "Beta2", SI_FLOAT, SI_FLAG_WRITE, 0},              \
    {#prefix "X", SI_FLOAT, SI_FLAG_WRITE, 0},                  \
    {#prefix "FovPresent", SI_USHORT, SI_FLAG_WRITE, 0},        \
    {#prefix "FocLenTenths", SI_USHORT, SI_FLAG_WRITE, 0},      \
    {#prefix "PhysImageHSize", SI_FLOAT, SI_FLAG_WRITE, 0},     \
    {#prefix "HFoVOrientation", SI_UCHAR, SI_FLAG_WRITE, 0},    \
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 0},                  \
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 0},                  \
    {SI_PAD_NAME, SI_UCHAR, SI_FLAG_WRITE, 0},                  \
    {SI_PAD_NAME, SI_ULONG, SI_FLAG_WRITE, 0},                  \
    {SI_PAD_NAME, SI_ULONG, SI_FLAG_WRITE, 0},                  \
    {SI_PAD_NAME, SI_ULONG, SI_FLAG_WRITE, 0}
// clang-format on

inline constexpr SI_STRUCT_METADATA_T kMetaCalibInfo[] = {
    {"cameraName", SI_ASCII, SI_FLAG_READ_ONLY, 32},
    {"cameraArtn", SI_ASCII, SI_FLAG_READ_ONLY, 16},
    {"cameraSn", SI_ASCII, SI_FLAG_READ_ONLY, 16},
    {"cameraProgver", SI_ASCII, SI_FLAG_READ_ONLY, 16},
    {"calibTitle", SI_ASCII, SI_FLAG_WRITE, 32},
    {"arcVer", SI_ASCII, SI_FLAG_READ_ONLY, 8},
    {"arcDate", SI_ASCII, SI_FLAG_READ_ONLY, 16},
    {"arcSign", SI_ASCII, SI_FLAG_READ_ONLY, 8},
    {"countryCode", SI_ASCII, SI_FLAG_READ_ONLY, 8},
    TKV_OPTICS_BLOCK_META(lens, SI_FLAG_WRITE),
    TKV_OPTICS_BLOCK_META(filt, SI_FLAG_READ_ONLY),
    TKV_OPTICS_BLOCK_META(add, SI_FLAG_WRITE),
    {"lFuncRestrictionMask1", SI_ULONG, SI_FLAG_READ_ONLY, 0},
    {"lFuncRestrictionMask2", SI_ULONG, SI_FLAG_READ_ONLY, 0},
    {SI_PAD_NAME, SI_SLONG, SI_FLAG_READ_ONLY, 8},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

#undef TKV_OPTICS_BLOCK_META

inline constexpr SI_STRUCT_METADATA_T kMetaAdjustPar[] = {
    {"normOffset", SI_SLONG, SI_FLAG_WRITE, 0},
    {"normGain", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"ipixUnderflow", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ipixOverflow", SI_USHORT, SI_FLAG_WRITE, 0},
    {"typeOfLcorr", SI_USHORT, SI_FLAG_WRITE, 0},
    {"typeOfLatchMode", SI_USHORT, SI_FLAG_WRITE_PERSISTENT, 0},
    {"L", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"Obas", SI_SLONG, SI_FLAG_WRITE, 0},
    {"ATSintegrationTime", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"ATSintegrationTimeOffset", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"ATSoffsetDL", SI_FLOAT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_SLONG, SI_FLAG_READ_ONLY, 3},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaPresPar[] = {
    {"level", SI_SLONG, SI_FLAG_WRITE, 0},
    {"span", SI_SLONG, SI_FLAG_WRITE, 0},
    {"useHistogram", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"useDDE", SI_UCHAR, SI_FLAG_WRITE, 0},
    {"levelDDE", SI_UCHAR, SI_FLAG_WRITE_PERSISTENT, 0},
    {"colorDistr", SI_UCHAR, SI_FLAG_WRITE, 32},
    {SI_PAD_NAME, SI_SLONG, SI_FLAG_READ_ONLY, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaDisplayPar[] = {
    {"yxPixRatio", SI_FLOAT, SI_FLAG_READ_ONLY, 0}, {"zoomFactor", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"xpanVal", SI_SSHORT, SI_FLAG_WRITE, 0},       {"ypanVal", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"flipVal", SI_SSHORT, SI_FLAG_WRITE, 0},       {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaImageInfo[] = {
    {"imageTime", SI_ULONG, SI_FLAG_WRITE, 0},
    {"imageMilliTime", SI_ULONG, SI_FLAG_WRITE, 0},
    {"timeZoneBias", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {SI_PAD_NAME, SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"focusPos", SI_SLONG, SI_FLAG_WRITE, 0},
    {"tsTemp0", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTemp1", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTemp2", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTemp3", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTemp4", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTemp5", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTemp6", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTempExt0", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTempExt1", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTempExt2", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"tsTempExt3", SI_FLOAT, SI_FLAG_READ_ONLY, 0},
    {"trigInfoType", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"trigHit", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"trigFlags", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {SI_PAD_NAME, SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"trigCount", SI_ULONG, SI_FLAG_READ_ONLY, 0},
    {"manipulType", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"mainpFactor0", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"mainpFactor1", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"mainpFactor2", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"mainpFactor3", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"mainpFactor4", SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {"detectorPars", SI_SLONG, SI_FLAG_READ_ONLY, 20},
    {"compassDeg", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"pitchDeg", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"rollDeg", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"tiltDeg", SI_SSHORT, SI_FLAG_WRITE, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaDistrData[] = {
    {"imgName", SI_ASCII, SI_FLAG_READ_ONLY, 16},
    {"distrLive", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"distrRecalled", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"curGlobalOffset", SI_SLONG, SI_FLAG_WRITE, 0},
    {"curGlobalGain", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"regulMethodMask", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"visualImage", SI_USHORT, SI_FLAG_WRITE, 0},
    {"focusDistance", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"stripeHeight", SI_USHORT, SI_FLAG_WRITE, 0},
    {"stripeStart", SI_USHORT, SI_FLAG_WRITE, 0},
    {"imageFreq", SI_USHORT, SI_FLAG_WRITE, 0},
    {"typePixStreamCtrlData", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"pixStreamDataLine", SI_USHORT, SI_FLAG_READ_ONLY, 0},
    {"errStatus", SI_SSHORT, SI_FLAG_WRITE, 0},
    {"imageMilliFreq", SI_USHORT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_SSHORT, SI_FLAG_READ_ONLY, 0},
    {SI_PAD_NAME, SI_SLONG, SI_FLAG_READ_ONLY, 3},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// clang-format off
#define TKV_SENSOR_ENTRY_META(nn)                          \
    {"ts" #nn "Temp", SI_FLOAT, SI_FLAG_WRITE, 0},         \
    {"ts" #nn "Name", SI_ASCII, SI_FLAG_WRITE, 16},        \
    {"ts" #nn "Time", SI_ULONG, SI_FLAG_WRITE, 0},         \
    {"ts" #nn "MilliTime", SI_ULONG, SI_FLAG_WRITE, 0}
#define TKV_DETECTOR_ENTRY_META(nn)                        \
    {"dp" #nn "Data", SI_FLOAT, SI_FLAG_WRITE, 0},         \
    {"dp" #nn "Name", SI_ASCII, SI_FLAG_WRITE, 16}
// clang-format on

inline constexpr SI_STRUCT_METADATA_T kMetaExtendedImageInfo[] = {
    TKV_SENSOR_ENTRY_META(00),   TKV_SENSOR_ENTRY_META(01),     TKV_SENSOR_ENTRY_META(02),
    TKV_SENSOR_ENTRY_META(03),   TKV_SENSOR_ENTRY_META(04),     TKV_SENSOR_ENTRY_META(05),
    TKV_SENSOR_ENTRY_META(06),   TKV_SENSOR_ENTRY_META(07),     TKV_SENSOR_ENTRY_META(08),
    TKV_SENSOR_ENTRY_META(09),   TKV_SENSOR_ENTRY_META(10),     TKV_SENSOR_ENTRY_META(11),
    TKV_SENSOR_ENTRY_META(12),   TKV_SENSOR_ENTRY_META(13),     TKV_SENSOR_ENTRY_META(14),
    TKV_SENSOR_ENTRY_META(15),   TKV_SENSOR_ENTRY_META(16),     TKV_SENSOR_ENTRY_META(17),
    TKV_SENSOR_ENTRY_META(18),   TKV_SENSOR_ENTRY_META(19),     TKV_DETECTOR_ENTRY_META(00),
    TKV_DETECTOR_ENTRY_META(01), TKV_DETECTOR_ENTRY_META(02),   TKV_DETECTOR_ENTRY_META(03),
    TKV_DETECTOR_ENTRY_META(04), TKV_DETECTOR_ENTRY_META(05),   TKV_DETECTOR_ENTRY_META(06),
    TKV_DETECTOR_ENTRY_META(07), TKV_DETECTOR_ENTRY_META(08),   TKV_DETECTOR_ENTRY_META(09),
    TKV_DETECTOR_ENTRY_META(10), TKV_DETECTOR_ENTRY_META(11),   TKV_DETECTOR_ENTRY_META(12),
    TKV_DETECTOR_ENTRY_META(13), TKV_DETECTOR_ENTRY_META(14),   TKV_DETECTOR_ENTRY_META(15),
    TKV_DETECTOR_ENTRY_META(16), TKV_DETECTOR_ENTRY_META(17),   TKV_DETECTOR_ENTRY_META(18),
    TKV_DETECTOR_ENTRY_META(19), {nullptr, SI_TYPE_NONE, 0, 0},
};

#undef TKV_SENSOR_ENTRY_META
#undef TKV_DETECTOR_ENTRY_META

// clang-format off
#define TKV_NUMBERED_META(name, type, flags)                                                \
    {#name "0", type, flags, 0}, {#name "1", type, flags, 0}, {#name "2", type, flags, 0}, \
    {#name "3", type, flags, 0}, {#name "4", type, flags, 0}, {#name "5", type, flags, 0}, \
    {#name "6", type, flags, 0}, {#name "7", type, flags, 0}, {#name "8", type, flags, 0}, \
    {#name "9", type, flags, 0}
// clang-format on

inline constexpr SI_STRUCT_METADATA_T kMetaWbRbfPar[] = {
    {"num_wb", SI_SLONG, SI_FLAG_READ_ONLY, 0},
    TKV_NUMBERED_META(wbId, SI_SSHORT, SI_FLAG_WRITE),
    {"wbJ0", SI_FLOAT, SI_FLAG_WRITE, 0},
    {"wbJ1", SI_FLOAT, SI_FLAG_WRITE, 0},
    TKV_NUMBERED_META(R, SI_FLOAT, SI_FLAG_WRITE),
    TKV_NUMBERED_META(B, SI_FLOAT, SI_FLAG_WRITE),
    TKV_NUMBERED_META(F, SI_FLOAT, SI_FLAG_WRITE),
    TKV_NUMBERED_META(U, SI_FLOAT, SI_FLAG_WRITE),
    {"invTabLen", SI_SLONG, SI_FLAG_READ_ONLY, 0},
    {"invTabMethod", SI_SLONG, SI_FLAG_WRITE, 0},
    TKV_NUMBERED_META(OS, SI_FLOAT, SI_FLAG_WRITE),
    TKV_NUMBERED_META(T, SI_FLOAT, SI_FLAG_WRITE),
    {nullptr, SI_TYPE_NONE, 0, 0},
};

#undef TKV_NUMBERED_META

inline constexpr SI_STRUCT_METADATA_T kMetaExtendedPresPar[] = {
    {"ddeMethod", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam0", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam1", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam2", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam3", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam4", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam5", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam6", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam7", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam8", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam9", SI_USHORT, SI_FLAG_WRITE, 0},
    {"ddeParam10", SI_USHORT, SI_FLAG_WRITE, 0},
    {"useDiff", SI_USHORT, SI_FLAG_WRITE, 0},
    {"diffImageDelta", SI_USHORT, SI_FLAG_WRITE_SYNC, 0},
    {"gasDetectLowpassThres", SI_USHORT, SI_FLAG_WRITE, 0},
    {"gasDetectEdgeThres", SI_USHORT, SI_FLAG_WRITE, 0},
    {"gasDetectDynRange", SI_USHORT, SI_FLAG_WRITE_SYNC, 0},
    {"imageRot", SI_USHORT, SI_FLAG_WRITE, 0},
    {SI_PAD_NAME, SI_SLONG, SI_FLAG_READ_ONLY, 3},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaBasicImageExtraInfo[] = {
    {"levelP", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"levelT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"spanP", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"spanT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"low", SI_SLONG, SI_FLAG_WRITE_ALWAYS, 0},
    {"high", SI_SLONG, SI_FLAG_WRITE_ALWAYS, 0},
    {"lowP", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"lowT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"highP", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"highT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"imgLow", SI_SLONG, SI_FLAG_WRITE, 0},
    {"imgHigh", SI_SLONG, SI_FLAG_WRITE, 0},
    {"imgLowP", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"imgLowT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"imgHighP", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"imgHighT", SI_DOUBLE, SI_FLAG_WRITE, 0},
    {"imgType", SI_ASCII, SI_FLAG_READ_ONLY, 31},
    {"imgTypeIR", SI_ASCII, SI_FLAG_READ_ONLY, 31},
    {"imgTypeVisual", SI_ASCII, SI_FLAG_READ_ONLY, 31},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// One sub-record of the basic image data: its type name (dump heading), node name, place and table.
struct SUB_RECORD_T {
    const char* typeName;
    const char* nodeName;
    std::size_t offset;
    std::size_t size;
    const SI_STRUCT_METADATA_T* table;
};

inline constexpr SUB_RECORD_T kBasicImageDataSubRecords[] = {
    {"GEOMETRIC_INFO_T", "geometricInfo", offsetof(BASIC_IMAGE_DATA_T, geometricInfo),
     sizeof(GEOMETRIC_INFO_T), kMetaGeometricInfo},
    {"OBJECT_PAR_T", "objectParams", offsetof(BASIC_IMAGE_DATA_T, objectParams), sizeof(OBJECT_PAR_T),
     kMetaObjectPar},
    {"TEMP_CALIB_T", "calibParams", offsetof(BASIC_IMAGE_DATA_T, calibParams), sizeof(TEMP_CALIB_T),
     kMetaTempCalib},
    {"CALIB_INFO_T", "calibInfo", offsetof(BASIC_IMAGE_DATA_T, calibInfo), sizeof(CALIB_INFO_T),
     kMetaCalibInfo},
    {"ADJUST_PAR_T", "adjustParams", offsetof(BASIC_IMAGE_DATA_T, adjustParams), sizeof(ADJUST_PAR_T),
     kMetaAdjustPar},
    {"PRES_PAR_T", "presentParams", offsetof(BASIC_IMAGE_DATA_T, presentParams), sizeof(PRES_PAR_T),
     kMetaPresPar},
    {"DISPLAY_PAR_T", "displayParams", offsetof(BASIC_IMAGE_DATA_T, displayParams), sizeof(DISPLAY_PAR_T),
     kMetaDisplayPar},
    {"IMAGEINFO_T", "imageInfo", offsetof(BASIC_IMAGE_DATA_T, imageInfo), sizeof(IMAGEINFO_T),
     kMetaImageInfo},
    {"DISTR_DATA_T", "distrData", offsetof(BASIC_IMAGE_DATA_T, distrData), sizeof(DISTR_DATA_T),
     kMetaDistrData},
    {"EXTENDED_IMAGEINFO_T", "extendedImageInfo", offsetof(BASIC_IMAGE_DATA_T, extendedImageInfo),
     sizeof(EXTENDED_IMAGEINFO_T), kMetaExtendedImageInfo},
    {"WBRBF_PAR_T", "wbRBFParams", offsetof(BASIC_IMAGE_DATA_T, wbRBFParams), sizeof(WBRBF_PAR_T),
     kMetaWbRbfPar},
    {"EXTENDED_PRES_PAR_T", "extendedPresentParams", offsetof(BASIC_IMAGE_DATA_T, extendedPresentParams),
     sizeof(EXTENDED_PRES_PAR_T), kMetaExtendedPresPar},
};

// Swaps every described 2-, 4- and 8-byte field of the record, sub-record by sub-record; bytes, texts and
// the undescribed tails stay. Swapping twice gives the record back.
void SwapBasicImageData(BASIC_IMAGE_DATA_T& record);

}  // namespace records

// The tables cover exactly the bytes each sub-record publishes; the rest is the reserved tail.
static_assert(records::SiDescribedSize(records::kMetaGeometricInfo) == 32);
static_assert(records::SiDescribedSize(records::kMetaObjectPar) == 48);
static_assert(records::SiDescribedSize(records::kMetaTempCalib) == 128);
static_assert(records::SiDescribedSize(records::kMetaCalibInfo) == 564);
static_assert(records::SiDescribedSize(records::kMetaAdjustPar) == 48);
static_assert(records::SiDescribedSize(records::kMetaPresPar) == 48);
static_assert(records::SiDescribedSize(records::kMetaDisplayPar) == 14);
static_assert(records::SiDescribedSize(records::kMetaImageInfo) == 172);
static_assert(records::SiDescribedSize(records::kMetaDistrData) == 64);
static_assert(records::SiDescribedSize(records::kMetaExtendedImageInfo) == 960);
static_assert(records::SiDescribedSize(records::kMetaWbRbfPar) == 280);
static_assert(records::SiDescribedSize(records::kMetaExtendedPresPar) == 48);
static_assert(records::SiDescribedSize(records::kMetaBasicImageExtraInfo) == 205);

// Table offsets and structure offsets agree.
static_assert(records::SiFieldOffset(records::kMetaTempCalib, "hypercalk2") ==
              offsetof(TEMP_CALIB_T, hypercalk2));
static_assert(records::SiFieldOffset(records::kMetaCalibInfo, "filtHFoV") ==
              offsetof(CALIB_INFO_T, filtHFoV));
static_assert(records::SiFieldOffset(records::kMetaCalibInfo, "addHFoVOrientation") ==
              offsetof(CALIB_INFO_T, addHFoVOrientation));
static_assert(records::SiFieldOffset(records::kMetaCalibInfo, "lFuncRestrictionMask2") ==
              offsetof(CALIB_INFO_T, lFuncRestrictionMask2));
static_assert(records::SiFieldOffset(records::kMetaImageInfo, "tsTempExt0") ==
              offsetof(IMAGEINFO_T, tsTempExt));
static_assert(records::SiFieldOffset(records::kMetaImageInfo, "compassDeg") ==
              offsetof(IMAGEINFO_T, compassDeg));
static_assert(records::SiFieldOffset(records::kMetaDistrData, "errStatus") ==
              offsetof(DISTR_DATA_T, errStatus));
static_assert(records::SiFieldOffset(records::kMetaExtendedImageInfo, "ts01Temp") == 28);
static_assert(records::SiFieldOffset(records::kMetaExtendedImageInfo, "ts19MilliTime") == 556);
static_assert(records::SiFieldOffset(records::kMetaExtendedImageInfo, "dp00Data") == 560);
static_assert(records::SiFieldOffset(records::kMetaExtendedImageInfo, "dp19Name") == 944);
static_assert(records::SiFieldOffset(records::kMetaWbRbfPar, "invTabLen") ==
              offsetof(WBRBF_PAR_T, invTabLen));
static_assert(records::SiFieldOffset(records::kMetaWbRbfPar, "T9") == offsetof(WBRBF_PAR_T, T) + 36);
static_assert(records::SiFieldOffset(records::kMetaExtendedPresPar, "imageRot") ==
              offsetof(EXTENDED_PRES_PAR_T, imageRot));
static_assert(records::SiFieldOffset(records::kMetaBasicImageExtraInfo, "imgTypeVisual") ==
              offsetof(BASIC_IMAGE_EXTRA_INFO_T, imgTypeVisual));
