#pragma once
// Container images (QVZ) built from raw camera frames of 16-bit words, one builder per frame layout. w and h
// are the frame's width and height from the caller; pixels are 16-bit little-endian, row after row.
//
//   Mono16 uncompressed: 2wh pixel bytes, 32 unread bytes, then the camera's metadata container.
//   Mono16 compressed:   a big-endian 32-bit length L, L bytes of JPEG-LS, then the metadata container.
//   Mono14 uncompressed: pixels only (14-bit values); the radiometric header comes from the settings.
//   Zolk:                2wh pixel bytes, then a metadata container with its radiometric header at byte 128.
//
// Frames are outside input: every size, offset and count they declare is checked against the bytes that are
// there, and a frame that does not hold what it declares gives a status, never a read outside it. The
// previous frame's vector is passed in and reused; with a stable frame size nothing is allocated.

#include <cstdint>
#include <vector>

#include <morva/span.h>
#include <qvz/camera_frame.h>

namespace morva::qvz {

// The calibration the 14-bit builder applies. level and span are written back when computed.
struct CalibrationSettings {
    float R = 0;     // reference the computed R is divided by to give the gain
    float B = 0;     // Planck constant B
    float F = 0;     // Planck constant F
    float O = 0;     // signal offset
    float J1 = 0;    // gain divisor when the gain is not computed (gain 1 / J1)
    float Rthg = 0;  // Planck constant R when the gain is not computed
    bool calculateGain = false;
    std::uint8_t gainMode = 0;       // 1: high-gain range
    float reflectedTemperature = 0;  // kelvin: ambient, atmosphere and external-optics temperature
    bool calculateLevelSpan = false;
    std::int32_t level = 0;
    std::int32_t span = 0;
};

// Width and height outside 1 to 65535 throw std::invalid_argument (the messages of setGeometricSize) in every
// builder below.

// A frame shorter than 2wh + 32 bytes throws std::invalid_argument "Too many elements". Then the container
// from the metadata and the pixels (sub tag nativePixelFormat).
QvzFrameResult createQvzFromMono16Uncompressed(Bytes frame, int width, int height,
                                               std::vector<std::uint8_t> buffer);

// Width and height come from the JPEG-LS header, which must describe one component of 9 to 16 bits (else
// compressedHeaderInvalid). A compression other than keep or decompress throws std::invalid_argument
// "Invalid compression argument" once the header was read.
QvzFrameResult createQvzFromMono16Compressed(Bytes frame, Compression compression,
                                             std::vector<std::uint8_t> buffer);

// A container with a radiometric header made from the settings (big-endian header and index, host-order
// blocks) and the whole frame as pixels. Level and span come from the first w x h values when
// calculateLevelSpan is set or level is 0, and are then written back. A frame shorter than 2wh bytes gives
// frameTooShort and leaves the settings alone; otherwise ok.
QvzFrameResult createQvzFromMono14Uncompressed(Bytes frame, int width, int height,
                                               CalibrationSettings& settings,
                                               std::vector<std::uint8_t> buffer);

// 2wh + 2636 bytes: the metadata header, a tag-32 entry at 64 and a pixel entry at 96, the radiometric header
// at 128 (its 2476-byte slot) and the pixel block at 2604. Header and entries keep the metadata's byte order.
QvzFrameResult createQvzFromZolkFrame(Bytes frame, int width, int height, std::vector<std::uint8_t> buffer);

}  // namespace morva::qvz
