// The seed corpus of the camera-frame fuzz target. The committed seeds must equal what the builders make
// today; with TKV_WRITE_FUZZ_SEEDS=1 in the environment the test writes them instead.
// A seed is a kind byte, width - 1, height - 1, for the 14-bit builder 33 bytes of settings, then the frame.

#include <gtest/gtest.h>

#include <string>

#include <tkv_testing/seed_corpus.h>

#include "camera_frame_support.h"

namespace morva::qvz::test {
namespace {

enum Kind : std::uint8_t { mono16, compressedKept, compressedDecoded, compressedUnknown, mono14, zolk };

void expectSeed(const std::string& name, Kind kind, int width, int height,
                const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& settings = {}) {
    std::vector<std::uint8_t> bytes = {kind, static_cast<std::uint8_t>(width - 1),
                                       static_cast<std::uint8_t>(height - 1)};
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    tkv_test::ExpectStoredSeed("camera_frame", name, bytes, 8192);
}

std::vector<std::uint8_t> mono14Settings(std::uint8_t flags, std::int32_t level) {
    std::vector<std::uint8_t> bytes = {flags};
    for (const float value : {2.0f, 1400.0f, 1.5f, 120.0f, 80.0f, 17000.0f, 293.15f}) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), raw, raw + sizeof value);
    }
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&level);
    bytes.insert(bytes.end(), raw, raw + sizeof level);
    return bytes;
}

std::vector<std::uint8_t> zolkFrame(const std::vector<std::uint8_t>& pixels, const BASIC_IMAGE_DATA_T& record,
                                    bool bigEndian) {
    return concat(
        {pixels, metadataContainer({radiometryEntry(record), {QVZ_TAG_IR_PIXELS, {}, 0, 0, 0}}, bigEndian)});
}

TEST(CameraFrameSeedCorpus, StoredSeedsMatchTheBuilders) {
    const std::vector<std::uint8_t> pixels = pixelBytes(4, 2);
    const std::vector<std::uint8_t> metadata = metadataContainer({radiometryEntry(cameraRecord())});
    const std::vector<std::uint8_t> bigEndianGps =
        metadataContainer({gpsEntry(0x31, 2), radiometryEntry(cameraRecord()), gpsEntry(0x32, 3)}, true);

    expectSeed("mono16.bin", mono16, 4, 2, mono16Frame(pixels, metadata));
    expectSeed("mono16_gps_big_endian.bin", mono16, 4, 2, mono16Frame(pixels, bigEndianGps));
    expectSeed("mono16_no_radiometry.bin", mono16, 4, 2,
               mono16Frame(pixels, metadataContainer({gpsEntry(1, 1)})));
    expectSeed("mono16_skipped.bin", mono16, 4, 2,
               mono16Frame(pixels, metadataContainer({radiometryEntry(cameraRecord(0x21))})));
    expectSeed("mono16_short.bin", mono16, 4, 2, std::vector<std::uint8_t>(20, 0));

    const std::vector<std::uint8_t> stream = jpegLs(pixels, 4, 2);
    expectSeed("compressed_kept.bin", compressedKept, 1, 1, compressedFrame(stream, metadata));
    expectSeed("compressed_decoded.bin", compressedDecoded, 1, 1, compressedFrame(stream, metadata));
    expectSeed("compressed_decoded_14bit.bin", compressedDecoded, 1, 1,
               compressedFrame(jpegLs(pixelBytes(16, 3), 16, 3, 14), bigEndianGps));
    expectSeed("compressed_unknown.bin", compressedUnknown, 1, 1, compressedFrame(stream, metadata));
    std::vector<std::uint8_t> corrupt = stream;
    for (std::size_t i = 30; i + 2 < corrupt.size(); ++i) {
        corrupt[i] = 0xFF;
    }
    expectSeed("compressed_bad_scan.bin", compressedDecoded, 1, 1, compressedFrame(corrupt, metadata));
    expectSeed("compressed_length_beyond.bin", compressedKept, 1, 1, compressedFrame(stream, metadata, 5000));

    expectSeed("mono14_measured.bin", mono14, 4, 2, pixels, mono14Settings(7, 0));
    expectSeed("mono14_fixed.bin", mono14, 2, 2, concat({pixels, pixels}), mono14Settings(0, 500));

    BASIC_IMAGE_DATA_T record = cameraRecord(2);
    record.geometricInfo.pixelSize = 2;
    record.geometricInfo.imageWidth = 4;
    record.geometricInfo.imageHeight = 2;
    record.geometricInfo.lastValidX = 3;
    record.geometricInfo.lastValidY = 1;
    expectSeed("zolk.bin", zolk, 4, 2, zolkFrame(pixels, record, false));
    expectSeed("zolk_big_endian.bin", zolk, 4, 2, zolkFrame(pixels, record, true));
    std::vector<std::uint8_t> mixedOrder = zolkFrame(pixels, record, false);
    writeAt(mixedOrder, pixels.size() + offsetof(tagVEXOFILEHEAD, swapIndicator), std::uint16_t{0x0100});
    expectSeed("zolk_mixed_byte_order.bin", zolk, 4, 2, mixedOrder);
    expectSeed("zolk_no_status.bin", zolk, 4, 2, zolkFrame(pixels, cameraRecord(0), false));
}

}  // namespace
}  // namespace morva::qvz::test
