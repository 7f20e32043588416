// The seed corpus of the png_read fuzz target, made by our own PNG writer, PNG codec and test fixtures: RGB
// pictures, codec streams of every pixel size (one stored uncompressed), a 16-bit RGB picture and pictures
// the carrier refuses. With TKV_WRITE_FUZZ_SEEDS=1 in the environment the test writes them; it always checks
// that each committed seed is there and reads as its kind says (zlib may code the same pixels differently
// from one version to the next, so the bytes themselves are not compared).

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <imagefile/image_buffer.h>
#include <imagefile/pixel_codecs.h>
#include <imagefile/png_fileformat.h>

#include <tkv_testing/seed_corpus.h>
#include "codec_test_support.h"
#include "png_test_fixture.h"

namespace {

using codec_test::Bytes;
using VEXO::CImageBuffer;
using VEXO::CPNGfileFormat;

struct Seed {
    Bytes bytes;
    VEXO::RESULT carrierResult;  // what the carrier makes of it
};

Bytes WrittenPicture(std::uint16_t width, std::uint16_t height) {
    Bytes block = codec_test::Block(width, height, 3, 5);
    CImageBuffer buffer;
    buffer.AddPart(CImageBuffer::PART_VISUAL_PIXELS, reinterpret_cast<const char*>(block.data()),
                   static_cast<unsigned>(block.size()), 1, VEXO::CResourceValue::COPY_OWN);
    CPNGfileFormat format;
    std::ostringstream out;
    format.WriteFile(buffer, out);
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

Bytes CodecStream(const Bytes& block) {
    VEXO::CPNGcompress codec;
    const codec_test::Compressed compressed = codec_test::CompressBlock(codec, block);
    return Bytes(compressed.bytes.begin() + 32, compressed.bytes.end());
}

std::map<std::string, Seed> Seeds() {
    std::map<std::string, Seed> seeds;
    const Bytes picture = WrittenPicture(8, 6);
    seeds["rgb_written.png"] = {picture, VEXO::RES_OK};
    seeds["rgb_written_wide.png"] = {WrittenPicture(40, 3), VEXO::RES_OK};
    seeds["rgb_truncated.png"] = {Bytes(picture.begin(), picture.begin() + 60),
                                  CPNGfileFormat::kLibraryError};
    seeds["grey8_block.png"] = {CodecStream(codec_test::Block(9, 4, 1)), CPNGfileFormat::kNotRgb};
    seeds["grey16_block.png"] = {CodecStream(codec_test::Block(7, 5, 2)), CPNGfileFormat::kNotRgb};
    seeds["rgb_block.png"] = {CodecStream(codec_test::Block(6, 5, 3)), VEXO::RES_OK};
    seeds["rgba_block.png"] = {CodecStream(codec_test::Block(5, 3, 4)), CPNGfileFormat::kNotRgb};
    seeds["grey8_stored.png"] = {CodecStream(codec_test::Block(2, 2, 1)), CPNGfileFormat::kNotRgb};
    seeds["rgb16.png"] = {png_test::MakePng(3, 2, 16, PNG_COLOR_TYPE_RGB, Bytes(3 * 2 * 6, 0x41)),
                          VEXO::RES_OK};
    Bytes palette = png_test::Header(4, 2, 8, PNG_COLOR_TYPE_PALETTE);
    png_test::AddChunk(palette, "PLTE", Bytes(3 * 4, 9));
    const Bytes indexed = png_test::MakePng(4, 2, 8, PNG_COLOR_TYPE_PALETTE, Bytes(8, 2));
    palette.insert(palette.end(), indexed.begin() + 33, indexed.end());
    seeds["palette.png"] = {palette, CPNGfileFormat::kNotRgb};
    return seeds;
}

TEST(PngFuzzSeeds, CorpusReadsAsItsKindSays) {
    const auto seeds = Seeds();
    for (const auto& [name, seed] : seeds) {
        if (tkv_test::WritingSeeds()) {
            tkv_test::StoreSeed("png_read", name, seed.bytes);
        }
        const std::string stored = tkv_test::StoredSeed("png_read", name);
        EXPECT_LT(stored.size(), 4096u) << name;
        CImageBuffer buffer;
        CPNGfileFormat format;
        EXPECT_EQ(format.ReadFile(buffer, stored.data(), static_cast<unsigned>(stored.size()), 0),
                  seed.carrierResult)
            << name;
    }
}

}  // namespace
