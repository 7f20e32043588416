// The seed corpus of the qvz_read fuzz target, made by our own writer: tiny single images and sequences in
// both byte orders, with and without CRCs. The committed seeds must equal what the writer makes today; with
// TKV_WRITE_FUZZ_SEEDS=1 in the environment the test writes them instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <imagefile/correction_map/correction_map.h>

#include <tkv_testing/seed_corpus.h>
#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CFileFormat;

Bytes Concat(std::initializer_list<Bytes> images) {
    Bytes all;
    for (const Bytes& image : images) {
        all.insert(all.end(), image.begin(), image.end());
    }
    return all;
}

Bytes Image(CFileFormat::FILEFORMAT_T mode, WriteOptions options, unsigned seed,
            std::initializer_list<std::pair<int, std::uint16_t>> tags) {
    auto buffer = NewBuffer(mode);
    for (const auto& [tag, subTag] : tags) {
        AddTagged(*buffer, tag, subTag,
                  VEXO::IsPixelTypeTag(tag) ? PixelBlock(2, 2, 2, seed) : Record(5, seed));
    }
    return WriteImage(*buffer, options);
}

std::map<std::string, Bytes> Seeds() {
    const WriteOptions bigCrc{false, true};
    const WriteOptions bigNoCrc{false, false};
    const WriteOptions littleCrc{true, true};
    const WriteOptions littleNoCrc{true, false};
    constexpr auto plain = CFileFormat::FILEFORMAT_QVZ;
    constexpr auto sized = CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE;
    std::map<std::string, Bytes> seeds;
    seeds["single_be_crc.qvz"] = Image(plain, bigCrc, 1, {{1, 1}, {32, 1}, {34, 1}});
    seeds["single_be_nocrc.qvz"] = Image(plain, bigNoCrc, 2, {{1, 1}, {14, 2}, {35, 1}});
    seeds["single_le_crc.qvz"] = Image(plain, littleCrc, 3, {{1, 1}, {42, 1}, {43, 1}});
    seeds["single_le_nocrc.qvz"] = Image(plain, littleNoCrc, 4, {{2, 1}, {15, 1}, {300, 1}});
    seeds["superres_frames.qvz"] = Image(plain, bigNoCrc, 5, {{1, 1}, {21, 1}, {21, 1}});
    seeds["compressed_marked.qvz"] = Image(plain, bigNoCrc, 6, {{1, 3}, {14, 5}, {21, 4}, {112, 2}});
    seeds["sequence_sized_be.qvz"] =
        Concat({Image(sized, bigCrc, 7, {{1, 1}, {34, 1}}), Image(sized, bigCrc, 8, {{1, 1}, {34, 1}}),
                Image(sized, bigCrc, 9, {{1, 1}, {34, 1}})});
    seeds["sequence_sized_le_nocrc.qvz"] = Concat(
        {Image(sized, littleNoCrc, 10, {{1, 1}, {37, 1}}), Image(sized, littleNoCrc, 11, {{1, 1}, {37, 1}})});
    Bytes counted = Concat({Image(sized, bigNoCrc, 12, {{34, 1}}), Image(sized, bigNoCrc, 13, {{34, 1}})});
    Patch32(counted, 56, 2);  // imageCount known, offsets filled lazily
    seeds["sequence_sized_counted.qvz"] = counted;
    seeds["sequence_plain_be.qvz"] =
        Concat({Image(plain, bigNoCrc, 14, {{1, 1}, {33, 1}}), Image(plain, bigNoCrc, 15, {{1, 1}, {33, 1}}),
                Image(plain, bigNoCrc, 16, {{1, 1}, {33, 1}})});
    seeds["sequence_plain_le_crc.qvz"] =
        Concat({Image(plain, littleCrc, 17, {{53, 1}}), Image(plain, littleCrc, 18, {{53, 1}})});
    for (const auto type : {VEXO::CMap::MAP_TYPE_5, VEXO::CMap::MAP_TYPE_FLOAT}) {
        VEXO::CVexoRect rect;
        rect.Set(3, 4, 6, 6);
        VEXO::CMap map(type, rect, CText("seed"), 7);
        map.Fill(0x1234);
        char* bytes = nullptr;
        unsigned size = 0;
        map.Write(&bytes, size);
        seeds[type == VEXO::CMap::MAP_TYPE_FLOAT ? "map_float.qvz" : "map_words.qvz"] =
            Bytes(bytes, bytes + size);
        delete[] bytes;
    }
    return seeds;
}

TEST(QvzFuzzSeeds, CorpusMatchesTheWriter) {
    const auto seeds = Seeds();
    tkv_test::ExpectStoredSeeds("qvz_read", seeds, 4096);
}

}  // namespace
