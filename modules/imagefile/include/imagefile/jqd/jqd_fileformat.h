#pragma once
// CJQDfileFormat: reads the second container form "JQD\0" (the container layout, always big-endian, version
// 100, no checksums) from a file path into type-11 parts of an image buffer. The format object of file mode
// 33. It writes nothing and reads neither streams nor memory: those answer ERR_UNSUPPORTED.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include <imagefile/fileformat.h>
#include <imagefile/qvz/qvz_format.h>

namespace VEXO {

class CImageBuffer;

class CJQDfileFormat : public CFileFormat {
public:
    struct ITEM_T {
        int mainTag = 0;
        std::uint16_t subTag = 0;
        std::uint32_t dataSize = 0;
        std::unique_ptr<unsigned char[]> data;  // loaded only with read flag 0x800
        std::uint32_t version = 0;
    };

    CJQDfileFormat();
    ~CJQDfileFormat() override;

    // Image index 1 or more counts the images first to find the image's start.
    RESULT ReadFile(CImageBuffer& buffer, const char* path, unsigned imageIndex) override;
    RESULT ReadFile(CImageBuffer& buffer, std::istream& in, unsigned imageIndex) override;
    RESULT ReadFile(CImageBuffer& buffer, const char* bytes, unsigned size, unsigned imageIndex) override;
    RESULT WriteFile(const CImageBuffer& buffer, std::ostream& out) override;
    RESULT WriteFile(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite) override;
    RESULT WriteFile(const CImageBuffer& buffer, char** block, unsigned& size) override;

    // The images in the file; 0 on any failure.
    unsigned GetNoOfImages(const char* path);
    using CFileFormat::GetNoOfImages;

    // Build a header and index entries as the container writer does, with the JQD magic, version 100 and
    // no CRC. Nothing in the system writes this form; kept for symmetry with the container.
    void NewJQDHeader();
    RESULT AddTag(int mainTag, std::uint16_t subTag, std::uint32_t version, std::uint32_t size);
    static bool PixelType(int mainTag) { return mainTag == 1; }

    const tagVEXOFILEHEAD& GetHeader() const { return mHeader; }
    const std::vector<tagVEXOFILEINDEX>& GetIndex() const { return mIndex; }

private:
    RESULT ReadJQD(const char* path, std::uint64_t imageStart, CImageBuffer& buffer);
    RESULT ReadFileCommon(CImageBuffer& buffer, unsigned imageIndex);

    tagVEXOFILEHEAD mHeader{};
    std::vector<tagVEXOFILEINDEX> mIndex;
    std::vector<ITEM_T> mItems;
    std::uint32_t mEntriesAllocated = 0;
    std::uint32_t mEntryId = 1;
    std::uint64_t mSecondImageStart = 0;
    std::uint64_t mImageLength = 0;
};

}  // namespace VEXO
