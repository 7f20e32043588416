// The EXIF segment: header, IFD0, Exif IFD (with the maker note), GPS IFD, IFD1 and the thumbnail.

#include <imagefile/exif_writer.h>

#include <imagefile/jpeg_managers.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include <morva/log.h>
#include <vexo/failure_log.h>

#include "exif_tags.h"
#include "tiff_builder.h"

namespace VEXO {

namespace {

using namespace exif;

constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagGpsIfd = 0x8825;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint32_t kIfd0Start = 8;
constexpr std::size_t kSegmentHeaderSize = 10;  // FF E1, length, "Exif\0\0"

void BuildTiff(const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input, std::vector<std::uint8_t>& tiff) {
    tiff.clear();
    TiffBuffer buffer(tiff);
    static constexpr std::uint8_t kHeader[8] = {'I', 'I', 42, 0, kIfd0Start, 0, 0, 0};
    buffer.PutBytes(0, kHeader, sizeof(kHeader));

    std::array<std::uint8_t, 1024> comment{};
    const std::size_t thumbnailLength = input.thumbnail == nullptr ? 0 : input.thumbnailLength;
    const EXIF_TAG_SOURCE_T source{record, &input, thumbnailLength, comment.data()};

    IfdList ifd0;
    AddExifTags(ifd0, ExifIfd::ifd0, source);
    const IfdLayout layout0 = WriteIfd(buffer, kIfd0Start, ifd0);

    IfdList exifIfd;
    AddExifTags(exifIfd, ExifIfd::exif, source);
    const IfdLayout layoutExif = WriteIfd(buffer, layout0.end, exifIfd);
    buffer.Put32(ValueFieldOf(layout0, ifd0, kTagExifIfd), layoutExif.start);
    std::uint32_t next = layoutExif.end;

    if (record.gps.gpsValid != 0) {
        IfdList gpsIfd;
        AddExifTags(gpsIfd, ExifIfd::gps, source);
        const IfdLayout layoutGps = WriteIfd(buffer, next, gpsIfd);
        buffer.Put32(ValueFieldOf(layout0, ifd0, kTagGpsIfd), layoutGps.start);
        next = layoutGps.end;
    }

    IfdList ifd1;
    AddExifTags(ifd1, ExifIfd::ifd1, source);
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
