// The seed corpus of the qvz_builder_reuse fuzz target. A seed is four bytes choosing the frame (IR width and
// height, visual flag and side, then bit 0 basic data, bit 1 fusion data, bit 2 no IR, bit 3 a visual block
// kept from the buffer), then bytes XORed over the previous frame from its start. The committed seeds must
// equal what is made here; TKV_WRITE_FUZZ_SEEDS=1 writes them instead.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <imagefile/geometric_info.h>
#include <imagefile/qvz/qvz_format.h>
#include <tkv_testing/seed_corpus.h>

namespace morva::qvz::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first block starts behind the header and four index entries.
constexpr std::size_t kFirstBlock = VEXO::QVZ_HEADER_SIZE + 4 * VEXO::QVZ_INDEX_ENTRY_SIZE;
// Choice bytes 3, 2: an IR frame of 4 x 3 pixels; its block is the geometry and 24 bytes.
constexpr std::size_t kIrBlockSize = VEXO::kGeometricInfoSize + 4 * 3 * 2;
constexpr std::size_t kVisualBlock = kFirstBlock + kIrBlockSize;

// The choice bytes, then XOR bytes that change the previous frame at each given offset.
Bytes seed(std::uint8_t visual, std::uint8_t parts, const std::map<std::size_t, std::uint8_t>& changes = {}) {
    Bytes bytes = {3, 2, visual, parts};
    for (const auto& [offset, mask] : changes) {
        bytes.resize(std::max(bytes.size(), 4 + offset + 1), 0);
        bytes[4 + offset] = mask;
    }
    return bytes;
}

TEST(QvzBuilderSeeds, StoredSeedsMatch) {
    constexpr std::uint8_t kVisual4 = 0x07;  // a visual block of 4 x 4 pixels
    constexpr std::uint8_t kNoVisual = 0x00;
    // A 1 x 1 IR frame whose previous buffer had another magic and a first block size of 0xFFFFFFFF.
    std::map<std::size_t, std::uint8_t> magicAndSize;
    for (std::size_t i = 0; i < 4; ++i) {
        magicAndSize[i] = 0xFF;
        magicAndSize[VEXO::QVZ_HEADER_SIZE + offsetof(tagVEXOFILEINDEX, dataSize) + i] = 0xFF;
    }
    Bytes badMagic = seed(0x01, 0x03, magicAndSize);
    badMagic[0] = badMagic[1] = 0;
    const std::map<std::string, Bytes> seeds = {
        {"all_parts.bin", seed(kVisual4, 0x03)},
        {"ir_only.bin", seed(kNoVisual, 0x00)},
        {"bad_magic_and_offset.bin", badMagic},
        // Another creator alone: the buffer is reused as it is.
        {"other_creator.bin", seed(kVisual4, 0x03, {{offsetof(tagVEXOFILEHEAD, creator), 0x20}})},
        // Header and index as written, pixel geometry of another frame: the buffer is rebuilt.
        {"ir_pixel_size_changed.bin",
         seed(kNoVisual, 0x00, {{kFirstBlock + offsetof(GEOMETRIC_INFO_T, pixelSize), 0x01}})},
        {"ir_width_changed.bin",
         seed(kNoVisual, 0x00, {{kFirstBlock + offsetof(GEOMETRIC_INFO_T, imageWidth), 0x01}})},
        {"ir_height_changed.bin",
         seed(kNoVisual, 0x00, {{kFirstBlock + offsetof(GEOMETRIC_INFO_T, imageHeight), 0x01}})},
        {"visual_height_changed.bin",
         seed(kVisual4, 0x00, {{kVisualBlock + offsetof(GEOMETRIC_INFO_T, imageHeight), 0x02}})},
        // Layouts without IR: the other blocks alone, and no block at all.
        {"no_ir.bin", seed(kVisual4, 0x07)},
        {"no_block.bin", seed(0x06, 0x04)},
        // A kept visual block (side from the visual byte) whose pixels the previous frame changed.
        {"visual_kept.bin",
         seed(0x06, 0x08, {{kVisualBlock + VEXO::kGeometricInfoSize, 0x5A}, {kVisualBlock + 47, 0xA5}})},
    };
    tkv_test::ExpectStoredSeeds("qvz_builder_reuse", seeds, 1024);
}

}  // namespace
}  // namespace morva::qvz::test
