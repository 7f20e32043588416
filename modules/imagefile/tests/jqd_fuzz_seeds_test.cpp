// The seed corpus of the jqd_read fuzz target: a leading byte with the image index to read, then a
// second-form file made by our container writer under the "JQD\0" magic: single images, sequences and cut
// files. The committed seeds must equal what the writer makes today; with TKV_WRITE_FUZZ_SEEDS=1 in the
// environment the test writes them instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>

#include <tkv_testing/seed_corpus.h>
#include "qvz_test_support.h"

namespace {

using namespace qvz_test;

Bytes JqdImage(unsigned seed, std::initializer_list<std::pair<int, std::uint16_t>> tags) {
    auto buffer = NewBuffer();
    for (const auto& [tag, subTag] : tags) {
        AddTagged(*buffer, tag, subTag,
                  VEXO::IsPixelTypeTag(tag) ? PixelBlock(2, 2, 2, seed) : Record(5, seed));
    }
    Bytes file = WriteImage(*buffer, {false, false});
    std::memcpy(file.data(), "JQD", 4);
    return file;
}

Bytes Seed(unsigned char index, std::initializer_list<Bytes> images) {
    Bytes all{static_cast<char>(index)};
    for (const Bytes& image : images) {
        all.insert(all.end(), image.begin(), image.end());
    }
    return all;
}

std::map<std::string, Bytes> Seeds() {
    std::map<std::string, Bytes> seeds;
    seeds["single.jqd"] = Seed(0, {JqdImage(1, {{1, 1}, {40, 1}, {34, 1}})});
    seeds["single_records_only.jqd"] = Seed(0, {JqdImage(2, {{33, 1}, {35, 2}})});
    seeds["sequence_three_read_third.jqd"] = Seed(
        2, {JqdImage(3, {{1, 1}, {40, 1}}), JqdImage(4, {{1, 1}, {40, 1}}), JqdImage(5, {{1, 1}, {40, 1}})});
    seeds["sequence_two_read_second.jqd"] =
        Seed(1, {JqdImage(6, {{34, 1}, {37, 1}}), JqdImage(7, {{34, 1}, {37, 1}})});
    std::initializer_list<std::pair<int, std::uint16_t>> many = {
        {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 1},
        {42, 1}, {43, 1}, {44, 1}, {45, 1}, {46, 1}, {47, 1}, {48, 1}, {49, 1}};
    seeds["grown_index.jqd"] = Seed(0, {JqdImage(8, many)});
    Bytes cutBlock = Seed(0, {JqdImage(9, {{1, 1}, {40, 1}})});
    cutBlock.resize(cutBlock.size() - 3);
    seeds["truncated_block.jqd"] = cutBlock;
    Bytes cutHeader = Seed(0, {JqdImage(10, {{40, 1}})});
    cutHeader.resize(51);
    seeds["truncated_header.jqd"] = cutHeader;
    Bytes cutSecond = Seed(1, {JqdImage(11, {{40, 1}}), JqdImage(12, {{40, 1}})});
    cutSecond.resize(cutSecond.size() - 40);
    seeds["sequence_second_truncated.jqd"] = cutSecond;
    return seeds;
}

TEST(JqdFuzzSeeds, CorpusMatchesTheWriter) {
    const auto seeds = Seeds();
    tkv_test::ExpectStoredSeeds("jqd_read", seeds, 4096);
}

}  // namespace
