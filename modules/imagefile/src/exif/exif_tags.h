#pragma once
// The one table of the EXIF block: every tag the writer emits and the reader takes, in the IFD it stands in,
// with its TIFF type, the record field it carries, the scale of that field and when it is written. The writer
// walks each IFD's rows in order; the reader looks a tag up among the rows of the IFD kind it walks (the GPS
// IFD, or any other). The static_asserts below prove the rows against the record and the writer's limits.

#include <cstddef>
#include <cstdint>

#include <imagefile/exif_data.h>
#include <imagefile/exif_writer.h>

#include "tiff_builder.h"

namespace VEXO::exif {

enum class ExifIfd : std::uint8_t { ifd0, exif, makerNote, gps, ifd1 };

// How a row's value is carried. "value" is the field's bits as an unsigned number of its size.
enum class ExifCoding : std::uint8_t {
    integer,          // SHORT, LONG, SLONG or BYTE: the value; rows without a field write their number
    flag,             // as integer; read back as 0 or 1 (its file position kept when the row names one)
    rational,         // value / scale; read as numerator x scale / denominator in 64 bits, low 32 bits kept
    reciprocal,       // written kReciprocalNumerator / value; read as rational
    scaledFloat,      // a float or double field x scale, truncated, over scale; read as the plain quotient
    degrees,          // a double as degrees, thousandths of minutes and 0 seconds; read as d + m/60 + s/3600
    timeOfDay,        // hhmmss as three rationals
    text,             // at most size - 1 characters and a zero; rows without a field write their constant
    fixedText,        // exactly size bytes; read only from outside the value field
    wholeText,        // as text; read as bytes, the zero at the end or the field's end
    identifier,       // as text; read only from outside the value field, its file position kept
    inlineBytes,      // scale bytes in the value field (BYTE: one; ASCII: two with zeros after the field's)
    utf16,            // UTF-16 units low byte first, with a zero and at least three units
    bytes,            // the constant's size bytes
    makerData,        // makerDataSize bytes of the field, none when 0
    software,         // the write input's Software text
    imageWidth,       // the write input's picture size, at most 0xFFFF
    imageHeight,      //
    exifIfdOffset,    // offset of the Exif IFD
    gpsIfdOffset,     // offset of the GPS IFD
    makerNoteIfd,     // the maker note, an IFD of its own
    thumbnailOffset,  // JPEGInterchangeFormat
    thumbnailLength,  // JPEGInterchangeFormatLength
};

// When the writer emits a row.
enum class ExifWhen : std::uint8_t {
    always,
    nonZero,         // the field's value is not 0
    textSet,         // the field's first byte is not 0
    fullIdentifier,  // the field holds 32 characters
    representable,  // the scaled value fits an unsigned 32-bit number (else the row is left out; with always,
                    // 0 is written)
    stitching,      // the record's stitchSeqID is not negative
    zoom,           // the record's zoom is not 0
    position,       // the record's GPS block is valid
    thumbnail,      // the write input has a thumbnail
};

inline constexpr std::uint16_t kNoField = 0xFFFF;
inline constexpr std::uint32_t kReciprocalNumerator = 10;

struct EXIF_TAG_T {
    ExifIfd ifd;
    std::uint16_t tag;
    std::uint16_t type;  // TIFF type written
    ExifCoding coding;
    std::uint16_t offset;  // of the field in _exif_data_t; kNoField when the value is not the record's
    std::uint16_t size;    // bytes of the field, or of the constant
    std::uint32_t scale;   // denominator written and factor read; inlineBytes: bytes carried
    ExifWhen when = ExifWhen::always;
    std::uint8_t dataRank = 0;  // order of the value in the IFD's data area
    // False for rows that write a field again under another tag; the reader takes it from its first tag only.
    bool read = true;
    std::uint16_t position = kNoField;  // std::uint64_t field that receives the value's file position
    std::uint32_t value = 0;            // number written by rows without a field
    const char* constant = nullptr;     // bytes or text written by rows without a field
};

#define TKV_EXIF_FIELD(member)                                  \
    static_cast<std::uint16_t>(offsetof(_exif_data_t, member)), \
        static_cast<std::uint16_t>(sizeof(_exif_data_t::member))
#define TKV_EXIF_GPS_FIELD(member)                                                           \
    static_cast<std::uint16_t>(offsetof(_exif_data_t, gps) + offsetof(_exif_gps_t, member)), \
        static_cast<std::uint16_t>(sizeof(_exif_gps_t::member))
#define TKV_EXIF_POSITION(member) static_cast<std::uint16_t>(offsetof(_exif_data_t, member))

inline constexpr char kExifVersion[4] = {'0', '2', '2', '0'};
inline constexpr char kComponents[4] = {1, 2, 3, 0};
inline constexpr char kFlashpixVersion[4] = {'0', '1', '0', '0'};
inline constexpr char kGpsVersion[4] = {2, 2, 0, 0};

// The rows name the enumerators plainly; the names stay inside this namespace.
namespace rows {

using enum ExifIfd;
using enum ExifCoding;
using enum ExifWhen;

inline constexpr EXIF_TAG_T kExifTags[] = {
    // IFD0
    {ifd0, 0x010E, TIFF_ASCII, wholeText, TKV_EXIF_FIELD(description), 0, textSet, 5},
    {ifd0, 0x010F, TIFF_ASCII, text, kNoField, sizeof(kExifMake), 0, always, 0, true, kNoField, 0, kExifMake},
    {ifd0, 0x0110, TIFF_ASCII, text, TKV_EXIF_FIELD(model), 0, always, 1},
    {ifd0, 0x0112, TIFF_SHORT, integer, TKV_EXIF_FIELD(orientation), 0},
    {ifd0, 0x011A, TIFF_RATIONAL, rational, kNoField, 4, 1, always, 2, true, kNoField, 72},
    {ifd0, 0x011B, TIFF_RATIONAL, rational, kNoField, 4, 1, always, 3, true, kNoField, 72},
    {ifd0, 0x0128, TIFF_SHORT, integer, kNoField, 2, 0, always, 0, true, kNoField, 2},
    {ifd0, 0x0131, TIFF_ASCII, software, kNoField, 0, 0, always, 4},
    {ifd0, 0x0132, TIFF_ASCII, fixedText, TKV_EXIF_FIELD(dateTime), 0, textSet, 6},
    {ifd0, 0x0213, TIFF_SHORT, integer, kNoField, 2, 0, always, 0, true, kNoField, 1},
    {ifd0, 0x8769, TIFF_LONG, exifIfdOffset, kNoField, 4, 0},
    {ifd0, 0x8825, TIFF_LONG, gpsIfdOffset, kNoField, 4, 0, position},
    // Exif IFD
    {exif, 0x829A, TIFF_RATIONAL, reciprocal, TKV_EXIF_FIELD(exposure), 10000, nonZero},
    {exif, 0x9000, TIFF_ASCII, bytes, kNoField, 4, 0, always, 0, true, kNoField, 0, kExifVersion},
    {exif, 0x9003, TIFF_ASCII, fixedText, TKV_EXIF_FIELD(dateTime), 0, textSet, 0, false},
    {exif, 0x9004, TIFF_ASCII, fixedText, TKV_EXIF_FIELD(dateTime), 0, textSet, 0, false},
    {exif, 0x9101, TIFF_UNDEFINED, bytes, kNoField, 4, 0, always, 0, true, kNoField, 0, kComponents},
    {exif, 0x9206, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(subjectDistance), 100, nonZero},
    {exif, 0x920A, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(focalLength), 10, nonZero},
    {exif, 0x927C, TIFF_UNDEFINED, makerNoteIfd, kNoField, 0, 0},
    {exif, 0x9C9C, TIFF_BYTE, utf16, TKV_EXIF_FIELD(comment), 0},
    {exif, 0xA000, TIFF_ASCII, bytes, kNoField, 4, 0, always, 0, true, kNoField, 0, kFlashpixVersion},
    {exif, 0xA001, TIFF_SHORT, integer, kNoField, 2, 0, always, 0, true, kNoField, 1},
    {exif, 0xA002, TIFF_SHORT, imageWidth, kNoField, 2, 0},
    {exif, 0xA003, TIFF_SHORT, imageHeight, kNoField, 2, 0},
    {exif, 0xA404, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(digitalZoom), 10},
    {exif, 0xA420, TIFF_ASCII, identifier, TKV_EXIF_FIELD(imageID), 0, always, 0, true,
     TKV_EXIF_POSITION(imageIDPos)},
    // The maker note
    {makerNote, 0x0001, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(imgHighT), 1, nonZero},
    {makerNote, 0x0002, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(imgLowT), 1, nonZero},
    {makerNote, 0x0003, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(emissivity), 100, nonZero},
    {makerNote, 0x0004, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(hFoVTenths), 1, nonZero},
    {makerNote, 0x0005, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(tMax), 1, nonZero},
    {makerNote, 0x0006, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(tMin), 1, nonZero},
    {makerNote, 0x0007, TIFF_ASCII, identifier, TKV_EXIF_FIELD(groupID), 0, fullIdentifier, 0, true,
     TKV_EXIF_POSITION(groupIDPos)},
    {makerNote, 0x0008, TIFF_ASCII, identifier, TKV_EXIF_FIELD(siteID), 0, fullIdentifier, 0, true,
     TKV_EXIF_POSITION(siteIDPos)},
    {makerNote, 0x0009, TIFF_UNDEFINED, makerData, TKV_EXIF_FIELD(makerData), 0},
    {makerNote, 0x000A, TIFF_LONG, integer, TKV_EXIF_FIELD(radiometricKind), 0, nonZero},
    {makerNote, 0x000B, TIFF_LONG, integer, TKV_EXIF_FIELD(stitchX), 0, stitching},
    {makerNote, 0x000C, TIFF_LONG, integer, TKV_EXIF_FIELD(stitchY), 0, stitching},
    {makerNote, 0x000D, TIFF_LONG, integer, TKV_EXIF_FIELD(stitchSeqID), 0, stitching},
    {makerNote, 0x000E, TIFF_LONG, flag, TKV_EXIF_FIELD(stitchLast), 0, stitching, 0, true,
     TKV_EXIF_POSITION(stitchLastPos)},
    {makerNote, 0x000F, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(zoom), 1000, zoom},
    {makerNote, 0x0010, TIFF_SLONG, integer, TKV_EXIF_FIELD(zoomPanX), 0, zoom},
    {makerNote, 0x0011, TIFF_SLONG, integer, TKV_EXIF_FIELD(zoomPanY), 0, zoom},
    {makerNote, 0x0012, TIFF_SLONG, flag, TKV_EXIF_FIELD(zoomActive), 0, zoom},
    {makerNote, 0x0013, TIFF_RATIONAL, rational, TKV_EXIF_FIELD(zoomRotate), 1000, zoom},
    {makerNote, 0x0112, TIFF_SHORT, integer, TKV_EXIF_FIELD(orientation), 0, nonZero},
    // GPS IFD
    {gps, 0x0000, TIFF_BYTE, bytes, kNoField, 4, 0, always, 0, true, kNoField, 0, kGpsVersion},
    {gps, 0x0001, TIFF_ASCII, inlineBytes, TKV_EXIF_GPS_FIELD(latitudeRef), 1, textSet},
    {gps, 0x0002, TIFF_RATIONAL, degrees, TKV_EXIF_GPS_FIELD(latitude), 0, representable, 0},
    {gps, 0x0003, TIFF_ASCII, inlineBytes, TKV_EXIF_GPS_FIELD(longitudeRef), 1, textSet},
    {gps, 0x0004, TIFF_RATIONAL, degrees, TKV_EXIF_GPS_FIELD(longitude), 0, representable, 1},
    {gps, 0x0005, TIFF_BYTE, inlineBytes, TKV_EXIF_GPS_FIELD(altitudeRef), 1},
    {gps, 0x0006, TIFF_RATIONAL, scaledFloat, TKV_EXIF_GPS_FIELD(altitude), 100, representable, 2},
    {gps, 0x0007, TIFF_RATIONAL, timeOfDay, TKV_EXIF_GPS_FIELD(gpsTime), 0, nonZero, 3},
    {gps, 0x0008, TIFF_ASCII, text, TKV_EXIF_GPS_FIELD(satellites), 0, textSet, 4},
    {gps, 0x0009, TIFF_ASCII, inlineBytes, TKV_EXIF_GPS_FIELD(gpsStatus), 2, textSet},
    {gps, 0x000B, TIFF_RATIONAL, scaledFloat, TKV_EXIF_GPS_FIELD(dop), 100, always, 5},
    {gps, 0x0010, TIFF_ASCII, inlineBytes, TKV_EXIF_GPS_FIELD(imgDirectionRef), 1, textSet},
    {gps, 0x0011, TIFF_RATIONAL, scaledFloat, TKV_EXIF_GPS_FIELD(imgDirection), 100, representable, 7},
    {gps, 0x0012, TIFF_ASCII, text, TKV_EXIF_GPS_FIELD(mapDatum), 0, textSet, 6},
    {gps, 0x001D, TIFF_ASCII, fixedText, TKV_EXIF_GPS_FIELD(dateStamp), 0, textSet, 8},
    // IFD1
    {ifd1, 0x0103, TIFF_SHORT, integer, kNoField, 2, 0, always, 0, true, kNoField, 6},
    {ifd1, 0x0112, TIFF_SHORT, integer, TKV_EXIF_FIELD(orientation), 0},
    {ifd1, 0x011A, TIFF_RATIONAL, rational, kNoField, 4, 1, always, 0, true, kNoField, 72},
    {ifd1, 0x011B, TIFF_RATIONAL, rational, kNoField, 4, 1, always, 1, true, kNoField, 72},
    {ifd1, 0x0128, TIFF_SHORT, integer, kNoField, 2, 0, always, 0, true, kNoField, 2},
    {ifd1, 0x0201, TIFF_LONG, thumbnailOffset, kNoField, 4, 0, thumbnail},
    {ifd1, 0x0202, TIFF_LONG, thumbnailLength, kNoField, 4, 0, thumbnail},
};

#undef TKV_EXIF_FIELD
#undef TKV_EXIF_GPS_FIELD
#undef TKV_EXIF_POSITION

}  // namespace rows

using rows::kExifTags;

// Whether the reader takes anything from a row: a field, or the place of another IFD or of the thumbnail.
// Constants and the write input are only written.
constexpr bool ReaderTakes(const EXIF_TAG_T& row) {
    switch (row.coding) {
        case ExifCoding::exifIfdOffset:
        case ExifCoding::gpsIfdOffset:
        case ExifCoding::makerNoteIfd:
        case ExifCoding::thumbnailOffset:
        case ExifCoding::thumbnailLength:
            return row.read;
        case ExifCoding::makerData:
            return false;
        default:
            return row.read && row.offset != kNoField;
    }
}

// One bit per GPS degrees row, at its data rank: the reader sets a position once it has read them all.
constexpr unsigned DegreesRanks() {
    unsigned ranks = 0;
    for (const EXIF_TAG_T& row : kExifTags) {
        if (row.coding == ExifCoding::degrees) {
            ranks |= 1u << row.dataRank;
        }
    }
    return ranks;
}

// The row the reader uses for a tag met in a GPS IFD or in any other IFD; null when it takes nothing there.
const EXIF_TAG_T* FindExifTag(bool gps, std::uint16_t tag) noexcept;

// What the writer's rows draw on besides the record.
struct EXIF_TAG_SOURCE_T {
    const _exif_data_t& record;
    const EXIF_WRITE_INPUT_T* input = nullptr;  // null for the maker note, which uses none of it
    std::size_t thumbnailLength = 0;
    std::uint8_t* commentBuffer = nullptr;  // 1,024 bytes that outlive the list, for the UTF-16 comment
};

// Adds the rows of one IFD whose condition holds, in table order.
void AddExifTags(IfdList& list, ExifIfd ifd, const EXIF_TAG_SOURCE_T& source);

// ---- Proofs of the table ----------------------------------------------------------------------------------

namespace rows {

constexpr bool HasField(const EXIF_TAG_T& row) {
    return row.offset != kNoField;
}

constexpr bool IsNumeric(ExifCoding coding) {
    return coding == integer || coding == flag || coding == rational || coding == reciprocal;
}

// A row's field, size and type agree with its coding.
constexpr bool RowFits(const EXIF_TAG_T& row) {
    if (HasField(row) && row.offset + std::size_t{row.size} > sizeof(_exif_data_t)) {
        return false;
    }
    if (row.position != kNoField && (row.position + sizeof(std::uint64_t) > sizeof(_exif_data_t) ||
                                     (row.coding != identifier && row.coding != flag))) {
        return false;
    }
    switch (row.coding) {
        case integer:
        case flag:
            return (row.size == 1 || row.size == 2 || row.size == 4) &&
                   (row.type == TIFF_SHORT || row.type == TIFF_LONG || row.type == TIFF_SLONG ||
                    row.type == TIFF_BYTE);
        case rational:
            return row.size == 4 && row.type == TIFF_RATIONAL && row.scale != 0;
        case reciprocal:
            return row.size == 4 && HasField(row) && row.type == TIFF_RATIONAL && row.scale != 0;
        case scaledFloat:
            return (row.size == 4 || row.size == 8) && HasField(row) && row.type == TIFF_RATIONAL &&
                   row.scale != 0;
        case degrees:
            return row.size == 8 && HasField(row) && row.type == TIFF_RATIONAL;
        case timeOfDay:
            return row.size == 4 && HasField(row) && row.type == TIFF_RATIONAL;
        case text:
            return row.size > 1 && row.type == TIFF_ASCII;
        case fixedText:
        case wholeText:
            return row.size > 1 && HasField(row) && row.type == TIFF_ASCII;
        case identifier:
            return row.size == 33 && HasField(row) && row.type == TIFF_ASCII && row.position != kNoField;
        case inlineBytes:
            return HasField(row) && row.scale >= 1 && row.scale <= row.size &&
                   ((row.type == TIFF_BYTE && row.scale == 1) || (row.type == TIFF_ASCII && row.scale <= 2));
        case utf16:
            return HasField(row) && row.size == 1024 && row.type == TIFF_BYTE;
        case bytes:
            return !HasField(row) && row.size <= 4;
        case makerData:
            return HasField(row) && row.type == TIFF_UNDEFINED;
        default:
            return !HasField(row);
    }
}

constexpr bool RowsFit() {
    for (const EXIF_TAG_T& row : kExifTags) {
        if (!RowFits(row)) {
            return false;
        }
    }
    return true;
}

// The writer lays each IFD out in the order of its rows: tags ascend, and the IFD fits the writer's list.
constexpr bool IfdsAscendAndFit() {
    for (const ExifIfd ifd : {ifd0, exif, makerNote, gps, ifd1}) {
        std::size_t rows = 0;
        int last = -1;
        for (const EXIF_TAG_T& row : kExifTags) {
            if (row.ifd != ifd) {
                continue;
            }
            if (row.tag <= last) {
                return false;
            }
            last = row.tag;
            ++rows;
        }
        if (rows > IfdList::kCapacity) {
            return false;
        }
    }
    return true;
}

// The reader does not tell the IFDs other than the GPS IFD apart: rows it reads under one tag there must
// carry the same field the same way.
constexpr bool ReadRowsAgree() {
    for (const EXIF_TAG_T& a : kExifTags) {
        for (const EXIF_TAG_T& b : kExifTags) {
            if (!ReaderTakes(a) || !ReaderTakes(b) || a.tag != b.tag || (a.ifd == gps) != (b.ifd == gps)) {
                continue;
            }
            if (a.offset != b.offset || a.size != b.size || a.coding != b.coding || a.scale != b.scale) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace rows

static_assert(rows::RowsFit());
static_assert(rows::IfdsAscendAndFit());
static_assert(rows::ReadRowsAgree());
static_assert(DegreesRanks() == 0b11, "latitude and longitude, with distinct data ranks");

}  // namespace VEXO::exif
