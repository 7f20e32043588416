#pragma once
// What a camera-frame builder hands back: a status and the byte vector that holds the container image on
// success. The vector is the caller's previous one, moved through, so a stream of equal frames allocates
// once.

#include <cstdint>
#include <string_view>
#include <vector>

namespace morva::qvz {

enum class QvzFrameStatus : std::uint8_t {
    ok = 0,                       // data holds the container image
    frameInvalid = 1,             // errStatus bit 0 set in the frame's radiometric header
    decompressionFailed = 2,      // the compressed pixels could not be decoded
    metadataMissing = 3,          // no metadata container: no "QVZ\0" at its start, or not version 100 or 101
    radiometryMissing = 4,        // no usable radiometric header in the metadata
    compressedHeaderInvalid = 5,  // the JPEG-LS header cannot be read or is not a 16-bit grey frame
    frameTooShort = 6,            // the frame is shorter than its layout or its metadata declares
    frameSkipped = 7,             // errStatus bit 5 (0x20) set; data is empty
};

// A name for logs, such as "frameTooShort".
std::string_view to_string(QvzFrameStatus status) noexcept;

struct QvzFrameResult {
    QvzFrameStatus status = QvzFrameStatus::ok;
    // The container image when status is ok. Otherwise not an image (empty, or the header alone for a
    // metadata container without radiometric header) but with its storage kept for the next frame.
    std::vector<std::uint8_t> data;
};

// What the compressed-frame builder does with the JPEG-LS pixels.
enum class Compression : std::uint8_t {
    keep = 0,        // stored as they come (sub tag 4)
    decompress = 1,  // decoded and stored as plain 16-bit pixels
};

// Pixel sub tag of uncompressed pixels.
inline constexpr std::uint16_t nativePixelFormat = 2;

}  // namespace morva::qvz
