// The EXIF segment: header, IFD0, Exif IFD (with the maker note), GPS IFD, IFD1 and the thumbnail.

#include <imagefile/exif_writer.h>

#include <imagefile/jpeg_managers.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include <morva/log.h>
#include <vexo/failure_log.h>

#include "tiff_builder.h"

namespace VEXO {

namespace {

using namespace exif;

constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagGpsIfd = 0x8825;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint32_t kIfd0Start = 8;
constexpr std::size_t kSegmentHeaderSize = 10;  // FF E1, length, "Exif\0\0"

// The truncated product value x factor as an unsigned 32-bit number; false when it is negative, not a number
// or too large, so that no value is cut into something else.
bool Scaled(double value, double factor, std::uint32_t& out) {
    const double product = value * factor;
    if (!std::isfinite(product) || product < 0 || product >= 4294967296.0) {
        return false;
    }
    out = static_cast<std::uint32_t>(product);
    return true;
}

bool ScaledFloat(float value, float factor, std::uint32_t& out) {
    const float product = value * factor;
    if (!std::isfinite(product) || product < 0 || product >= 4294967296.0f) {
        return false;
    }
    out = static_cast<std::uint32_t>(product);
    return true;
}

void AddDegrees(IfdList& list, std::uint16_t tag, double degrees, int rank) {
    std::uint32_t whole = 0;
    std::uint32_t thousandthMinutes = 0;
    if (degrees < 0 || !Scaled(degrees, 1.0, whole) || !Scaled(degrees * 60, 1000, thousandthMinutes)) {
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

void BuildIfd0(IfdList& list, const _exif_data_t& record, const char* software) {
    if (record.description[0] != 0) {
        list.Text(0x010E, record.description, sizeof(record.description) - 1, 5);
    }
    list.Text(0x010F, kExifMake, sizeof(kExifMake) - 1, 0);
    list.Text(0x0110, record.model, sizeof(record.model) - 1, 1);
    list.Short(0x0112, record.orientation);
    list.Rational(0x011A, 72, 1, 2);
    list.Rational(0x011B, 72, 1, 3);
    list.Short(0x0128, 2);
    list.Text(0x0131, software == nullptr ? "" : software, kExifMaxTiffSize, 4);
    if (record.dateTime[0] != 0) {
        list.FixedText(0x0132, record.dateTime, sizeof(record.dateTime), 20, 6);
    }
    list.Short(0x0213, 1);
    list.Long(kTagExifIfd, TIFF_LONG, 0);
    if (record.gps.gpsValid != 0) {
        list.Long(kTagGpsIfd, TIFF_LONG, 0);
    }
}

// The comment as UTF-16 bytes, low byte first, with its zero and at least three units; the byte count.
std::uint32_t CommentBytes(const _exif_data_t& record, std::array<std::uint8_t, 1024>& bytes) {
    std::size_t units = 0;
    for (; units < 511; ++units) {
        std::uint16_t unit = 0;
        std::memcpy(&unit,
                    reinterpret_cast<const char*>(&record) + offsetof(_exif_data_t, comment) + 2 * units,
                    sizeof(unit));
        if (unit == 0) {
            break;
        }
        bytes[2 * units] = static_cast<std::uint8_t>(unit);
        bytes[2 * units + 1] = static_cast<std::uint8_t>(unit >> 8);
    }
    const std::size_t written = std::max<std::size_t>(units + 1, 3);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(2 * units),
              bytes.begin() + static_cast<std::ptrdiff_t>(2 * written), std::uint8_t{0});
    return units == 0 ? 0 : static_cast<std::uint32_t>(2 * written);
}

void BuildExifIfd(IfdList& list, const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input,
                  std::array<std::uint8_t, 1024>& comment) {
    static constexpr std::uint8_t kComponents[4] = {1, 2, 3, 0};
    if (record.exposure != 0) {
        list.Rational(0x829A, 10, static_cast<std::uint32_t>(record.exposure));
    }
    list.Raw(0x9000, TIFF_ASCII, "0220", 4);
    if (record.dateTime[0] != 0) {
        list.FixedText(0x9003, record.dateTime, sizeof(record.dateTime), 20);
        list.FixedText(0x9004, record.dateTime, sizeof(record.dateTime), 20);
    }
    list.Raw(0x9101, TIFF_UNDEFINED, kComponents, 4);
    if (record.subjectDistance != 0) {
        list.Rational(0x9206, static_cast<std::uint32_t>(record.subjectDistance), 100);
    }
    if (record.focalLength != 0) {
        list.Rational(0x920A, static_cast<std::uint32_t>(record.focalLength), 10);
    }
    list.Add(0x927C, TIFF_UNDEFINED, 0).makerNote = &record;
    if (const std::uint32_t bytes = CommentBytes(record, comment); bytes != 0) {
        list.Raw(0x9C9C, TIFF_BYTE, comment.data(), bytes);
    }
    list.Raw(0xA000, TIFF_ASCII, "0100", 4);
    list.Short(0xA001, 1);
    list.Short(0xA002, static_cast<std::uint16_t>(std::min<std::uint32_t>(input.imageWidth, 0xFFFF)));
    list.Short(0xA003, static_cast<std::uint16_t>(std::min<std::uint32_t>(input.imageHeight, 0xFFFF)));
    list.Rational(0xA404, static_cast<std::uint32_t>(record.digitalZoom), 10);
    list.Text(0xA420, record.imageID, sizeof(record.imageID) - 1);
}

void BuildGpsIfd(IfdList& list, const _exif_gps_t& gps) {
    static constexpr std::uint8_t kVersion[4] = {2, 2, 0, 0};
    list.Raw(0x0000, TIFF_BYTE, kVersion, 4);
    if (gps.latitudeRef[0] != 0) {
        AddInlineText2(list, 0x0001, gps.latitudeRef[0], 0);
    }
    AddDegrees(list, 0x0002, gps.latitude, 0);
    if (gps.longitudeRef[0] != 0) {
        AddInlineText2(list, 0x0003, gps.longitudeRef[0], 0);
    }
    AddDegrees(list, 0x0004, gps.longitude, 1);
    list.Byte(0x0005, gps.altitudeRef);
    if (std::uint32_t centimetres = 0; gps.altitude >= 0 && ScaledFloat(gps.altitude, 100.0f, centimetres)) {
        list.Rational(0x0006, centimetres, 100, 2);
    }
    if (gps.gpsTime != 0) {
        const std::uint32_t pairs[6] = {gps.gpsTime / 10000, 1, gps.gpsTime / 100 % 100, 1,
                                        gps.gpsTime % 100,   1};
        list.Rationals(0x0007, pairs, 3, 3);
    }
    if (gps.satellites[0] != 0) {
        list.Text(0x0008, gps.satellites, sizeof(gps.satellites) - 1, 4);
    }
    if (gps.gpsStatus[0] != 0) {
        AddInlineText2(list, 0x0009, gps.gpsStatus[0], gps.gpsStatus[1]);
    }
    std::uint32_t dop = 0;
    if (!ScaledFloat(gps.dop, 100.0f, dop)) {
        dop = 0;
    }
    list.Rational(0x000B, dop, 100, 5);
    if (gps.imgDirectionRef != 0) {
        AddInlineText2(list, 0x0010, gps.imgDirectionRef, 0);
    }
    if (std::uint32_t hundredths = 0; gps.imgDirection >= 0 && Scaled(gps.imgDirection, 100, hundredths)) {
        list.Rational(0x0011, hundredths, 100, 7);
    }
    if (gps.mapDatum[0] != 0) {
        list.Text(0x0012, gps.mapDatum, sizeof(gps.mapDatum) - 1, 6);
    }
    if (gps.dateStamp[0] != 0) {
        list.FixedText(0x001D, gps.dateStamp, sizeof(gps.dateStamp), 11, 8);
    }
}

void BuildIfd1(IfdList& list, const _exif_data_t& record, std::size_t thumbnailLength) {
    list.Short(0x0103, 6);
    list.Short(0x0112, record.orientation);
    list.Rational(0x011A, 72, 1, 0);
    list.Rational(0x011B, 72, 1, 1);
    list.Short(0x0128, 2);
    if (thumbnailLength != 0) {
        list.Long(kTagThumbnailOffset, TIFF_LONG, 0);
        list.Long(0x0202, TIFF_LONG, static_cast<std::uint32_t>(thumbnailLength));
    }
}

void BuildTiff(const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input, std::vector<std::uint8_t>& tiff) {
    tiff.clear();
    TiffBuffer buffer(tiff);
    static constexpr std::uint8_t kHeader[8] = {'I', 'I', 42, 0, kIfd0Start, 0, 0, 0};
    buffer.PutBytes(0, kHeader, sizeof(kHeader));

    IfdList ifd0;
    BuildIfd0(ifd0, record, input.software);
    const IfdLayout layout0 = WriteIfd(buffer, kIfd0Start, ifd0);

    std::array<std::uint8_t, 1024> comment{};
    IfdList exifIfd;
    BuildExifIfd(exifIfd, record, input, comment);
    const IfdLayout layoutExif = WriteIfd(buffer, layout0.end, exifIfd);
    buffer.Put32(ValueFieldOf(layout0, ifd0, kTagExifIfd), layoutExif.start);
    std::uint32_t next = layoutExif.end;

    if (record.gps.gpsValid != 0) {
        IfdList gpsIfd;
        BuildGpsIfd(gpsIfd, record.gps);
        const IfdLayout layoutGps = WriteIfd(buffer, next, gpsIfd);
        buffer.Put32(ValueFieldOf(layout0, ifd0, kTagGpsIfd), layoutGps.start);
        next = layoutGps.end;
    }

    const std::size_t thumbnailLength = input.thumbnail == nullptr ? 0 : input.thumbnailLength;
    IfdList ifd1;
    BuildIfd1(ifd1, record, thumbnailLength);
    const IfdLayout layout1 = WriteIfd(buffer, next, ifd1);
    buffer.Put32(layout0.nextFieldPos, layout1.start);
    if (thumbnailLength != 0) {
        buffer.Put32(ValueFieldOf(layout1, ifd1, kTagThumbnailOffset), layout1.end);
        buffer.PutBytes(layout1.end, input.thumbnail, thumbnailLength);
        buffer.Reach(Even(layout1.end + thumbnailLength));
    }
}

}  // namespace

RESULT BuildExifTiff(const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input,
                     std::vector<std::uint8_t>& tiff) {
    if (record.makerDataSize > sizeof(record.makerData)) {
        return VEXO_FAIL(ERR_BAD_DATA, "makerDataSize %u exceeds the maker data", record.makerDataSize);
    }
    if (input.thumbnail != nullptr && input.thumbnailLength > kExifMaxTiffSize) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE, "thumbnail of %zu bytes does not fit one segment",
                         input.thumbnailLength);
    }
    try {
        BuildTiff(record, input, tiff);
    } catch (const std::bad_alloc&) {
        tiff.clear();
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "no memory for the EXIF block");
    }
    return RES_OK;
}

RESULT BuildExifSegment(const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input,
                        std::vector<std::uint8_t>& segment, bool* thumbnailDropped) {
    segment.clear();
    EXIF_WRITE_INPUT_T withoutThumbnail = input;
    withoutThumbnail.thumbnail = nullptr;
    withoutThumbnail.thumbnailLength = 0;
    const bool hasThumbnail = input.thumbnail != nullptr && input.thumbnailLength != 0;
    bool dropped = hasThumbnail && input.thumbnailLength > kExifMaxTiffSize;

    std::vector<std::uint8_t> tiff;
    RESULT result = BuildExifTiff(record, dropped ? withoutThumbnail : input, tiff);
    if (result == RES_OK && tiff.size() > kExifMaxTiffSize && hasThumbnail && !dropped) {
        dropped = true;
        result = BuildExifTiff(record, withoutThumbnail, tiff);
    }
    if (thumbnailDropped != nullptr) {
        *thumbnailDropped = dropped;
    }
    if (result != RES_OK) {
        return result;
    }
    if (dropped) {
        morva::log::warn("EXIF thumbnail of {} bytes left out: the block would not fit one segment",
                         input.thumbnailLength);
    }
    if (tiff.size() > kExifMaxTiffSize) {
        return VEXO_FAIL(ERR_OUT_OF_RANGE, "EXIF block of %zu bytes does not fit one segment", tiff.size());
    }
    try {
        segment.reserve(kSegmentHeaderSize + tiff.size());
        const std::size_t length = tiff.size() + 8;
        const std::uint8_t header[kSegmentHeaderSize] = {0xFF,
                                                         0xE1,
                                                         static_cast<std::uint8_t>(length >> 8),
                                                         static_cast<std::uint8_t>(length),
                                                         'E',
                                                         'x',
                                                         'i',
                                                         'f',
                                                         0,
                                                         0};
        segment.assign(header, header + kSegmentHeaderSize);
        segment.insert(segment.end(), tiff.begin(), tiff.end());
    } catch (const std::bad_alloc&) {
        segment.clear();
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "no memory for the EXIF segment");
    }
    return RES_OK;
}

namespace {

// Builds the segment into memory of the encoder's image pool; no object with a destructor outlives this call,
// so the emitting frame can be left by the library's error exit.
RESULT BuildIntoPool(jpeg_compress_struct* cinfo, JOCTET* pool, const _exif_data_t& record,
                     const char* software, const unsigned char* thumbnail, std::size_t thumbnailLength,
                     std::size_t& size) {
    EXIF_WRITE_INPUT_T input;
    input.software = software;
    input.imageWidth = cinfo->image_width;
    input.imageHeight = cinfo->image_height;
    input.thumbnail = thumbnail;
    input.thumbnailLength = thumbnailLength;
    std::vector<std::uint8_t> segment;
    const RESULT result = BuildExifSegment(record, input, segment);
    if (result != RES_OK) {
        return result;
    }
    std::memcpy(pool, segment.data(), segment.size());
    size = segment.size();
    return RES_OK;
}

}  // namespace

RESULT EmitEXIFTag(jpeg_compress_struct* cinfo, const _exif_data_t& record, const char* software,
                   const unsigned char* thumbnail, std::size_t thumbnailLength) {
    constexpr std::size_t kLargest = kSegmentHeaderSize + kExifMaxTiffSize;
    auto* pool = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kLargest));
    std::size_t size = 0;
    const RESULT result = BuildIntoPool(cinfo, pool, record, software, thumbnail, thumbnailLength, size);
    if (result != RES_OK) {
        return result;
    }
    for (std::size_t i = 0; i < size; ++i) {
        EmitByte(cinfo, pool[i]);
    }
    return RES_OK;
}

}  // namespace VEXO
