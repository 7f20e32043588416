#pragma once
// Writing the EXIF record as the APP1 "Exif" segment of a JPEG: IFD0, the Exif IFD with the maker's maker
// note, the GPS IFD when the record holds a position, and IFD1 with the thumbnail. Little-endian TIFF data;
// every value starts at an even offset; pad bytes and bytes no value fills are 0xFF.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/exif_data.h>
#include <vexo/result_codes.h>

struct jpeg_compress_struct;

namespace VEXO {

inline constexpr const char kExifMake[] = "Karovant VEXO";
// The segment length field is 16 bits and counts itself and the six bytes "Exif\0\0".
inline constexpr std::size_t kExifMaxTiffSize = 0xFFFF - 8;

// What the segment holds besides the record.
struct EXIF_WRITE_INPUT_T {
    const char* software = nullptr;  // the Software text; null is the empty text
    std::uint32_t imageWidth = 0;    // of the encoded picture
    std::uint32_t imageHeight = 0;
    const unsigned char* thumbnail = nullptr;  // a JPEG stream, or null
    std::size_t thumbnailLength = 0;
};

// The TIFF data of the segment. ERR_BAD_DATA for a record whose makerDataSize exceeds its makerData,
// ERR_OUT_OF_RANGE for a thumbnail longer than a segment.
RESULT BuildExifTiff(const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input,
                     std::vector<std::uint8_t>& tiff);

// The whole segment: FF E1, the length, "Exif\0\0" and the TIFF data. When the TIFF data with the thumbnail
// does not fit one segment the thumbnail is left out (thumbnailDropped tells); when it does not fit even
// without, ERR_OUT_OF_RANGE and segment is left empty.
RESULT BuildExifSegment(const _exif_data_t& record, const EXIF_WRITE_INPUT_T& input,
                        std::vector<std::uint8_t>& segment, bool* thumbnailDropped = nullptr);

// Builds the segment for the encoder's picture size and emits it through EmitByte (call it after the library
// has written its header segments). 0 or the codes of BuildExifSegment; a failing destination raises the
// library's error exit.
RESULT EmitEXIFTag(jpeg_compress_struct* cinfo, const _exif_data_t& record, const char* software,
                   const unsigned char* thumbnail, std::size_t thumbnailLength);

// Writes the maker note (an IFD without header, offsets from the start of the TIFF data, its data right
// after it) at position into tiff, growing it as needed, and returns its size in bytes.
unsigned long EmitMakerNote(std::vector<std::uint8_t>& tiff, const _exif_data_t& record,
                            unsigned long position);

}  // namespace VEXO
