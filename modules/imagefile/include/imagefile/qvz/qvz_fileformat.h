#pragma once
// CQVZfileFormat: reads one image of a radiometric container (single image or sequence) into an image buffer
// and writes an image buffer as one container image. The format object of file modes 1 to 11. Counting the
// images of a sequence keeps a table of image starts in the buffer (part type 16), so that image k is found
// by following imageSize instead of rereading earlier images.
//
// Every count, offset and size read from a file is checked against the bytes the stream holds, in 64-bit
// arithmetic, before it drives an allocation, a read or a swap.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include <imagefile/fileformat.h>
#include <imagefile/qvz/qvz_format.h>

namespace VEXO {

class CImageBuffer;

class CQVZfileFormat : public CFileFormat {
public:
    // What the writer does with an item's block.
    enum ACTION_T : std::uint32_t {
        ACTION_STORE = 0,
        ACTION_COMPRESS = 1,
        ACTION_ALREADY_COMPRESSED = 2,
        ACTION_COMPRESS_JPEG_SOURCE = 3,
    };

    // One index entry being read, or one part being written.
    struct ITEM_T {
        int mainTag = 0;                // 0: dropped
        std::uint16_t subTag = 0;       // to write (2 once a block is decoded)
        std::uint16_t subTagFound = 0;  // as in the file or the part
        std::uint32_t dataSize = 0;
        ACTION_T action = ACTION_STORE;
        const unsigned char* data = nullptr;
        std::unique_ptr<unsigned char[]> owned;  // set when the item owns data
        std::uint32_t version = 0;
    };

    CQVZfileFormat();
    ~CQVZfileFormat() override;

    using CFileFormat::ReadFile;
    using CFileFormat::WriteFile;

    // The image with that index of the container that starts at position 0 of the stream; kNextImage is
    // the image after the one read last.
    RESULT ReadFile(CImageBuffer& buffer, std::istream& in, unsigned imageIndex) override;
    // Copies the bytes once (rounded up to 4) into a block the buffer keeps as a type-13 part; blocks that
    // need no decoding are referred to in place.
    RESULT ReadFile(CImageBuffer& buffer, const char* bytes, unsigned size, unsigned imageIndex) override;
    // Takes the block over (size bytes, allocated with new[]; the caller zero-fills any tail it adds).
    RESULT ReadFile(CImageBuffer& buffer, std::unique_ptr<char[]> block, unsigned size, unsigned imageIndex);

    // One image at the stream's position.
    RESULT WriteFile(const CImageBuffer& buffer, std::ostream& out) override;
    // One image into a new[] block of exactly imageSize bytes; ERR_BAD_PARAMETER for a null block pointer.
    RESULT WriteFile(const CImageBuffer& buffer, char** block, unsigned& size) override;

    // The images of the stream's sequence, 0 on any failure; may store the type-16 table in buffer.
    unsigned GetNoOfImages(std::istream& in, CImageBuffer* buffer) override;
    // The stream position of an image; ERR_OUT_OF_RANGE when it cannot be found.
    RESULT GetImageOffset(std::istream& in, CImageBuffer& buffer, unsigned imageIndex, std::int64_t& offset);
    // The position from the buffer's type-16 table, filling unknown entries by following imageSize; -1 when
    // unknown.
    std::int64_t GetOffsetFromIndex(std::istream& in, CImageBuffer& buffer, unsigned imageIndex);
    RESULT UpdateIndexTable(std::istream& in, unsigned imageIndex, std::int64_t* table, unsigned entryCount);
    RESULT GetNoOfImagesInternal(std::istream& in, CImageBuffer* buffer, unsigned& count);
    RESULT GetNoOfImagesSized(std::istream& in, std::uint64_t streamLength, const tagVEXOFILEHEAD& first,
                              CImageBuffer* buffer, unsigned& count);
    RESULT GetNoOfImagesFromIndex(std::istream& in, std::uint64_t streamLength, const tagVEXOFILEHEAD& first,
                                  bool swapped, unsigned& count);

    // A fresh header (magic, version, index at 64, 14 entries, next id 2) and a zeroed 14-entry index.
    void NewQVZHeader(std::uint32_t version);
    // Places one block in the index (growing it by 16 entries when full). Always 0.
    RESULT AddTag(int mainTag, std::uint16_t subTag, std::uint32_t version, std::uint32_t size,
                  const unsigned char* bytes);
    static std::uint32_t FixRevision(int mainTag, std::uint32_t version) {
        return FixQvzRevision(mainTag, version);
    }
    static bool PixelType(int mainTag) { return IsPixelTypeTag(mainTag); }

    // Writes header and index little-endian (swap indicator 1) instead of big-endian. Off by default; stored
    // files are big-endian, readers accept both.
    void SetWriteLittleEndian(bool littleEndian) { mWriteLittleEndian = littleEndian; }
    // Writes headerCrc and dataCrc as 0 (no checksums) instead of the CRCs. On by default.
    void SetWriteChecksums(bool checksums) { mWriteChecksums = checksums; }

    // The header and index read or written last (host order).
    const tagVEXOFILEHEAD& GetHeader() const { return mHeader; }
    const std::vector<tagVEXOFILEINDEX>& GetIndex() const { return mIndex; }

    RESULT ReadFileCommon(CImageBuffer& buffer, unsigned imageIndex);
    RESULT WriteFileCommon(const CImageBuffer& buffer);

private:
    RESULT ReadImage(CImageBuffer& buffer, std::istream& in, unsigned imageIndex,
                     const unsigned char* memory);
    RESULT ReadIndex(std::istream& in, std::uint64_t streamLength, std::uint64_t start, bool swapped,
                     std::vector<tagVEXOFILEINDEX>& index);
    RESULT ReadBlocks(CImageBuffer& buffer, std::istream& in, std::uint64_t streamLength, std::uint64_t start,
                      const unsigned char* memory, std::uint64_t& furthestEnd);
    RESULT LoadBlock(CImageBuffer& buffer, std::istream& in, std::uint64_t blockStart,
                     const unsigned char* memory, ITEM_T& item, std::uint32_t dataCrc);
    void DecodeBlock(CImageBuffer& buffer, ITEM_T& item, bool& superResolutionFailed);
    void CombineSuperResolution(CImageBuffer& buffer, bool& combined);
    void RefineFileMode(CImageBuffer& buffer, bool combined) const;
    RESULT PrepareImage(const CImageBuffer& buffer);
    RESULT CompressItem(const CImageBuffer& buffer, ITEM_T& item);
    RESULT EmitImage(std::ostream& out);

    tagVEXOFILEHEAD mHeader{};
    std::vector<tagVEXOFILEINDEX> mIndex;
    std::vector<ITEM_T> mItems;
    std::uint32_t mEntriesAllocated = 0;
    std::uint32_t mEntryId = 1;
    std::int64_t mSecondImageStart = 0;  // version-100 sequences
    std::int64_t mImageLength = 0;
    int mNearLossless = 0;
    std::int64_t mNextImage = 0;  // the image after the one read last
    bool mWriteLittleEndian = false;
    bool mWriteChecksums = true;
};

}  // namespace VEXO
