// The seed corpus of the SDK-side container fuzz target. The committed seeds must equal what the writers
// make today; with TKV_WRITE_FUZZ_SEEDS=1 in the environment the test writes them instead. A seed is a flags
// byte (bit 0: compress), the minimum size in steps of 64, then the container.

#include <qvz/mono16_frame.h>
#include <qvz/qvz_image.h>

#include <gtest/gtest.h>

#include <string>

#include <tkv_testing/seed_corpus.h>

#include "camera_frame_support.h"
#include "container_reading.h"

namespace morva::qvz::test {
namespace {

void expectSeed(const std::string& name, std::uint8_t flags, std::uint8_t minimumSteps,
                const std::vector<std::uint8_t>& container) {
    std::vector<std::uint8_t> bytes = {flags, minimumSteps};
    bytes.insert(bytes.end(), container.begin(), container.end());
    tkv_test::ExpectStoredSeed("qvz_image", name, bytes, 8192);
}

std::vector<std::uint8_t> written(bool littleEndian) {
    VEXO::CImageBuffer buffer;
    GEOMETRIC_INFO_T geometry = VEXO::MakeGeometricInfo(8, 4, 2);
    std::vector<std::uint8_t> ir = asVector(&geometry, sizeof geometry);
    const std::vector<std::uint8_t> pixels = pixelBytes(8, 4);
    ir.insert(ir.end(), pixels.begin(), pixels.end());
    const std::vector<std::uint8_t> palette(13, 0x22);
    buffer.AddPart(QVZ_TAG_IR_PIXELS, QVZ_SUBTAG_AS_ADDED, reinterpret_cast<const char*>(ir.data()),
                   static_cast<unsigned>(ir.size()), 101, VEXO::CResourceValue::COPY_OWN);
    buffer.AddPart(QVZ_TAG_PALETTE, 1, reinterpret_cast<const char*>(palette.data()),
                   static_cast<unsigned>(palette.size()), 102, VEXO::CResourceValue::COPY_OWN);
    VEXO::RESULT result = VEXO::RES_OK;
    std::vector<std::uint8_t> file = writeContainer(buffer, littleEndian, result);
    EXPECT_EQ(result, VEXO::RES_OK);
    return file;
}

TEST(QvzImageSeedCorpus, StoredSeedsMatchTheWriters) {
    expectSeed("written_big_endian.bin", 0, 0, written(false));
    expectSeed("written_little_endian_compressed.bin", 1, 0, written(true));
    expectSeed("written_minimum_size.bin", 0, 40, written(false));

    const QvzFrameResult frame = createQvzFromMono16Uncompressed(
        mono16Frame(pixelBytes(8, 6), metadataContainer({radiometryEntry(cameraRecord()), gpsEntry(1, 2)})),
        8, 6, {});
    ASSERT_EQ(frame.status, QvzFrameStatus::ok);
    expectSeed("camera_frame_compressed.bin", 1, 0, frame.data);
    expectSeed("camera_frame_compressed_padded.bin", 1, 80, frame.data);

    QvzImage image;
    ASSERT_FALSE(image.load(frame.data));
    image.reserveSpace(100);
    std::vector<std::uint8_t> saved;
    ASSERT_FALSE(image.getData(saved, 0));
    expectSeed("saved_with_reserved_space.bin", 0, 0, saved);
    expectSeed("header_only.bin", 0, 0,
               std::vector<std::uint8_t>(frame.data.begin(), frame.data.begin() + 64));
    expectSeed("short.bin", 0, 0, std::vector<std::uint8_t>(frame.data.begin(), frame.data.begin() + 40));
}

}  // namespace
}  // namespace morva::qvz::test
