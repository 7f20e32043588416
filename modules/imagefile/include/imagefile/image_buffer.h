#pragma once
// CImageBuffer: one image file in memory, an ordered list of parts (a byte block with a kind, a main tag and
// a sub tag) plus the file mode it was read in or will be written in. The buffer knows no format: reading
// and writing go through the format object of the mode (CFileFormat). One thread at a time.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <imagefile/fileformat.h>
#include <imagefile/vexo_rect.h>
#include <vexo/resource_value.h>
#include <vexo/result_codes.h>
#include <vexo/text.h>

// Main tags of the container and of its second form; the enumerations are in imagefile/qvz/qvz_format.h.
enum QVZ_TAG_MAIN_T : int;
enum JQD_TAG_MAIN_T : int;

namespace VEXO {

class CImageBuffer {
public:
    enum PART_TYPE_T : std::uint32_t {
        PART_NONE = 0,
        PART_QVZ_TAG = 1,            // a tagged container block (main tag, sub tag, version)
        PART_QVZ_TAG_LIST = 2,       // the main tags read, 16 bits each, in index order
        PART_VISUAL_PIXELS = 3,      // GEOMETRIC_INFO_T and 3-byte YCbCr pixels
        PART_JPEG_STREAM = 4,        // the visual image as a JPEG byte stream
        PART_JPEG_DECODER = 5,       // decoder state of the main image (freed by its callback)
        PART_EXIF = 6,               // EXIF record read (2976 bytes)
        PART_JPEG_QUALITY = 7,       // 32-bit quality; 75 when absent
        PART_THUMBNAIL_PIXELS = 8,   // thumbnail pixel block
        PART_THUMBNAIL_DECODER = 9,  // thumbnail decoder state (freed by its callback)
        PART_RESCALE = 10,           // rescale record of a decoded view (16 bytes)
        PART_JQD_TAG = 11,           // a tagged block of the second container form
        PART_JQD_TAG_LIST = 12,      // the second form's main tags read, 16 bits each
        PART_FILE_IMAGE = 13,        // the whole file in memory; type-1 parts of a memory read point into it
        PART_NEAR_LOSSLESS = 14,     // 32-bit near-lossless setting for JPEG-LS compression
        PART_EXIF_TO_WRITE = 15,     // EXIF record to attach when writing (2976 bytes)
        PART_IMAGE_OFFSETS = 16,     // sequence image starts, one signed 64-bit file offset per image
    };
    static constexpr unsigned kPartTypeCount = 17;  // part types 0..16
    static constexpr unsigned kMainTagCount = 63;   // main tags 0..62 have desired pixel properties

    enum WRITE_HINT_T : std::uint32_t {
        HINT_NONE = 0,
        HINT_JPEG_SOURCE =
            1,  // compress the pixel part with its sub tag's codec; the source is the JPEG image
    };

    // Read flags given to the constructor; further bits belong to the JPEG and PNG readers.
    static constexpr std::uint32_t READ_LOAD_PARTS = 0x2;       // container reader loads blocks as parts
    static constexpr std::uint32_t READ_TAG_LIST = 0x4;         // adds the type-2 tag list
    static constexpr std::uint32_t READ_JQD_PARTS = 0x800;      // second-form reader loads blocks as parts
    static constexpr std::uint32_t READ_JQD_TAG_LIST = 0x1000;  // adds the type-12 tag list

    // Called with a part's value when the part is removed, to release outside resources it stands for.
    using FREE_CALLBACK_T = void (*)(CResourceValue* value);

    struct PART_T {
        PART_TYPE_T type = PART_NONE;
        std::uint32_t mainTag = 0;  // QVZ_TAG_MAIN_T for type 1, JQD_TAG_MAIN_T for type 11, else 0
        std::uint16_t subTag = 0;   // 0 unless type 1 or 11
        bool visible = true;        // hidden parts are skipped by counting, index access and writers
        WRITE_HINT_T hint = HINT_NONE;
        CResourceValue* value = nullptr;  // owned; transparent bytes with the version as revision
        FREE_CALLBACK_T freeCallback = nullptr;
        PART_T* next = nullptr;
    };

    // What a caller wants of a pixel block, per part type or main tag.
    struct PIXEL_PROPERTIES_T {
        CVexoRect rect;           // wanted region and size; empty when nothing is wanted
        std::uint8_t flags[4]{};  // 0 use the rectangle's size, 1 fit into it, 2 keep compressed,
                                  // 3 (main tag 21) do not combine super-resolution frames
    };
    static_assert(sizeof(PIXEL_PROPERTIES_T) == 20);

    // One row of the file-mode table; the table ends with a row whose name is null.
    struct FORMAT_LOOKUP_T {
        CFileFormat::FILEFORMAT_T mode;
        const char* name;
        bool radiometric;
        bool allowedByDefault;
    };
    static const FORMAT_LOOKUP_T* const gpFormatLookup;
    static const unsigned gFormatLookupCount;  // rows, the end row included

    // Synthetic images (defined with the pattern painters in test_pattern.cpp).
    enum TEST_PATTERN_T : std::uint32_t {
        TEST_IR_SQUARES = 0,
        TEST_IR_RAMP = 1,
        TEST_IR_MID_SQUARE = 2,
        TEST_IR_MID_SQUARE_INVERTED = 3,
        TEST_IR_BLOCKS = 4,
        TEST_VISUAL_SQUARES = 5,
        TEST_VISUAL_SOLID_DARK = 6,
        TEST_VISUAL_SOLID_COLOR = 7,
    };

    explicit CImageBuffer(std::uint32_t readFlags = 0);
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;
    ~CImageBuffer();

    std::uint32_t GetReadFlags() const { return mReadFlags; }

    // ---- Parts ----
    // Appends a visible part whose value holds the bytes under the copy policy (0 refer, 1 copy, 2 take over
    // a new[] array) with the version as revision. ERR_OUT_OF_MEMORY when the bytes could not be held; a
    // block handed over with policy 2 is then released.
    RESULT AddPart(QVZ_TAG_MAIN_T mainTag, std::uint16_t subTag, const char* bytes, unsigned size,
                   unsigned version, CResourceValue::COPY_TYPE_T copyType,
                   FREE_CALLBACK_T freeCallback = nullptr, WRITE_HINT_T hint = HINT_NONE);
    RESULT AddPart(JQD_TAG_MAIN_T mainTag, std::uint16_t subTag, const char* bytes, unsigned size,
                   unsigned version, CResourceValue::COPY_TYPE_T copyType,
                   FREE_CALLBACK_T freeCallback = nullptr, WRITE_HINT_T hint = HINT_NONE);
    RESULT AddPart(PART_TYPE_T type, const char* bytes, unsigned size, unsigned version,
                   CResourceValue::COPY_TYPE_T copyType, FREE_CALLBACK_T freeCallback = nullptr,
                   WRITE_HINT_T hint = HINT_NONE);
    // Appends a part holding a copy of the value (tags 0, no callback, hint 0).
    RESULT AddPart(PART_TYPE_T type, const CResourceValue& value);
    // Appends a ready part made with new; the buffer owns it from now on (also on failure).
    RESULT AddPart(PART_T* part);

    // The first part of the type or main tag. ERR_BAD_POINTER for an empty buffer, ERR_BAD_PARAMETER when
    // nothing matches or the first match is hidden. The value stays owned by the buffer.
    RESULT GetPartValue(PART_TYPE_T type, CResourceValue*& value) const;
    RESULT GetPartValue(QVZ_TAG_MAIN_T mainTag, CResourceValue*& value,
                        std::uint16_t* subTag = nullptr) const;
    RESULT GetPartValue(JQD_TAG_MAIN_T mainTag, CResourceValue*& value,
                        std::uint16_t* subTag = nullptr) const;
    // The index-th visible part; ERR_BAD_POINTER when there is none.
    RESULT GetPartValue(unsigned index, CResourceValue*& value) const;
    // Iterates the visible type-1 parts of a main tag; ERR_BAD_PARAMETER at the end or at a hidden match.
    RESULT GetFirstPartValue(QVZ_TAG_MAIN_T mainTag, CResourceValue*& value);
    RESULT GetNextPartValue(QVZ_TAG_MAIN_T mainTag, CResourceValue*& value);

    // Index access counts visible parts only, from 0.
    unsigned GetNumParts() const;
    // The index-th visible part and the list entry before it (visible or not; null for the head).
    PART_T* GetPartByIndex(unsigned index, PART_T** previous = nullptr) const;
    // 0 when there is no such part (GetPartTag also for a part that is not of type 1).
    PART_TYPE_T GetPartType(unsigned index) const;
    std::uint32_t GetPartTag(unsigned index) const;
    std::uint16_t GetPartSubtag(unsigned index) const;
    WRITE_HINT_T GetPartHint(unsigned index) const;
    // The bytes of all visible parts (values whose bytes cannot be borrowed count nothing).
    std::uint64_t GetPartsSize() const;

    // Removes the first match (0 also for an empty buffer; ERR_BAD_PARAMETER when nothing matches or the
    // match is hidden). The free callback runs; the value is destroyed only with freeValue, otherwise the
    // caller, who fetched the value pointer before, owns it.
    RESULT RemovePart(PART_TYPE_T type, bool freeValue = true);
    RESULT RemovePart(QVZ_TAG_MAIN_T mainTag, bool freeValue = true);
    RESULT RemovePart(JQD_TAG_MAIN_T mainTag, bool freeValue = true);
    // Removes the index-th visible part; 0 also when there is none.
    RESULT RemovePart(unsigned index, bool freeValue = true);
    // Empties the list; with keepOffsets the first image-offset table (type 16) stays as the only part.
    void RemoveParts(bool keepOffsets = false);

    // The visible flag of the first part with the main tag (of any type) or of the type; 0 also when
    // nothing matches.
    RESULT SetVisible(QVZ_TAG_MAIN_T mainTag, bool visible);
    RESULT SetVisible(PART_TYPE_T type, bool visible);

    // Part types 0..16, main tags 0..62; other values ERR_OUT_OF_RANGE.
    RESULT SetDesiredPixelProperties(PART_TYPE_T type, const PIXEL_PROPERTIES_T& properties);
    RESULT SetDesiredPixelProperties(QVZ_TAG_MAIN_T mainTag, const PIXEL_PROPERTIES_T& properties);
    RESULT GetDesiredPixelProperties(PART_TYPE_T type, PIXEL_PROPERTIES_T& properties) const;
    RESULT GetDesiredPixelProperties(QVZ_TAG_MAIN_T mainTag, PIXEL_PROPERTIES_T& properties) const;

    // Paints a synthetic image of the wanted size and adds it as a part (IR: main tag 1; visual: type 3).
    RESULT AddTestPattern(TEST_PATTERN_T pattern);

    // ---- File modes ----
    // Only a mode with a table row that is allowed in this buffer; else ERR_UNSUPPORTED_TYPE, unchanged.
    RESULT SetFileMode(CFileFormat::FILEFORMAT_T mode);
    // By exact, case-sensitive name; ERR_LOOKUP_FAILED for an unknown name.
    RESULT SetFileMode(const char* name);
    CFileFormat::FILEFORMAT_T GetFileMode() const { return mFileMode; }
    // The first row's name of the current mode; ERR_LOOKUP_FAILED (nothing stored) for a mode without row.
    RESULT GetFileMode(CText& name) const;
    // The first row's name of the mode, or "Unknown".
    static const char* GetFileModeName(CFileFormat::FILEFORMAT_T mode);

    bool IsFormatAllowed(CFileFormat::FILEFORMAT_T mode) const;
    // ERR_LOOKUP_FAILED for a mode without row.
    RESULT AllowFormat(CFileFormat::FILEFORMAT_T mode, bool allowed);
    void AllowRadiometricFormats(bool allowed);
    // Rebuilds the list of names of allowed rows, in table order.
    void UpdateSupportedArray();
    // Null-terminated, owned by the buffer, valid until the allowed modes change.
    const char* const* GetSupportedFileModes() const { return mSupportedNames.data(); }

    // ---- Reading and writing ----
    // Detects the format and reads the image. Reading the path read last again reuses its format object,
    // which keeps the sequence state (image offsets) between images of one file.
    RESULT ReadFile(const char* path, unsigned imageIndex = 0);
    // Reads the caller's bytes; name and path become "<memory>".
    RESULT ReadBuffer(const char* bytes, unsigned size, unsigned imageIndex = 0);
    // Reads from the stream's position; name and path become "<stream>".
    RESULT ReadStream(std::istream& in, unsigned imageIndex = 0);
    // Writes with the format object of the current mode; ERR_UNSUPPORTED_TYPE (or ERR_UNSUPPORTED) for a
    // mode without one.
    RESULT WriteFile(const char* path, CFileFormat::OVERWRITE_T overwrite);
    // *block receives a new[] array owned by the caller.
    RESULT WriteBuffer(char** block, unsigned& size) const;
    RESULT WriteStream(std::ostream& out) const;
    // The images in the stream or file; 0 when it cannot be read or recognised.
    unsigned GetNoOfImages(std::istream& in);
    unsigned GetNoOfImages(const char* path);

    // ---- Naming ----
    // The name becomes the tail from the last backslash, else the last slash, separator included.
    void SetPath(const CText& path);
    // Sets the name and clears the path.
    void SetName(const CText& name);
    CText GetName() const { return mName; }
    CText GetPath() const { return mPath; }

    void SetUseChecksums(bool use) { mUseChecksums = use; }
    bool GetUseChecksums() const { return mUseChecksums; }

    // Process-wide text the writers record as their origin ("Common_fileformat" until replaced).
    static CText GetVersionString();
    static void SetVersionString(const CText& version);

private:
    using PartMatch = bool (*)(const PART_T& part, std::uint32_t key);

    RESULT AppendValue(PART_TYPE_T type, std::uint32_t mainTag, std::uint16_t subTag, const char* bytes,
                       unsigned size, unsigned version, CResourceValue::COPY_TYPE_T copyType,
                       FREE_CALLBACK_T freeCallback, WRITE_HINT_T hint);
    void Append(PART_T* part);
    PART_T* FindFirst(PartMatch match, std::uint32_t key, PART_T** previous) const;
    RESULT LookUp(PartMatch match, std::uint32_t key, CResourceValue*& value, std::uint16_t* subTag) const;
    RESULT RemoveMatch(PartMatch match, std::uint32_t key, bool freeValue);
    void Unlink(PART_T* part, PART_T* previous, bool freeValue);
    static void Release(PART_T* part, bool freeValue);
    // Drops the cached format object and every image-offset table: what was learnt of one sequence file
    // must not answer for another.
    void ForgetSequenceState();
    unsigned CountImages(std::istream& in);

    PART_T* mHead = nullptr;
    PART_T* mTail = nullptr;
    PART_T* mCursor = nullptr;  // part GetNextPartValue returned last
    bool mCursorSet = false;    // false: the next step starts at the head
    std::uint32_t mReadFlags = 0;
    CFileFormat::FILEFORMAT_T mFileMode = CFileFormat::FILEFORMAT_QVZ;
    std::unique_ptr<CFileFormat> mCachedFormat;  // format object of the path read last
    std::string mCachedPath;                     // the path mCachedFormat read
    CText mName;
    CText mPath;
    PIXEL_PROPERTIES_T mPropertiesByType[kPartTypeCount];
    PIXEL_PROPERTIES_T mPropertiesByTag[kMainTagCount];
    bool mAllowed[CFileFormat::kModeCount] = {};
    std::vector<std::string> mSupportedNameTexts;
    std::vector<const char*> mSupportedNames{nullptr};
    bool mUseChecksums = true;
};

}  // namespace VEXO
