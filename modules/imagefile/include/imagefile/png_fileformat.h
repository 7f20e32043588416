#pragma once
// CPNGfileFormat: plain RGB PNG pictures, the format object of file modes 30 and 31. Reading gives the
// image buffer one visual pixel part (3-byte YCbCr, BT.601 studio range), rescaled to the desired visual
// pixel properties when asked (with a rescale record); writing takes the buffer's visual pixel part. No
// metadata and no thermal data travel through this format.

#include <iosfwd>

#include <imagefile/fileformat.h>

namespace VEXO {

class CImageBuffer;

class CPNGfileFormat : public CFileFormat {
public:
    // Results of this format besides the image buffer's own.
    static constexpr RESULT kNoMemory = ERR_OUT_OF_MEMORY;          // libpng structures or pixel memory
    static constexpr RESULT kLibraryError = ERR_CANNOT_GET_HANDLE;  // corrupt, truncated or unwritable stream
    static constexpr RESULT kNotRgb = ERR_UNSUPPORTED_TYPE;         // not 3 channels, or not a 3-byte block

    // Version of the visual pixel part a read adds; a rescale record is added with version 100.
    static constexpr unsigned kVisualPartVersion = 1648;
    static constexpr unsigned kRescalePartVersion = 100;

    using CFileFormat::ReadFile;
    using CFileFormat::WriteFile;

    // imageIndex is not used. 16-bit RGB pictures are scaled to 8 bits; pictures wider or higher than
    // 65535 pixels, and headers claiming more pixels than the stream can hold, are refused (kLibraryError).
    RESULT ReadFile(CImageBuffer& buffer, std::istream& in, unsigned imageIndex) override;
    // The buffer's visual pixel part as an 8-bit RGB PNG (compression level 1); the part is not changed.
    RESULT WriteFile(const CImageBuffer& buffer, std::ostream& out) override;
};

}  // namespace VEXO
