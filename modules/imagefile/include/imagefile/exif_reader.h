#pragma once
// Reading the TIFF data of an APP1 "Exif" segment into the EXIF record: the IFD chain from the header, the
// Exif IFD, the maker note read as a plain IFD, and the GPS IFD. The data is outside input: every offset and
// count is checked against the bytes there in 64-bit arithmetic, every IFD is walked at most once (shared or
// looping IFDs end the walk), and a malformed entry quietly ends the walk of its IFD. The walk only adds to
// the record; what it read before a fault stays.

#include <cstddef>
#include <cstdint>
#include <set>

#include <imagefile/exif_data.h>
#include <vexo/result_codes.h>

namespace VEXO {

namespace exif {
struct EXIF_TAG_T;
}

// Bytes of a value of a TIFF type and count: count x the TIFF 6.0 size for types 1 to 10, count otherwise.
std::uint64_t size_in_bytes(unsigned type, unsigned count) noexcept;

// The walk over one block of TIFF data. Positions written into the record are tiffPosition plus offsets.
class CExifWalker {
public:
    CExifWalker(_exif_data_t& record, const unsigned char* tiff, std::size_t length, bool bigEndian,
                std::uint64_t tiffPosition) noexcept;

    // Walks the IFD at ifdOffset (sub-IFDs included) and returns the offset of the next IFD, or 0 when there
    // is none, the walk was cut short or the IFD was walked before.
    std::uint32_t GetEXIFData(std::uint32_t ifdOffset);
    // Walks a GPS IFD; returns as GetEXIFData.
    std::uint32_t GetEXIFGPSData(std::uint32_t ifdOffset);

    // JPEGInterchangeFormat and JPEGInterchangeFormatLength, 0 when not found.
    std::uint32_t ThumbnailOffset() const noexcept { return mThumbnailOffset; }
    std::uint32_t ThumbnailLength() const noexcept { return mThumbnailLength; }
    // True when the thumbnail found lies wholly inside the TIFF data.
    bool HasThumbnail() const noexcept;
    bool Walked(std::uint32_t ifdOffset) const { return mWalked.count(ifdOffset) != 0; }

    // A value field that lies beyond the data reads as this.
    static constexpr std::uint32_t kMissingValue = 0xFFFFFFFF;

private:
    struct Entry {
        std::uint64_t position = 0;  // of the entry in the data
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        std::uint32_t valueField = kMissingValue;
        std::uint64_t size = 0;  // bytes of the value
        // Where the value stands: in the entry's value field when at most 4 bytes, else at its offset.
        std::uint64_t valuePosition = 0;
        bool Outside() const noexcept { return size > 4; }
    };

    std::uint32_t WalkIfd(std::uint32_t ifdOffset, bool gps, unsigned depth);
    bool ReadEntry(std::uint64_t position, Entry& entry) const;
    // Takes the entry's value into the record by the row of the EXIF table; true for a GPS degrees row.
    bool ApplyTag(const Entry& entry, const exif::EXIF_TAG_T& row, unsigned depth);

    bool Inside(std::uint64_t position, std::uint64_t size) const noexcept;
    std::uint16_t Read16(std::uint64_t position) const noexcept;
    std::uint32_t Read32(std::uint64_t position) const noexcept;
    std::uint32_t IntegerValue(const Entry& entry) const noexcept;
    bool Rational(std::uint64_t position, std::uint32_t& numerator,
                  std::uint32_t& denominator) const noexcept;
    void RationalTimes(const Entry& entry, std::uint64_t factor, std::int32_t& field) const noexcept;
    void CopyText(const Entry& entry, char* target, std::size_t maxChars) const noexcept;
    void CopyInlineOrText(const Entry& entry, char* target, std::size_t maxChars) const noexcept;
    void CopyIdentifier(const Entry& entry, char* target, std::size_t maxChars,
                        unsigned char* position) const noexcept;
    void ReadDescription(const Entry& entry, char* target, std::size_t size) const noexcept;
    void ReadComment(const Entry& entry, unsigned char* target) const noexcept;
    double Degrees(const Entry& entry) const noexcept;
    std::uint32_t TimeOfDay(const Entry& entry) const noexcept;

    _exif_data_t& mRecord;
    const unsigned char* mData;
    std::uint64_t mLength;
    bool mBigEndian;
    std::uint64_t mTiffPosition;
    std::uint32_t mThumbnailOffset = 0;
    std::uint32_t mThumbnailLength = 0;
    std::set<std::uint32_t> mWalked;
};

// Where the thumbnail stands inside the TIFF data; length 0 when there is none.
struct EXIF_THUMBNAIL_T {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Walks a whole block of TIFF data: the byte order from its first byte ("M" big-endian, else little-endian),
// then the IFD chain from the offset at byte 4. ERR_BAD_HEADER when the data is shorter than its 8-byte
// header; otherwise 0 (a malformed block just yields less).
RESULT ReadExifTiff(_exif_data_t& record, const unsigned char* tiff, std::size_t length,
                    std::uint64_t tiffPosition, EXIF_THUMBNAIL_T* thumbnail = nullptr);

}  // namespace VEXO
