// Writes the seed corpus of the camera-frame fuzz target when MORVA_QVZ_SEED_DIR names the module's
// fuzz/corpus folder; skipped otherwise. The seeds are committed, so this runs only when they are renewed.
// A seed is a kind byte, width - 1, height - 1, for the 14-bit builder 33 bytes of settings, then the frame.

#include <morva/filesystem.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "camera_frame_support.h"

namespace morva::qvz::test {
namespace {

enum Kind : std::uint8_t { mono16, compressedKept, compressedDecoded, compressedUnknown, mono14, zolk };

void writeSeed(const std::filesystem::path& file, Kind kind, int width, int height,
               const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& settings = {}) {
    std::vector<std::uint8_t> bytes = {kind, static_cast<std::uint8_t>(width - 1),
                                       static_cast<std::uint8_t>(height - 1)};
    bytes.insert(bytes.end(), settings.begin(), settings.end());
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    ASSERT_FALSE(filesystem::createDirectories(file.parent_path()));
    ASSERT_FALSE(filesystem::writeFile(file, Bytes(bytes)));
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

TEST(CameraFrameSeedCorpus, Write) {
    const char* target = std::getenv("MORVA_QVZ_SEED_DIR");
    if (target == nullptr || *target == '\0') {
        GTEST_SKIP() << "MORVA_QVZ_SEED_DIR not set";
    }
    const std::filesystem::path corpus = std::filesystem::path(target) / "camera_frame";
    const std::vector<std::uint8_t> pixels = pixelBytes(4, 2);
    const std::vector<std::uint8_t> metadata = metadataContainer({radiometryEntry(cameraRecord())});
    const std::vector<std::uint8_t> bigEndianGps =
        metadataContainer({gpsEntry(0x31, 2), radiometryEntry(cameraRecord()), gpsEntry(0x32, 3)}, true);

    writeSeed(corpus / "mono16.bin", mono16, 4, 2, mono16Frame(pixels, metadata));
    writeSeed(corpus / "mono16_gps_big_endian.bin", mono16, 4, 2, mono16Frame(pixels, bigEndianGps));
    writeSeed(corpus / "mono16_no_radiometry.bin", mono16, 4, 2,
              mono16Frame(pixels, metadataContainer({gpsEntry(1, 1)})));
    writeSeed(corpus / "mono16_skipped.bin", mono16, 4, 2,
              mono16Frame(pixels, metadataContainer({radiometryEntry(cameraRecord(0x21))})));
    writeSeed(corpus / "mono16_short.bin", mono16, 4, 2, std::vector<std::uint8_t>(20, 0));

    const std::vector<std::uint8_t> stream = jpegLs(pixels, 4, 2);
    writeSeed(corpus / "compressed_kept.bin", compressedKept, 1, 1, compressedFrame(stream, metadata));
    writeSeed(corpus / "compressed_decoded.bin", compressedDecoded, 1, 1, compressedFrame(stream, metadata));
    writeSeed(corpus / "compressed_decoded_14bit.bin", compressedDecoded, 1, 1,
              compressedFrame(jpegLs(pixelBytes(16, 3), 16, 3, 14), bigEndianGps));
    writeSeed(corpus / "compressed_unknown.bin", compressedUnknown, 1, 1, compressedFrame(stream, metadata));
    std::vector<std::uint8_t> corrupt = stream;
    for (std::size_t i = 30; i + 2 < corrupt.size(); ++i) {
        corrupt[i] = 0xFF;
    }
    writeSeed(corpus / "compressed_bad_scan.bin", compressedDecoded, 1, 1,
              compressedFrame(corrupt, metadata));
    writeSeed(corpus / "compressed_length_beyond.bin", compressedKept, 1, 1,
              compressedFrame(stream, metadata, 5000));

    writeSeed(corpus / "mono14_measured.bin", mono14, 4, 2, pixels, mono14Settings(7, 0));
    writeSeed(corpus / "mono14_fixed.bin", mono14, 2, 2, concat({pixels, pixels}), mono14Settings(0, 500));

    BASIC_IMAGE_DATA_T record = cameraRecord(2);
    record.geometricInfo.pixelSize = 2;
    record.geometricInfo.imageWidth = 4;
    record.geometricInfo.imageHeight = 2;
    record.geometricInfo.lastValidX = 3;
    record.geometricInfo.lastValidY = 1;
    writeSeed(corpus / "zolk.bin", zolk, 4, 2, zolkFrame(pixels, record, false));
    writeSeed(corpus / "zolk_big_endian.bin", zolk, 4, 2, zolkFrame(pixels, record, true));
    std::vector<std::uint8_t> mixedOrder = zolkFrame(pixels, record, false);
    writeAt(mixedOrder, pixels.size() + offsetof(tagVEXOFILEHEAD, swapIndicator), std::uint16_t{0x0100});
    writeSeed(corpus / "zolk_mixed_byte_order.bin", zolk, 4, 2, mixedOrder);
    writeSeed(corpus / "zolk_no_status.bin", zolk, 4, 2, zolkFrame(pixels, cameraRecord(0), false));
}

}  // namespace
}  // namespace morva::qvz::test
