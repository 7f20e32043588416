// The marker segments of JPEG and JPEG-LS streams, read from memory.

#include <imagefile/jpeg_segments.h>

#include <morva/endian.h>

#include <cstdint>

namespace VEXO {

namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kJpegLsFrame = 0xF7;

bool StandaloneMarker(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

RESULT WalkJpegSegments(const unsigned char* stream, std::size_t length,
                        morva::function_ref<bool(unsigned char, std::size_t, std::size_t)> visit) {
    if (stream == nullptr || length < 2 || stream[0] != kMarker || stream[1] != kStartOfImage) {
        return ERR_BAD_DATA;
    }
    std::size_t position = 2;
    while (position + 1 < length) {
        if (stream[position] != kMarker) {
            return ERR_BAD_DATA;
        }
        const unsigned char marker = stream[position + 1];
        position += 2;
        if (marker == kMarker) {
            --position;  // fill byte
            continue;
        }
        if (StandaloneMarker(marker)) {
            continue;
        }
        if (marker == kEndOfImage || position + 2 > length) {
            return ERR_BAD_DATA;
        }
        const std::size_t segment = morva::filesystem::loadBigEndian<std::uint16_t>(stream + position);
        if (segment < 2 || position + segment > length) {
            return ERR_BAD_DATA;
        }
        if (visit(marker, position + 2, segment - 2)) {
            return RES_OK;
        }
        if (marker == kStartOfScan) {
            return ERR_BAD_DATA;
        }
        position += segment;
    }
    return ERR_BAD_DATA;
}

RESULT ReadJpegLsFrame(const unsigned char* stream, std::size_t length, JPEGLS_FRAME_T& frame) {
    RESULT result = ERR_BAD_DATA;
    const RESULT walked =
        WalkJpegSegments(stream, length, [&](unsigned char marker, std::size_t offset, std::size_t size) {
            if (marker != kJpegLsFrame) {
                return false;
            }
            if (size >= 6) {
                const unsigned char* p = stream + offset;
                frame.bits = p[0];
                frame.height = morva::filesystem::loadBigEndian<std::uint16_t>(p + 1);
                frame.width = morva::filesystem::loadBigEndian<std::uint16_t>(p + 3);
                frame.components = p[5];
                result = RES_OK;
            }
            return true;
        });
    return walked == RES_OK ? result : walked;
}

}  // namespace VEXO
