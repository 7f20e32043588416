#include <qvz/mono16_frame.h>

#include <morva/endian.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include <charls/charls.h>

#include <imagefile/jpeg_segments.h>

#include "camera_frame_assembly.h"

namespace morva::qvz {

namespace {

constexpr std::size_t kUnreadBytes = 32;  // between the pixels and the metadata of an uncompressed frame
constexpr std::uint64_t kLengthField = 4;
constexpr std::uint16_t kJpegLsSubTag = QVZ_SUBTAG_JPEG_LS;

struct DecoderDeleter {
    void operator()(const charls_jpegls_decoder* decoder) const noexcept {
        charls_jpegls_decoder_destroy(decoder);
    }
};
using Decoder = std::unique_ptr<charls_jpegls_decoder, DecoderDeleter>;

// The JPEG-LS stream of a compressed frame, with the frame geometry its header gives.
struct JpegLsFrame {
    Decoder decoder;
    GEOMETRIC_INFO_T geometry{};
    std::uint64_t decodedBytes = 0;
};

// Where the coded data of the first scan begins. Nothing when the marker segments run past the stream or
// end before a scan.
std::optional<std::size_t> scanDataStart(Bytes stream) {
    constexpr std::uint8_t kStartOfScan = 0xDA;
    std::optional<std::size_t> scan;
    VEXO::WalkJpegSegments(stream.data(), stream.size(),
                           [&](unsigned char marker, std::size_t offset, std::size_t size) {
                               if (marker == kStartOfScan) {
                                   scan = offset + size;
                               }
                               return scan.has_value();
                           });
    return scan;
}

// CharLS 2.4 decodes a scan whose bytes run out before a marker extremely slowly (seconds for a few hundred
// bytes). Scan data never holds 0xFF followed by a byte of 0x80 or more, so an end-of-image marker behind
// the start of the scan (the camera may pad after it) shows that the scan is terminated; one in a segment
// ahead of the scan, such as a comment, shows nothing.
bool hasEndMarker(Bytes stream) {
    static constexpr std::uint8_t endOfImage[] = {0xFF, 0xD9};
    const std::optional<std::size_t> scan = scanDataStart(stream);
    if (!scan) {
        return false;
    }
    const Bytes data = stream.subspan(*scan);
    return std::search(data.begin(), data.end(), std::begin(endOfImage), std::end(endOfImage)) != data.end();
}

// Reads the header; only a single 16-bit-sample component fits the container's 2-byte pixels.
bool readJpegLsHeader(Bytes stream, JpegLsFrame& frame) {
    if (!hasEndMarker(stream)) {
        return false;
    }
    frame.decoder.reset(charls_jpegls_decoder_create());
    charls_frame_info info{};
    if (!frame.decoder ||
        charls_jpegls_decoder_set_source_buffer(frame.decoder.get(), stream.data(), stream.size()) !=
            charls::jpegls_errc::success ||
        charls_jpegls_decoder_read_header(frame.decoder.get()) != charls::jpegls_errc::success ||
        charls_jpegls_decoder_get_frame_info(frame.decoder.get(), &info) != charls::jpegls_errc::success) {
        return false;
    }
    if (info.component_count != 1 || info.bits_per_sample < 9 || info.bits_per_sample > 16 ||
        info.width < 1 || info.width > 0xFFFF || info.height < 1 || info.height > 0xFFFF) {
        return false;
    }
    frame.geometry = frame::frameGeometry(static_cast<int>(info.width), static_cast<int>(info.height));
    frame.decodedBytes = VEXO::PixelBytes(frame.geometry);
    return true;
}

// Compressed data left after the image counts as decoded, as the camera may pad its stream.
bool decodeInto(const JpegLsFrame& frame, std::uint8_t* pixels) {
    const charls_jpegls_errc result = charls_jpegls_decoder_decode_to_buffer(
        frame.decoder.get(), pixels, static_cast<std::size_t>(frame.decodedBytes), 0);
    return result == charls::jpegls_errc::success || result == charls::jpegls_errc::too_much_encoded_data;
}

QvzFrameResult failure(QvzFrameStatus status, std::vector<std::uint8_t> buffer) {
    buffer.clear();
    return {status, std::move(buffer)};
}

// The decoded pixels go straight to their place in the container. A frame whose metadata fails is still
// decoded first (into the vector), as a stream that cannot be decoded is the earlier verdict.
QvzFrameResult assembleDecoded(const JpegLsFrame& stream, Bytes metadata, std::vector<std::uint8_t> buffer) {
    const frame::FramePlan plan = frame::planFrame(metadata, stream.decodedBytes);
    if (plan.tooLarge) {
        return failure(QvzFrameStatus::compressedHeaderInvalid, std::move(buffer));
    }
    if (plan.status == QvzFrameStatus::ok) {
        const std::size_t pixelOffset =
            frame::layOutFrame(plan, metadata, stream.geometry, nativePixelFormat, buffer);
        if (!decodeInto(stream, buffer.data() + pixelOffset)) {
            return failure(QvzFrameStatus::decompressionFailed, std::move(buffer));
        }
        return {QvzFrameStatus::ok, std::move(buffer)};
    }
    buffer.resize(stream.decodedBytes);
    if (!decodeInto(stream, buffer.data())) {
        return failure(QvzFrameStatus::decompressionFailed, std::move(buffer));
    }
    frame::leaveFailedFrame(plan, buffer);
    return {plan.status, std::move(buffer)};
}

}  // namespace

QvzFrameResult createQvzFromMono16Uncompressed(Bytes frame, int width, int height,
                                               std::vector<std::uint8_t> buffer) {
    const GEOMETRIC_INFO_T geometry = frame::frameGeometry(width, height);
    const std::size_t pixelBytes = static_cast<std::size_t>(VEXO::PixelBytes(geometry));
    const Bytes pixels = frame.first(pixelBytes);
    const Bytes metadata = frame.subspan(pixelBytes + kUnreadBytes);
    return frame::assembleFrame(metadata, geometry, nativePixelFormat, pixels, std::move(buffer));
}

QvzFrameResult createQvzFromMono16Compressed(Bytes frame, Compression compression,
                                             std::vector<std::uint8_t> buffer) {
    if (frame.size() < kLengthField) {
        return failure(QvzFrameStatus::frameTooShort, std::move(buffer));
    }
    const std::uint64_t length = filesystem::loadBigEndian<std::uint32_t>(frame.data());
    if (frame.size() < length + kLengthField + VEXO::QVZ_HEADER_SIZE) {
        return failure(QvzFrameStatus::frameTooShort, std::move(buffer));
    }
    const Bytes stream = frame.subspan(kLengthField, static_cast<std::size_t>(length));
    const Bytes metadata = frame.subspan(static_cast<std::size_t>(kLengthField + length));
    JpegLsFrame jpegLs;
    if (!readJpegLsHeader(stream, jpegLs)) {
        return failure(QvzFrameStatus::compressedHeaderInvalid, std::move(buffer));
    }
    switch (compression) {
        case Compression::keep:
            return frame::assembleFrame(metadata, jpegLs.geometry, kJpegLsSubTag, stream, std::move(buffer));
        case Compression::decompress:
            if (jpegLs.decodedBytes > frame::kMaxContainerSize) {
                return failure(QvzFrameStatus::compressedHeaderInvalid, std::move(buffer));
            }
            return assembleDecoded(jpegLs, metadata, std::move(buffer));
    }
    throw std::invalid_argument("Invalid compression argument");
}

}  // namespace morva::qvz
