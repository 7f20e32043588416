// The walk over the IFDs of an EXIF block: structure, bounds and the tags of IFD0, IFD1, the Exif IFD and the
// maker note. All arithmetic on offsets and counts is 64-bit, so nothing from the block can wrap.

#include <imagefile/exif_reader.h>

#include <morva/endian.h>

#include <algorithm>
#include <cstring>
#include <new>

#include <vexo/failure_log.h>

namespace VEXO {

namespace {

// EXIF nests IFD0, the Exif IFD and the maker note; anything deeper is not worth following.
constexpr unsigned kMaxDepth = 8;

}  // namespace

std::uint64_t size_in_bytes(unsigned type, unsigned count) noexcept {
    static constexpr std::uint64_t kTypeSize[11] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8};
    if (type >= 1 && type <= 10) {
        return kTypeSize[type] * count;
    }
    return count;
}

CExifWalker::CExifWalker(_exif_data_t& record, const unsigned char* tiff, std::size_t length, bool bigEndian,
                         std::uint64_t tiffPosition) noexcept
    : mRecord(record),
      mData(tiff),
      mLength(tiff == nullptr ? 0 : length),
      mBigEndian(bigEndian),
      mTiffPosition(tiffPosition) {}

bool CExifWalker::Inside(std::uint64_t position, std::uint64_t size) const noexcept {
    return position <= mLength && size <= mLength - position;
}

std::uint16_t CExifWalker::Read16(std::uint64_t position) const noexcept {
    const unsigned char* p = mData + position;
    return mBigEndian ? morva::filesystem::loadBigEndian<std::uint16_t>(p)
                      : morva::filesystem::loadLittleEndian<std::uint16_t>(p);
}

std::uint32_t CExifWalker::Read32(std::uint64_t position) const noexcept {
    const unsigned char* p = mData + position;
    return mBigEndian ? morva::filesystem::loadBigEndian<std::uint32_t>(p)
                      : morva::filesystem::loadLittleEndian<std::uint32_t>(p);
}

bool CExifWalker::HasThumbnail() const noexcept {
    return mThumbnailOffset != 0 && mThumbnailLength != 0 && Inside(mThumbnailOffset, mThumbnailLength);
}

std::uint32_t CExifWalker::GetEXIFData(std::uint32_t ifdOffset) {
    return WalkIfd(ifdOffset, false, 0);
}

std::uint32_t CExifWalker::GetEXIFGPSData(std::uint32_t ifdOffset) {
    return WalkIfd(ifdOffset, true, 0);
}

bool CExifWalker::ReadEntry(std::uint64_t position, Entry& entry) const {
    entry = Entry{};
    entry.position = position;
    entry.tag = Inside(position, 2) ? Read16(position) : 0;
    entry.type = Inside(position + 2, 2) ? Read16(position + 2) : 0;
    entry.count = Inside(position + 4, 4) ? Read32(position + 4) : 0;
    entry.valueField = Inside(position + 8, 4) ? Read32(position + 8) : CExifWalker::kMissingValue;
    // FLOAT and DOUBLE are not read; an unknown type or SSHORT ends the walk of the IFD.
    if (entry.type == 0 || entry.type == 8 || entry.type > 10) {
        return false;
    }
    entry.size = size_in_bytes(entry.type, entry.count);
    if (entry.Outside()) {
        if (entry.valueField >= mLength) {
            return false;
        }
        entry.valuePosition = entry.valueField;
    } else {
        entry.valuePosition = position + 8;
    }
    return true;
}

std::uint32_t CExifWalker::WalkIfd(std::uint32_t ifdOffset, bool gps, unsigned depth) {
    if (depth > kMaxDepth || !Inside(ifdOffset, 2) || !mWalked.insert(ifdOffset).second) {
        return 0;
    }
    const std::uint16_t count = Read16(ifdOffset);
    bool latitude = false;
    bool longitude = false;
    Entry entry;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!ReadEntry(std::uint64_t{ifdOffset} + 2 + 12 * std::uint64_t{i}, entry)) {
            return 0;
        }
        if (gps) {
            ApplyGpsTag(entry, latitude, longitude);
        } else {
            ApplyTag(entry, depth);
        }
    }
    if (gps && latitude && longitude) {
        mRecord.gps.gpsValid = 1;
    }
    const std::uint64_t nextField = std::uint64_t{ifdOffset} + 2 + 12 * std::uint64_t{count};
    if (!Inside(nextField, 4)) {
        return 0;
    }
    const std::uint32_t next = Read32(nextField);
    return next < mLength ? next : 0;
}

std::uint32_t CExifWalker::IntegerValue(const Entry& entry) const noexcept {
    if (!Inside(entry.position + 8, 4)) {
        return CExifWalker::kMissingValue;
    }
    const std::uint64_t at = entry.valuePosition;
    switch (entry.type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return Inside(at, 1) ? mData[at] : CExifWalker::kMissingValue;
        case 3:
            return Inside(at, 2) ? Read16(at) : CExifWalker::kMissingValue;
        case 4:
        case 9:
            return Inside(at, 4) ? Read32(at) : CExifWalker::kMissingValue;
        default:
            return entry.valueField;
    }
}

bool CExifWalker::Rational(std::uint64_t position, std::uint32_t& numerator,
                           std::uint32_t& denominator) const noexcept {
    if (!Inside(position, 8)) {
        return false;
    }
    numerator = Read32(position);
    denominator = Read32(position + 4);
    return true;
}

// field = numerator x factor / denominator in 64-bit, kept as its low 32 bits (negative values written as
// unsigned rationals come back as they were); unchanged when either number is 0 or the value is missing.
void CExifWalker::RationalTimes(const Entry& entry, std::uint64_t factor,
                                std::int32_t& field) const noexcept {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 0;
    if (!entry.Outside() || !Rational(entry.valuePosition, numerator, denominator) || numerator == 0 ||
        denominator == 0) {
        return;
    }
    field = static_cast<std::int32_t>(static_cast<std::uint32_t>(numerator * factor / denominator));
}

// At most maxChars characters from the value, stopping at a zero, the count or the end of the data.
void CExifWalker::CopyText(const Entry& entry, char* target, std::size_t maxChars) const noexcept {
    const std::uint64_t available = entry.valuePosition <= mLength ? mLength - entry.valuePosition : 0;
    const std::size_t limit =
        static_cast<std::size_t>(std::min<std::uint64_t>({maxChars, entry.count, available}));
    if (limit == 0) {
        target[0] = 0;
        return;
    }
    const auto* source = reinterpret_cast<const char*>(mData + entry.valuePosition);
    const std::size_t length = strnlen(source, limit);
    std::memcpy(target, source, length);
    target[length] = 0;
}

// Longer than 4 bytes: the text at the offset; otherwise the count bytes of the value field.
void CExifWalker::CopyInlineOrText(const Entry& entry, char* target, std::size_t maxChars) const noexcept {
    if (entry.Outside()) {
        CopyText(entry, target, maxChars);
        return;
    }
    CopyText(entry, target, std::min<std::size_t>(maxChars, 4));
}

void CExifWalker::CopyIdentifier(const Entry& entry, char (&target)[33],
                                 std::uint64_t& position) const noexcept {
    if (!entry.Outside()) {
        target[0] = 0;
        return;
    }
    CopyText(entry, target, 32);
    position = mTiffPosition + entry.valuePosition;
}

void CExifWalker::ReadDescription(const Entry& entry) {
    const std::uint64_t available = entry.valuePosition <= mLength ? mLength - entry.valuePosition : 0;
    const auto copied = static_cast<std::size_t>(
        std::min<std::uint64_t>({entry.count, sizeof(mRecord.description), available}));
    if (copied != 0) {
        std::memcpy(mRecord.description, mData + entry.valuePosition, copied);
    }
    mRecord.description[std::min<std::size_t>(copied, sizeof(mRecord.description) - 1)] = 0;
}

// UTF-16 units, low byte first whatever the byte order, up to a zero unit or 1,022 bytes.
void CExifWalker::ReadComment(const Entry& entry) {
    if (entry.count == 0) {
        return;
    }
    const std::uint64_t available = entry.valuePosition <= mLength ? mLength - entry.valuePosition : 0;
    const std::uint64_t bytes = std::min<std::uint64_t>({entry.size, 1022, available});
    std::size_t units = 0;
    for (; units < bytes / 2; ++units) {
        const unsigned char* source = mData + entry.valuePosition;
        const auto unit = static_cast<std::uint16_t>(source[2 * units] | source[2 * units + 1] << 8);
        if (unit == 0) {
            break;
        }
        std::memcpy(reinterpret_cast<char*>(&mRecord) + offsetof(_exif_data_t, comment) + 2 * units, &unit,
                    2);
    }
    const std::uint16_t zero = 0;
    std::memcpy(reinterpret_cast<char*>(&mRecord) + offsetof(_exif_data_t, comment) + 2 * units, &zero, 2);
}

void CExifWalker::ApplyTag(const Entry& entry, unsigned depth) {
    _exif_data_t& r = mRecord;
    switch (entry.tag) {
        case 0x0001:
            RationalTimes(entry, 1, r.imgHighT);
            break;
        case 0x0002:
            RationalTimes(entry, 1, r.imgLowT);
            break;
        case 0x0003:
            RationalTimes(entry, 100, r.emissivity);
            break;
        case 0x0004:
            RationalTimes(entry, 1, r.hFoVTenths);
            break;
        case 0x0005:
            RationalTimes(entry, 1, r.tMax);
            break;
        case 0x0006:
            RationalTimes(entry, 1, r.tMin);
            break;
        case 0x0007:
            CopyIdentifier(entry, r.groupID, r.groupIDPos);
            break;
        case 0x0008:
            CopyIdentifier(entry, r.siteID, r.siteIDPos);
            break;
        case 0x000A:
            r.radiometricKind = IntegerValue(entry);
            break;
        case 0x000B:
            r.stitchX = static_cast<std::int32_t>(IntegerValue(entry));
            break;
        case 0x000C:
            r.stitchY = static_cast<std::int32_t>(IntegerValue(entry));
            break;
        case 0x000D:
            r.stitchSeqID = static_cast<std::int32_t>(IntegerValue(entry));
            break;
        case 0x000E:
            r.stitchLast = IntegerValue(entry) != 0;
            // The in-place patch writes the flag as a little-endian 32-bit number: a flag stored in another
            // order or width would come out as another value, so its place is not kept for the patch.
            r.stitchLastPos =
                !mBigEndian && (entry.type == 4 || entry.type == 9) ? mTiffPosition + entry.position + 8 : 0;
            break;
        case 0x000F: {
            auto zoom = static_cast<std::int32_t>(r.zoom);
            RationalTimes(entry, 1000, zoom);
            r.zoom = static_cast<std::uint32_t>(zoom);
            break;
        }
        case 0x0010:
            r.zoomPanX = static_cast<std::int32_t>(IntegerValue(entry));
            break;
        case 0x0011:
            r.zoomPanY = static_cast<std::int32_t>(IntegerValue(entry));
            break;
        case 0x0012:
            r.zoomActive = IntegerValue(entry) != 0;
            break;
        case 0x0013:
            RationalTimes(entry, 1000, r.zoomRotate);
            break;
        case 0x010E:
            ReadDescription(entry);
            break;
        case 0x0110:
            CopyInlineOrText(entry, r.model, sizeof(r.model) - 1);
            break;
        case 0x0112:
            r.orientation = static_cast<std::uint16_t>(IntegerValue(entry));
            break;
        case 0x0132:
            if (entry.Outside()) {
                CopyText(entry, r.dateTime, sizeof(r.dateTime) - 1);
            } else {
                r.dateTime[0] = 0;
            }
            break;
        case 0x0201:
            mThumbnailOffset = IntegerValue(entry);
            break;
        case 0x0202:
            mThumbnailLength = IntegerValue(entry);
            break;
        case 0x829A:
            RationalTimes(entry, 10000, r.exposure);
            break;
        case 0x8769:
            WalkIfd(IntegerValue(entry), false, depth + 1);
            break;
        case 0x8825:
            WalkIfd(IntegerValue(entry), true, depth + 1);
            break;
        case 0x9206:
            RationalTimes(entry, 100, r.subjectDistance);
            break;
        case 0x920A:
            RationalTimes(entry, 10, r.focalLength);
            break;
        case 0x927C:
            if (entry.Outside()) {
                WalkIfd(entry.valueField, false, depth + 1);
            }
            break;
        case 0x9C9C:
            ReadComment(entry);
            break;
        case 0xA404:
            RationalTimes(entry, 10, r.digitalZoom);
            break;
        case 0xA420:
            CopyIdentifier(entry, r.imageID, r.imageIDPos);
            break;
        default:
            break;
    }
}

namespace {

void ReadExifChain(_exif_data_t& record, const unsigned char* tiff, std::size_t length,
                   std::uint64_t tiffPosition, EXIF_THUMBNAIL_T* thumbnail) {
    const bool bigEndian = tiff[0] == 'M';
    CExifWalker walker(record, tiff, length, bigEndian, tiffPosition);
    std::uint32_t offset = bigEndian ? morva::filesystem::loadBigEndian<std::uint32_t>(tiff + 4)
                                     : morva::filesystem::loadLittleEndian<std::uint32_t>(tiff + 4);
    // Every IFD is walked once, so the chain ends at the latest when it comes back to one.
    while (offset != 0 && !walker.Walked(offset)) {
        offset = walker.GetEXIFData(offset);
    }
    if (thumbnail != nullptr) {
        *thumbnail = EXIF_THUMBNAIL_T{};
        if (walker.HasThumbnail()) {
            thumbnail->offset = walker.ThumbnailOffset();
            thumbnail->length = walker.ThumbnailLength();
        }
    }
}

}  // namespace

RESULT ReadExifTiff(_exif_data_t& record, const unsigned char* tiff, std::size_t length,
                    std::uint64_t tiffPosition, EXIF_THUMBNAIL_T* thumbnail) {
    if (tiff == nullptr || length < 8) {
        return ERR_BAD_HEADER;
    }
    try {
        ReadExifChain(record, tiff, length, tiffPosition, thumbnail);
    } catch (const std::bad_alloc&) {
        return VEXO_FAIL(ERR_OUT_OF_MEMORY, "no memory to walk the EXIF block");
    }
    return RES_OK;
}

}  // namespace VEXO
