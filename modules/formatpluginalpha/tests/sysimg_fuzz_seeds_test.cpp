// The seed corpus of the sysimg_fast_load fuzz target, made by the container builder: a frame in both byte
// orders, one with a JPEG-LS IR part, and one with a part the fast path does not know. The committed seeds
// must equal what the builders make today; with TKV_WRITE_FUZZ_SEEDS=1 the test writes them instead.

#include <map>
#include <string>

#include <imagefile/pixel_codecs.h>
#include <qvz/qvz_builder.h>
#include <tkv_testing/seed_corpus.h>

#include "sysimg_test_support.h"

namespace morva::formats::alpha::test {
namespace {

// A little-endian frame of tiny blocks with numbered pixels; the records stay zero (no time stamp).
Bytes tinyFrame() {
    auto frame = qvz::allocateQvz("seed", Size{6, 4}, Size{3, 2},
                                  qvz::AllocatePart::basicData | qvz::AllocatePart::fusionData, {});
    for (std::size_t i = 0; i < 2; ++i) {
        const auto offset = read<std::uint32_t>(frame, kHead + kEntry * i + 12);
        const auto size = read<std::uint32_t>(frame, kHead + kEntry * i + 16);
        for (std::size_t at = offset + 32; at < offset + size; ++at) {
            frame[at] = static_cast<unsigned char>(at * 7);
        }
    }
    return frame;
}

// The IR entry (the first) points at a JPEG-LS block appended to the frame.
Bytes jpegLsFrame() {
    auto frame = tinyFrame();
    const auto offset = read<std::uint32_t>(frame, kHead + 12);
    const auto size = read<std::uint32_t>(frame, kHead + 16);
    VEXO::CImageBuffer scratch;
    VEXO::CJPEGLScompress codec;
    unsigned char* coded = nullptr;
    unsigned length = size;
    EXPECT_EQ(codec.CompressPixels(&coded, &length, frame.data() + offset, 6, 4, scratch, false),
              VEXO::RES_OK);
    const std::unique_ptr<unsigned char[]> owned(coded);
    write<std::uint32_t>(frame, kHead + 12, static_cast<std::uint32_t>(frame.size()));
    write<std::uint32_t>(frame, kHead + 16, length);
    const std::uint16_t jpegLs = 4;
    std::memcpy(frame.data() + kHead + 2, &jpegLs, sizeof(jpegLs));
    frame.insert(frame.end(), coded, coded + length);
    return frame;
}

// The fusion entry (the last) renamed to a tag the fast path hands to the full load.
Bytes unknownPartFrame() {
    auto frame = tinyFrame();
    const std::uint16_t unknown = 50;
    std::memcpy(frame.data() + kHead + kEntry * (read<std::uint32_t>(frame, 28) - 1), &unknown,
                sizeof(unknown));
    return frame;
}

TEST(SysImgFuzzSeeds, CorpusMatchesTheBuilders) {
    const std::map<std::string, Bytes> seeds{
        {"frame_le.qvz", tinyFrame()},
        {"frame_be_index.qvz", swapHeaderAndIndex(tinyFrame())},
        {"frame_jpegls.qvz", jpegLsFrame()},
        {"frame_unknown_part.qvz", unknownPartFrame()},
    };
    tkv_test::ExpectStoredSeeds("sysimg_fast_load", seeds, 8192);
    // Each seed reaches its branch: the first three load by the fast path.
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        SysImg image;
        EXPECT_FALSE(image.loadQvzFast(span<const unsigned char>(bytes)));
    }
}

}  // namespace
}  // namespace morva::formats::alpha::test
