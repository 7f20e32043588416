#pragma once
// Steps the container and its second form share: stream reading, where every position and size is checked
// against the stream's length in 64-bit arithmetic before anything is allocated, read or swapped; new
// headers; index placement; the tag-list part.

#include <cstdint>
#include <iosfwd>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/qvz/qvz_format.h>

namespace VEXO::qvzio {

// The stream's length (seeks to its end); ERR_CANT_READ_FILE when it cannot be had.
RESULT StreamLength(std::istream& in, std::uint64_t& length);
// ERR_CANT_READ_FILE when the seek fails.
RESULT SeekTo(std::istream& in, std::uint64_t position);
// ERR_FILE_TRUNCATED when fewer than count bytes come.
RESULT ReadExact(std::istream& in, void* target, std::uint64_t count);

// The header at start, in host order: ERR_CANT_READ_FILE when start lies beyond the stream,
// ERR_FILE_TRUNCATED for fewer than 64 bytes, ERR_BAD_HEADER for another magic. swapped tells whether the
// stored form was big-endian (the swap indicator is then set to 0); alwaysSwapped ignores the indicator.
RESULT ReadHeaderAt(std::istream& in, std::uint64_t length, std::uint64_t start, const char (&magic)[4],
                    tagVEXOFILEHEAD& header, bool& swapped, bool alwaysSwapped = false);

// The header's index table of the image at start, in host order: ERR_CANT_READ_FILE when it starts beyond
// the stream, ERR_FILE_TRUNCATED when the stream holds fewer than indexEntries x 32 bytes there.
RESULT ReadIndexAt(std::istream& in, std::uint64_t length, std::uint64_t start, const tagVEXOFILEHEAD& header,
                   bool swapped, std::vector<tagVEXOFILEINDEX>& index);

// The end of the image's furthest block (at least the end of its index), relative to the stream; entries
// are read up to the first unused one.
std::uint64_t FurthestBlockEnd(std::uint64_t start, const tagVEXOFILEHEAD& header,
                               const std::vector<tagVEXOFILEINDEX>& index);

// Writing: the entry for a new block of size bytes placed after the used entries (4-byte aligned, behind
// the index). A full index grows by 16 entries, which moves every placed block 512 bytes further.
tagVEXOFILEINDEX& PlaceEntry(std::vector<tagVEXOFILEINDEX>& index, tagVEXOFILEHEAD& header,
                             std::uint32_t size);

// A fresh header of the given format and version, with an empty index of the initial size.
tagVEXOFILEHEAD NewHeader(std::uint32_t formatId, std::uint32_t version,
                          std::vector<tagVEXOFILEINDEX>& index);

// Hands the main tags (16 bits each) to the buffer as a part of the given type.
RESULT AddTagListPart(CImageBuffer& buffer, CImageBuffer::PART_TYPE_T type,
                      const std::vector<std::uint16_t>& tags);

}  // namespace VEXO::qvzio
