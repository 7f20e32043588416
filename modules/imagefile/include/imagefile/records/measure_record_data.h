#pragma once
// The measurement record: a block header, then one record per function (a header, the type's data, a
// UTF-16 label, optional properties), then the block's properties (the grid). Every field is in the byte
// order of the writer; the block's first word is 1 in that order. Each structure has a field table that
// both turns it into the other byte order and prints it.

#include <cstdint>

#include <imagefile/records/field_descriptor.h>

#pragma pack(push, 1)

struct MEASURE_HDR_T {
    std::uint16_t endianTest;
    std::uint16_t firstFuncOffset;
    std::uint16_t funcDefHdrSize;
    std::uint16_t minMeasRadius;
    std::uint16_t propOffset;  // from the block's start; 0: no block properties
    std::uint16_t pad;
};

struct MEASFUNC_HDR_T {
    std::uint16_t nextFuncOffset;  // from this record's start; 0 in the last record
    std::uint16_t typeDepFormatRev;
    std::uint16_t typeDepDataSize;
    std::uint16_t labelSize;
    std::uint16_t propOffset;  // read only as a flag: the properties follow the label
    std::uint16_t measFuncType;
    std::uint16_t measFuncId;
    std::uint16_t ownerFuncType;
    std::uint16_t ownerFuncId;
    std::uint16_t measCalcMask;
    std::uint16_t measPrioRes;
    std::uint16_t localParamMask;
    float emiss;
    float dist;
    float tAmb;
};

struct MF_SPOT_FUNC_DEF_DATA_T {
    std::int16_t x;
    std::int16_t y;
};

struct MF_BOX_FUNC_DEF_DATA_T {
    std::int16_t x;
    std::int16_t y;
    std::int16_t width;
    std::int16_t height;
};

// A circle or an ellipse: the centre and one point on each radius.
struct MF_ELLIPSE_FUNC_DEF_DATA_T {
    std::int16_t xcentre;
    std::int16_t ycentre;
    std::int16_t x1;
    std::int16_t y1;
    std::int16_t x2;
    std::int16_t y2;
};

struct MF_LINE_FUNC_DEF_DATA_T {
    std::int16_t xstart;
    std::int16_t ystart;
    std::int16_t xend;
    std::int16_t yend;
};

struct MF_CURSOR_FUNC_DEF_DATA_T {
    std::uint32_t curPos;
};

// A record without a direct colour carries only the first 16 bytes.
struct MF_ISOTHERM_FUNC_DEF_DATA_T {
    std::uint16_t type;
    std::uint16_t attr;
    std::uint16_t color;
    std::uint16_t valType;  // 1: high and low are signals; 2: float temperatures in Kelvin
    std::uint32_t high;
    std::uint32_t low;
    std::uint8_t colY;
    std::uint8_t colCb;
    std::uint8_t colCr;
    std::uint8_t pad;
    std::uint32_t pad2[3];
};

struct MF_REFERENCE_FUNC_DEF_DATA_T {
    float value;
};

struct MF_DIFFERENCE_FUNC_DEF_DATA_T {
    std::uint16_t funcTypeA;
    std::uint16_t funcIdA;
    std::uint16_t funcResA;
    std::uint16_t funcTypeB;
    std::uint16_t funcIdB;
    std::uint16_t funcResB;
};

// Followed by numPoints points of 4 bytes (MF_POLYPT_FUNC_DEF_DATA_T).
struct MF_POLY_FUNC_DEF_DATA_T {
    std::uint16_t numPoints;
    std::uint16_t firstPointOffset;  // from the start of the type's data
    std::uint16_t pointDataSize;
    std::uint16_t pad;
};

// Followed by the zero-terminated script and parameter texts.
struct MF_SCRIPT_FUNC_DEF_DATA_T {
    std::uint32_t version;
    std::uint32_t textOffset;  // from the start of the type's data; 0: no text
    std::uint32_t textLength;  // with the terminating zero
    std::uint32_t reserved1;
    std::uint32_t reserved2;
    std::uint32_t paramOffset;
    std::uint32_t paramLength;
    std::uint32_t reserved3;
};

// Followed by the chunk's mask bytes.
struct MF_MASK_BITMAP_FUNC_DEF_DATA_T {
    std::uint32_t type;           // 1: a chunk of a box's free-form mask
    std::uint32_t sizeRemaining;  // mask bytes in later chunks
};

struct MF_PROPERTY_HDR {
    std::uint16_t type;
    std::uint16_t nextProp;  // from this property's start; 0 for the last
};

// Followed by maskSize mask bytes, padded to a multiple of 4.
struct MH_PROP_GRID_T {
    std::uint16_t cols;
    std::uint16_t rows;
    std::uint16_t maskSize;
    std::uint16_t pad;
};

struct MF_PROP_REF_T {
    float temp;
    std::uint16_t type;
    std::uint16_t pad;
};

#pragma pack(pop)

static_assert(sizeof(MEASURE_HDR_T) == 12);
static_assert(sizeof(MEASFUNC_HDR_T) == 36);
static_assert(sizeof(MF_ISOTHERM_FUNC_DEF_DATA_T) == 32);
static_assert(sizeof(MF_SCRIPT_FUNC_DEF_DATA_T) == 32);
static_assert(sizeof(MF_PROP_REF_T) == 8);

namespace records {

inline constexpr std::uint16_t kMeasureRecordVersion = 0x0105;
inline constexpr std::uint16_t kMeasureEndianTest = 1;
inline constexpr std::uint16_t kMeasurePropGrid = 1;
inline constexpr std::uint16_t kMeasurePropRef = 4;
inline constexpr std::uint32_t kMeasureMaskChunk = 1;
// The isotherm's data without the direct colour.
inline constexpr unsigned kIsothermShortSize = 16;

inline constexpr SI_STRUCT_METADATA_T kMetaMeasureHdr[] = {
    {"endianTest", SI_USHORT, 0, 0},     {"firstFuncOffset", SI_SSHORT, 0, 0},
    {"funcDefHdrSize", SI_SSHORT, 0, 0}, {"minMeasRadius", SI_SSHORT, 0, 0},
    {"propOffset", SI_SSHORT, 0, 0},     {SI_PAD_NAME, SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaMeasFuncHdr[] = {
    {"nextFuncOffset", SI_USHORT, 0, 0},
    {"typeDepFormatRev", SI_SSHORT, 0, 0},
    {"typeDepDataSize", SI_SSHORT, 0, 0},
    {"labelSize", SI_SSHORT, 0, 0},
    {"propOffset", SI_SSHORT, 0, 0},
    {"measFuncType", SI_SSHORT, 0, 0},
    {"measFuncId", SI_SSHORT, 0, 0},
    {"ownerFuncType", SI_SSHORT, 0, 0},
    {"ownerFuncId", SI_SSHORT, 0, 0},
    {"measCalcMask", SI_SSHORT, 0, 0},
    {"measPrioRes", SI_SSHORT, 0, 0},
    {"localParamMask", SI_SSHORT, 0, 0},
    {"emiss", SI_FLOAT, 0, 0},
    {"dist", SI_FLOAT, 0, 0},
    {"tAmb", SI_FLOAT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaSpotDef[] = {
    {"x", SI_SSHORT, 0, 0},
    {"y", SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaBoxDef[] = {
    {"x", SI_SSHORT, 0, 0},      {"y", SI_SSHORT, 0, 0},        {"width", SI_SSHORT, 0, 0},
    {"height", SI_SSHORT, 0, 0}, {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaEllipseDef[] = {
    {"xcentre", SI_SSHORT, 0, 0},  {"ycentre", SI_SSHORT, 0, 0}, {"x1", SI_SSHORT, 0, 0},
    {"y1", SI_SSHORT, 0, 0},       {"x2", SI_SSHORT, 0, 0},      {"y2", SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaLineDef[] = {
    {"xstart", SI_SSHORT, 0, 0}, {"ystart", SI_SSHORT, 0, 0},   {"xend", SI_SSHORT, 0, 0},
    {"yend", SI_SSHORT, 0, 0},   {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaCursorDef[] = {
    {"curPos", SI_ULONG, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// The 16-byte form ends before colY; both forms turn only the numbers.
inline constexpr SI_STRUCT_METADATA_T kMetaIsothermDef[] = {
    {"type", SI_SSHORT, 0, 0},     {"attr", SI_SSHORT, 0, 0},     {"color", SI_SSHORT, 0, 0},
    {"valType", SI_SSHORT, 0, 0},  {"high", SI_FLOAT, 0, 0},      {"low", SI_FLOAT, 0, 0},
    {"colY", SI_UCHAR, 0, 0},      {"colCb", SI_UCHAR, 0, 0},     {"colCr", SI_UCHAR, 0, 0},
    {SI_PAD_NAME, SI_UCHAR, 0, 0}, {nullptr, SI_TYPE_NONE, 0, 0},
};
// What the dump prints of the isotherm: the turned fields and the padding words.
inline constexpr SI_STRUCT_METADATA_T kMetaIsothermDefPrint[] = {
    {"type", SI_SSHORT, 0, 0},     {"attr", SI_SSHORT, 0, 0},     {"color", SI_SSHORT, 0, 0},
    {"valType", SI_SSHORT, 0, 0},  {"high", SI_FLOAT, 0, 0},      {"low", SI_FLOAT, 0, 0},
    {"colY", SI_UCHAR, 0, 0},      {"colCb", SI_UCHAR, 0, 0},     {"colCr", SI_UCHAR, 0, 0},
    {SI_PAD_NAME, SI_UCHAR, 0, 0}, {SI_PAD_NAME, SI_ULONG, 0, 3}, {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaReferenceDef[] = {
    {"value", SI_FLOAT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaDifferenceDef[] = {
    {"funcTypeA", SI_SSHORT, 0, 0}, {"funcIdA", SI_SSHORT, 0, 0}, {"funcResA", SI_SSHORT, 0, 0},
    {"funcTypeB", SI_SSHORT, 0, 0}, {"funcIdB", SI_SSHORT, 0, 0}, {"funcResB", SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaPolyDef[] = {
    {"numPoints", SI_SSHORT, 0, 0}, {"firstPointOffset", SI_SSHORT, 0, 0}, {"pointDataSize", SI_SSHORT, 0, 0},
    {SI_PAD_NAME, SI_SSHORT, 0, 0}, {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaPolyPoint[] = {
    {"x", SI_SSHORT, 0, 0},
    {"y", SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

// The last two words are reserved and never turned.
inline constexpr SI_STRUCT_METADATA_T kMetaScriptDef[] = {
    {"version", SI_ULONG, 0, 0},   {"textOffset", SI_ULONG, 0, 0}, {"textLength", SI_ULONG, 0, 0},
    {"reserved1", SI_ULONG, 0, 0}, {"reserved2", SI_ULONG, 0, 0},  {"paramOffset", SI_ULONG, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaMaskBitmapDef[] = {
    {"type", SI_ULONG, 0, 0},
    {"sizeRemaining", SI_ULONG, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaPropertyHdr[] = {
    {"type", SI_USHORT, 0, 0},
    {"nextProp", SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaPropGrid[] = {
    {"cols", SI_USHORT, 0, 0},      {"rows", SI_SSHORT, 0, 0},     {"maskSize", SI_SSHORT, 0, 0},
    {SI_PAD_NAME, SI_SSHORT, 0, 0}, {nullptr, SI_TYPE_NONE, 0, 0},
};

inline constexpr SI_STRUCT_METADATA_T kMetaPropRef[] = {
    {"temp", SI_FLOAT, 0, 0},
    {"type", SI_USHORT, 0, 0},
    {SI_PAD_NAME, SI_SSHORT, 0, 0},
    {nullptr, SI_TYPE_NONE, 0, 0},
};

}  // namespace records
