// The walk over the IFDs of an EXIF block: structure, bounds and the tags of IFD0, IFD1, the Exif IFD and the
// maker note. All arithmetic on offsets and counts is 64-bit, so nothing from the block can wrap.

#include <imagefile/exif_reader.h>

#include <morva/endian.h>

#include <algorithm>
#include <cstring>
#include <new>

#include <vexo/failure_log.h>

#include "exif_tags.h"

namespace VEXO {

namespace {

// EXIF nests IFD0, the Exif IFD and the maker note; anything deeper is not worth following.
constexpr unsigned kMaxDepth = 8;

// The low size bytes of value into a field of 1, 2 or 4 bytes.
void Store(unsigned char* field, std::size_t size, std::uint32_t value) {
    if (size == 1) {
        field[0] = static_cast<std::uint8_t>(value);
    } else if (size == 2) {
        const auto half = static_cast<std::uint16_t>(value);
        std::memcpy(field, &half, sizeof(half));
    } else {
        std::memcpy(field, &value, sizeof(value));
    }
}

}  // namespace

namespace exif {

const EXIF_TAG_T* FindExifTag(bool gps, std::uint16_t tag) noexcept {
    for (const EXIF_TAG_T& row : kExifTags) {
        if (row.tag == tag && ReaderTakes(row) && (row.ifd == ExifIfd::gps) == gps) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace exif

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
    unsigned degrees = 0;
    Entry entry;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!ReadEntry(std::uint64_t{ifdOffset} + 2 + 12 * std::uint64_t{i}, entry)) {
            return 0;
        }
        if (const exif::EXIF_TAG_T* row = exif::FindExifTag(gps, entry.tag);
            row != nullptr && ApplyTag(entry, *row, depth)) {
            degrees |= 1u << row->dataRank;
        }
    }
    // A position needs both its latitude and its longitude.
    if (gps && degrees == exif::DegreesRanks()) {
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

void CExifWalker::CopyIdentifier(const Entry& entry, char* target, std::size_t maxChars,
                                 unsigned char* position) const noexcept {
    if (!entry.Outside()) {
        target[0] = 0;
        return;
    }
    CopyText(entry, target, maxChars);
    const std::uint64_t at = mTiffPosition + entry.valuePosition;
    std::memcpy(position, &at, sizeof(at));
}

void CExifWalker::ReadDescription(const Entry& entry, char* target, std::size_t size) const noexcept {
    const std::uint64_t available = entry.valuePosition <= mLength ? mLength - entry.valuePosition : 0;
    const auto copied = static_cast<std::size_t>(std::min<std::uint64_t>({entry.count, size, available}));
    if (copied != 0) {
        std::memcpy(target, mData + entry.valuePosition, copied);
    }
    target[std::min<std::size_t>(copied, size - 1)] = 0;
}

// UTF-16 units, low byte first whatever the byte order, up to a zero unit or 1,022 bytes.
void CExifWalker::ReadComment(const Entry& entry, unsigned char* target) const noexcept {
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
        std::memcpy(target + 2 * units, &unit, 2);
    }
    const std::uint16_t zero = 0;
    std::memcpy(target + 2 * units, &zero, 2);
}

bool CExifWalker::ApplyTag(const Entry& entry, const exif::EXIF_TAG_T& row, unsigned depth) {
    using exif::ExifCoding;
    unsigned char* field = reinterpret_cast<unsigned char*>(&mRecord) + row.offset;
    char* text = reinterpret_cast<char*>(field);
    const unsigned char* valueField = Inside(entry.position + 8, 4) ? mData + entry.position + 8 : nullptr;
    switch (row.coding) {
        case ExifCoding::integer:
            Store(field, row.size, IntegerValue(entry));
            break;
        case ExifCoding::flag: {
            field[0] = IntegerValue(entry) != 0;
            if (row.position != exif::kNoField) {
                // The in-place patch writes the flag as a little-endian 32-bit number: a flag stored in
                // another order or width would come out as another value, so its place is not kept for the
                // patch.
                const std::uint64_t at = !mBigEndian && (entry.type == 4 || entry.type == 9)
                                             ? mTiffPosition + entry.position + 8
                                             : 0;
                std::memcpy(reinterpret_cast<unsigned char*>(&mRecord) + row.position, &at, sizeof(at));
            }
            break;
        }
        case ExifCoding::rational:
        case ExifCoding::reciprocal: {
            std::int32_t value = 0;
            std::memcpy(&value, field, sizeof(value));
            RationalTimes(entry, row.scale, value);
            std::memcpy(field, &value, sizeof(value));
            break;
        }
        case ExifCoding::scaledFloat: {
            std::uint32_t numerator = 0;
            std::uint32_t denominator = 0;
            if (entry.Outside() && Rational(entry.valuePosition, numerator, denominator) && numerator != 0 &&
                denominator != 0) {
                const double quotient = static_cast<double>(numerator) / denominator;
                if (row.size == sizeof(float)) {
                    const auto single = static_cast<float>(quotient);
                    std::memcpy(field, &single, sizeof(single));
                } else {
                    std::memcpy(field, &quotient, sizeof(quotient));
                }
            }
            break;
        }
        case ExifCoding::degrees: {
            const double degrees = Degrees(entry);
            std::memcpy(field, &degrees, sizeof(degrees));
            return true;
        }
        case ExifCoding::timeOfDay: {
            const std::uint32_t time = TimeOfDay(entry);
            std::memcpy(field, &time, sizeof(time));
            break;
        }
        case ExifCoding::text:
            CopyInlineOrText(entry, text, row.size - 1u);
            break;
        case ExifCoding::fixedText:
            if (entry.Outside()) {
                CopyText(entry, text, row.size - 1u);
            } else {
                text[0] = 0;
            }
            break;
        case ExifCoding::wholeText:
            ReadDescription(entry, text, row.size);
            break;
        case ExifCoding::identifier:
            CopyIdentifier(entry, text, row.size - 1u,
                           reinterpret_cast<unsigned char*>(&mRecord) + row.position);
            break;
        case ExifCoding::inlineBytes:
            if (valueField != nullptr) {
                std::memcpy(field, valueField, row.scale);
                std::memset(field + row.scale, 0, row.size - row.scale);
            }
            break;
        case ExifCoding::utf16:
            ReadComment(entry, field);
            break;
        case ExifCoding::exifIfdOffset:
            WalkIfd(IntegerValue(entry), false, depth + 1);
            break;
        case ExifCoding::gpsIfdOffset:
            WalkIfd(IntegerValue(entry), true, depth + 1);
            break;
        case ExifCoding::makerNoteIfd:
            if (entry.Outside()) {
                WalkIfd(entry.valueField, false, depth + 1);
            }
            break;
        case ExifCoding::thumbnailOffset:
            mThumbnailOffset = IntegerValue(entry);
            break;
        case ExifCoding::thumbnailLength:
            mThumbnailLength = IntegerValue(entry);
            break;
        default:  // constants, the maker data and the write input: nothing the reader keeps
            break;
    }
    return false;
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
