// The writer's walk over the rows of the EXIF table: each row whose condition holds becomes one IFD entry.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exif_tags.h"

namespace VEXO::exif {

namespace {

const unsigned char* FieldOf(const _exif_data_t& record, const EXIF_TAG_T& row) {
    return reinterpret_cast<const unsigned char*>(&record) + row.offset;
}

// The field's bits as an unsigned number of its size (1, 2 or 4 bytes).
std::uint32_t FieldValue(const _exif_data_t& record, const EXIF_TAG_T& row) {
    const unsigned char* field = FieldOf(record, row);
    switch (row.size) {
        case 1:
            return field[0];
        case 2: {
            std::uint16_t value = 0;
            std::memcpy(&value, field, sizeof(value));
            return value;
        }
        default: {
            std::uint32_t value = 0;
            std::memcpy(&value, field, sizeof(value));
            return value;
        }
    }
}

std::uint32_t NumberOf(const _exif_data_t& record, const EXIF_TAG_T& row) {
    return row.offset == kNoField ? row.value : FieldValue(record, row);
}

const char* TextOf(const _exif_data_t& record, const EXIF_TAG_T& row) {
    return row.offset == kNoField ? row.constant : reinterpret_cast<const char*>(FieldOf(record, row));
}

template <typename T>
T Load(const _exif_data_t& record, const EXIF_TAG_T& row) {
    T value{};
    std::memcpy(&value, FieldOf(record, row), sizeof(value));
    return value;
}

// The truncated product value x factor as an unsigned 32-bit number, computed in the field's own precision;
// false when it is negative, not a number or too large, so that no value is cut into something else.
template <typename Real>
bool Scaled(Real value, Real factor, std::uint32_t& out) {
    const Real product = value * factor;
    if (!std::isfinite(product) || product < 0 || product >= static_cast<Real>(4294967296.0)) {
        return false;
    }
    out = static_cast<std::uint32_t>(product);
    return true;
}

bool ScaledField(const _exif_data_t& record, const EXIF_TAG_T& row, std::uint32_t& out) {
    if (row.size == sizeof(float)) {
        return Scaled(Load<float>(record, row), static_cast<float>(row.scale), out);
    }
    return Scaled(Load<double>(record, row), static_cast<double>(row.scale), out);
}

void AddDegrees(IfdList& list, std::uint16_t tag, double degrees, int rank) {
    std::uint32_t whole = 0;
    std::uint32_t thousandthMinutes = 0;
    if (degrees < 0 || !Scaled(degrees, 1.0, whole) || !Scaled(degrees * 60, 1000.0, thousandthMinutes)) {
        return;
    }
    const std::uint32_t pairs[6] = {whole, 1, thousandthMinutes % 60000, 1000, 0, 1};
    list.Rationals(tag, pairs, 3, rank);
}

void AddInlineText2(IfdList& list, std::uint16_t tag, char first, char second) {
    IfdEntry& entry = list.Add(tag, TIFF_ASCII, 2);
    entry.own[0] = static_cast<std::uint8_t>(first);
    entry.own[1] = static_cast<std::uint8_t>(second);
    entry.size = 2;
}

// The comment as UTF-16 bytes, low byte first, with its zero and at least three units; the byte count.
std::uint32_t CommentBytes(const unsigned char* comment, std::uint8_t* bytes) {
    std::size_t units = 0;
    for (; units < 511; ++units) {
        std::uint16_t unit = 0;
        std::memcpy(&unit, comment + 2 * units, sizeof(unit));
        if (unit == 0) {
            break;
        }
        bytes[2 * units] = static_cast<std::uint8_t>(unit);
        bytes[2 * units + 1] = static_cast<std::uint8_t>(unit >> 8);
    }
    const std::size_t written = std::max<std::size_t>(units + 1, 3);
    std::fill(bytes + 2 * units, bytes + 2 * written, std::uint8_t{0});
    return units == 0 ? 0 : static_cast<std::uint32_t>(2 * written);
}

bool Holds(const EXIF_TAG_T& row, const EXIF_TAG_SOURCE_T& source) {
    const _exif_data_t& record = source.record;
    switch (row.when) {
        case ExifWhen::nonZero:
            return FieldValue(record, row) != 0;
        case ExifWhen::textSet:
            return FieldOf(record, row)[0] != 0;
        case ExifWhen::fullIdentifier:
            return strnlen(TextOf(record, row), row.size) == row.size - 1u;
        case ExifWhen::stitching:
            return record.stitchSeqID >= 0;
        case ExifWhen::zoom:
            return record.zoom != 0;
        case ExifWhen::position:
            return record.gps.gpsValid != 0;
        case ExifWhen::thumbnail:
            return source.thumbnailLength != 0;
        default:
            return true;
    }
}

void AddNumber(IfdList& list, const EXIF_TAG_T& row, std::uint32_t value) {
    switch (row.type) {
        case TIFF_SHORT:
            list.Short(row.tag, static_cast<std::uint16_t>(value));
            break;
        case TIFF_BYTE:
            list.Byte(row.tag, static_cast<std::uint8_t>(value));
            break;
        default:
            list.Long(row.tag, row.type, value);
            break;
    }
}

void AddRow(IfdList& list, const EXIF_TAG_T& row, const EXIF_TAG_SOURCE_T& source) {
    const _exif_data_t& record = source.record;
    const int rank = row.dataRank;
    switch (row.coding) {
        case ExifCoding::integer:
        case ExifCoding::flag:
            AddNumber(list, row, NumberOf(record, row));
            break;
        case ExifCoding::rational:
            list.Rational(row.tag, NumberOf(record, row), row.scale, rank);
            break;
        case ExifCoding::reciprocal:
            list.Rational(row.tag, kReciprocalNumerator, FieldValue(record, row), rank);
            break;
        case ExifCoding::scaledFloat:
            if (std::uint32_t scaled = 0; ScaledField(record, row, scaled)) {
                list.Rational(row.tag, scaled, row.scale, rank);
            } else if (row.when != ExifWhen::representable) {
                list.Rational(row.tag, 0, row.scale, rank);
            }
            break;
        case ExifCoding::degrees:
            AddDegrees(list, row.tag, Load<double>(record, row), rank);
            break;
        case ExifCoding::timeOfDay: {
            const std::uint32_t time = FieldValue(record, row);
            const std::uint32_t pairs[6] = {time / 10000, 1, time / 100 % 100, 1, time % 100, 1};
            list.Rationals(row.tag, pairs, 3, rank);
            break;
        }
        case ExifCoding::text:
        case ExifCoding::wholeText:
        case ExifCoding::identifier:
            list.Text(row.tag, TextOf(record, row), row.size - 1u, rank);
            break;
        case ExifCoding::fixedText:
            list.FixedText(row.tag, TextOf(record, row), row.size, row.size, rank);
            break;
        case ExifCoding::inlineBytes: {
            const unsigned char* field = FieldOf(record, row);
            if (row.type == TIFF_BYTE) {
                list.Byte(row.tag, field[0]);
            } else {
                AddInlineText2(list, row.tag, static_cast<char>(field[0]),
                               row.scale > 1 ? static_cast<char>(field[1]) : '\0');
            }
            break;
        }
        case ExifCoding::utf16:
            if (const std::uint32_t count = CommentBytes(FieldOf(record, row), source.commentBuffer);
                count != 0) {
                list.Raw(row.tag, row.type, source.commentBuffer, count, rank);
            }
            break;
        case ExifCoding::bytes:
            list.Raw(row.tag, row.type, row.constant, row.size, rank);
            break;
        case ExifCoding::makerData:
            if (const auto count = std::min<std::uint32_t>(record.makerDataSize, row.size); count != 0) {
                list.Raw(row.tag, row.type, FieldOf(record, row), count, rank);
            }
            break;
        case ExifCoding::software:
            list.Text(row.tag, source.input->software == nullptr ? "" : source.input->software,
                      kExifMaxTiffSize, rank);
            break;
        case ExifCoding::imageWidth:
            list.Short(row.tag,
                       static_cast<std::uint16_t>(std::min<std::uint32_t>(source.input->imageWidth, 0xFFFF)));
            break;
        case ExifCoding::imageHeight:
            list.Short(row.tag, static_cast<std::uint16_t>(
                                    std::min<std::uint32_t>(source.input->imageHeight, 0xFFFF)));
            break;
        case ExifCoding::exifIfdOffset:
        case ExifCoding::gpsIfdOffset:
        case ExifCoding::thumbnailOffset:
            list.Long(row.tag, row.type, 0);  // set once the IFD it points to is placed
            break;
        case ExifCoding::thumbnailLength:
            list.Long(row.tag, row.type, static_cast<std::uint32_t>(source.thumbnailLength));
            break;
        case ExifCoding::makerNoteIfd:
            list.Add(row.tag, row.type, 0).makerNote = &record;
            break;
    }
}

}  // namespace

void AddExifTags(IfdList& list, ExifIfd ifd, const EXIF_TAG_SOURCE_T& source) {
    for (const EXIF_TAG_T& row : kExifTags) {
        if (row.ifd == ifd && Holds(row, source)) {
            AddRow(list, row, source);
        }
    }
}

}  // namespace VEXO::exif
