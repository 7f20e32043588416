#pragma once
// CFileFormat: the base of every image file format. It recognises a format from a file's first 64 bytes,
// makes the format object of a file mode, and gives each format the path and memory forms of reading and
// writing on top of its stream form. Writing to a path never leaves a half-written file in place of a good
// one (COutputFileHandler, imagefile/output_file_handler.h). The memory stream buffers the formats read and
// write through (CMemoryInputStreambuf, CMemoryOutputStreambuf, CMemoryOutputStaticStreambuf) are in
// vexo/memory_streams.h.
//
// Adding a format: derive from CFileFormat, implement the two stream forms (override the memory forms when
// the format reads memory more cheaply), add `using CFileFormat::ReadFile; using CFileFormat::WriteFile;` so
// the inherited forms stay visible, and define the format's maker below in the format's own source. A maker
// that answers null makes its modes "unsupported" (ERR_UNSUPPORTED).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iosfwd>

#include <vexo/result_codes.h>

namespace VEXO {

class CImageBuffer;

class CFileFormat {
public:
    // File modes; names and flags in CImageBuffer::gpFormatLookup. 30 is what detection gives PNG files
    // (it has no table row), 31 the PNG mode for writing.
    enum FILEFORMAT_T : std::uint32_t {
        FILEFORMAT_NONE = 0,
        FILEFORMAT_QVZ = 1,
        FILEFORMAT_QVZ_PNG = 2,
        FILEFORMAT_QVZ_JLS = 3,
        FILEFORMAT_QVZ_NO_PIXELS = 4,
        FILEFORMAT_QVZ_VISUAL = 5,
        FILEFORMAT_QVZ_VISUAL_PNG = 6,
        FILEFORMAT_QVZ_DIFF = 8,
        FILEFORMAT_QVZ_DIFF_PNG = 9,
        FILEFORMAT_QVZ_JLS_SEQUENCE = 10,
        FILEFORMAT_QVZ_QUANT = 11,
        FILEFORMAT_JPEG = 12,
        FILEFORMAT_JPEG_PNG = 13,
        FILEFORMAT_JPEG_NO_IR = 14,
        FILEFORMAT_JPEG_NO_PIXELS = 15,
        FILEFORMAT_JPEG_VISUAL = 16,
        FILEFORMAT_JPEG_VISUAL_PREVIEW = 17,
        FILEFORMAT_JPEG_FUSION = 18,
        FILEFORMAT_JPEG_FUSION_PNG = 19,
        FILEFORMAT_JPEG_FUSION_JPG = 20,
        FILEFORMAT_FUSION_VISUAL_COMBO = 21,
        FILEFORMAT_FUSION_LARGE_COMBO = 22,
        FILEFORMAT_JPEG_DIFF = 23,
        FILEFORMAT_JPEG_DIFF_PNG = 24,
        FILEFORMAT_JPEG_QUANT = 25,
        FILEFORMAT_JPEG_QUANT_DUAL = 26,
        FILEFORMAT_JPEG_IR_DUAL = 27,
        FILEFORMAT_BMP_ANN = 28,
        FILEFORMAT_IR_VISUAL_COMBO = 29,
        FILEFORMAT_PNG_READ = 30,
        FILEFORMAT_PNG = 31,
        FILEFORMAT_JQD = 33,
    };
    static constexpr unsigned kModeCount = 35;  // modes 0..34 have an allowed flag in an image buffer

    // What writing to an existing path does.
    enum OVERWRITE_T : std::uint32_t {
        OVERWRITE_REFUSE = 0,  // ERR_DUPLICATED_FILENAME when the path exists
        OVERWRITE_FORMAT =
            1,  // the generic writer refuses (ERR_UNSUPPORTED); the JPEG writer gives it a meaning
        OVERWRITE_REPLACE = 2,  // the new file replaces the old one only once it is complete
        OVERWRITE_APPEND = 3,   // appended; a failed write truncates the file back to its old length
        // Larger values write into the existing file in place (it must exist).
    };

    // Bytes the detection looks at.
    static constexpr unsigned kDetectBytes = 64;
    // The image index that means "the image after the one this object read last".
    static constexpr unsigned kNextImage = 0xFFFFFFFF;

    CFileFormat() = default;
    CFileFormat(const CFileFormat&) = delete;
    CFileFormat& operator=(const CFileFormat&) = delete;
    virtual ~CFileFormat() = default;

    // The format's reader: one image from the stream into the buffer.
    virtual RESULT ReadFile(CImageBuffer& buffer, std::istream& in, unsigned imageIndex) = 0;
    // Opens the path for binary reading (ERR_CANT_OPEN_FOR_READING) and reads through the stream form.
    virtual RESULT ReadFile(CImageBuffer& buffer, const char* path, unsigned imageIndex);
    // Reads the caller's bytes in place through the stream form.
    virtual RESULT ReadFile(CImageBuffer& buffer, const char* bytes, unsigned size, unsigned imageIndex);

    // The format's writer: the buffer as one image at the stream's position.
    virtual RESULT WriteFile(const CImageBuffer& buffer, std::ostream& out) = 0;
    // Writes to a path through COutputFileHandler (see OVERWRITE_T).
    virtual RESULT WriteFile(const CImageBuffer& buffer, const char* path, OVERWRITE_T overwrite);
    // Writes into memory: *block receives a new[] array of exactly size bytes, owned by the caller.
    // ERR_BAD_DATA for a null block pointer; exceptions become codes (ToErrorCode).
    virtual RESULT WriteFile(const CImageBuffer& buffer, char** block, unsigned& size);

    // The number of images in the stream; 1 for single-image formats. A sequence format may keep an
    // image-offset table in buffer (part type 16). 0 on failure.
    virtual unsigned GetNoOfImages(std::istream& in, CImageBuffer* buffer);

    // Detection on the first kDetectBytes bytes: the file mode, or FILEFORMAT_NONE with error set
    // (ERR_FILE_TRUNCATED for fewer bytes, ERR_UNSUPPORTED for an unknown format). error is 0 on success.
    static FILEFORMAT_T GetFileFormat(const void* bytes, std::size_t size, RESULT& error);
    // Reads kDetectBytes bytes (ERR_FILE_TRUNCATED when fewer come); the stream stays after them.
    static FILEFORMAT_T GetFileFormat(std::istream& in, RESULT& error);
    // ERR_CANT_OPEN_FOR_READING when the path cannot be opened.
    static FILEFORMAT_T GetFileFormat(const char* path, RESULT& error);

    // A new format object for the mode, owned by the caller: modes 1-11 container, 12-27 JPEG, 30-31 PNG,
    // 33 second container form. Other modes: null and ERR_UNSUPPORTED_TYPE; a format not built into this
    // library: null and ERR_UNSUPPORTED.
    static CFileFormat* GetFileObject(FILEFORMAT_T mode, RESULT& error);
};

// 0 for a null pointer, ERR_OUT_OF_MEMORY for std::bad_alloc, ERR_UNDEFINED for any other exception.
RESULT ToErrorCode(const std::exception_ptr& error) noexcept;

// Makers of the format objects, one per format, each defined in its format's own source (qvz_fileformat.cpp,
// jqd_fileformat.cpp, ...). A new object owned by the caller, or null when the format is not built in.
CFileFormat* NewQVZfileFormat();   // modes 1-11
CFileFormat* NewJPEGfileFormat();  // modes 12-27
CFileFormat* NewPNGfileFormat();   // modes 30, 31
CFileFormat* NewJQDfileFormat();   // mode 33

}  // namespace VEXO
