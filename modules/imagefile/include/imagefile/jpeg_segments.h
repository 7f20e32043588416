#pragma once
// The marker segments of a JPEG or JPEG-LS stream, walked as a decoder reads them, and the JPEG-LS frame
// header found that way.

#include <cstddef>
#include <cstdint>

#include <morva/functional.h>
#include <vexo/result_codes.h>

namespace VEXO {

// The frame header of a JPEG-LS stream (marker FF F7).
struct JPEGLS_FRAME_T {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned bits = 0;  // per sample
    unsigned components = 0;
};
// Walks the markers from the start-of-image marker to the frame header. ERR_BAD_DATA when the stream has
// none before its first scan or ends first.
RESULT ReadJpegLsFrame(const unsigned char* stream, std::size_t length, JPEGLS_FRAME_T& frame);

// Walks the marker segments of a JPEG or JPEG-LS stream by their lengths, from its start-of-image marker up
// to and including the first scan header, as a decoder reads them (fill bytes and standalone markers
// skipped). visit sees each segment's marker, the offset of its bytes behind the length field and their
// count, and returns true to stop there. RES_OK when it stopped; ERR_BAD_DATA when the stream breaks its
// markers, reaches an end of image or runs out first, or the scan header passes unclaimed.
RESULT WalkJpegSegments(
    const unsigned char* stream, std::size_t length,
    morva::function_ref<bool(unsigned char marker, std::size_t offset, std::size_t size)> visit);

}  // namespace VEXO
