// Sequences: images one after another, found by following imageSize (version 101) or by the length of the
// second image (version 100).

#include <imagefile/qvz/qvz_fileformat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <istream>

#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CQVZfileFormat;

// Image k holds a pixel block and a record whose bytes depend on k; recordSize varies the image length.
Bytes SequenceImage(CFileFormat::FILEFORMAT_T mode, unsigned k, std::size_t recordSize = 8) {
    auto buffer = NewBuffer(mode);
    AddTagged(*buffer, 1, 1, PixelBlock(4, 3, 2, k));
    AddTagged(*buffer, 35, 1, Record(recordSize, k));
    return WriteImage(*buffer, {false, false});
}

Bytes Sequence(CFileFormat::FILEFORMAT_T mode, unsigned images, std::size_t recordSize = 8) {
    Bytes file;
    for (unsigned k = 0; k < images; ++k) {
        const Bytes image = SequenceImage(mode, k, recordSize);
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

Bytes RecordOf(const CImageBuffer& buffer) {
    VEXO::CResourceValue* value = nullptr;
    EXPECT_EQ(buffer.GetPartValue(static_cast<QVZ_TAG_MAIN_T>(35), value), VEXO::RES_OK);
    return value != nullptr ? PartBytes(*value) : Bytes();
}

constexpr auto kSized = CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE;  // writes version 101
constexpr auto kPlain = CFileFormat::FILEFORMAT_QVZ;

TEST(QvzSequence, SizedChainIsWalkedOnceAndImageKIsFoundWithoutRereadingEarlierImages) {
    const Bytes file = Sequence(kSized, 3);
    const std::size_t imageSize = file.size() / 3;
    ASSERT_EQ(Stored32(file, 20), 101u);
    ASSERT_EQ(Stored32(file, 52), imageSize);

    RecordingStreambuf memory(file);
    std::istream in(&memory);
    auto buffer = NewBuffer();
    CQVZfileFormat format;
    EXPECT_EQ(format.GetNoOfImages(in, buffer.get()), 3u);
    VEXO::CResourceValue* table = nullptr;
    ASSERT_EQ(buffer->GetPartValue(CImageBuffer::PART_IMAGE_OFFSETS, table), VEXO::RES_OK);
    std::int64_t starts[3] = {};
    ASSERT_EQ(PartBytes(*table).size(), sizeof starts);
    std::memcpy(starts, PartBytes(*table).data(), sizeof starts);
    EXPECT_EQ(starts[1], static_cast<std::int64_t>(imageSize));
    EXPECT_EQ(starts[2], static_cast<std::int64_t>(2 * imageSize));

    memory.readPositions.clear();
    buffer->RemoveParts(true);  // as the buffer does between reads of one path
    ASSERT_EQ(format.ReadFile(*buffer, in, 2), VEXO::RES_OK);
    EXPECT_EQ(RecordOf(*buffer), Record(8, 2));
    ASSERT_FALSE(memory.readPositions.empty());
    EXPECT_GE(*std::min_element(memory.readPositions.begin(), memory.readPositions.end()), 2 * imageSize);

    buffer->RemoveParts(true);
    EXPECT_EQ(format.ReadFile(*buffer, in, 5), VEXO::ERR_OUT_OF_RANGE);
}

TEST(QvzSequence, KnownImageCountFillsTheTableLazily) {
    Bytes file = Sequence(kSized, 3);
    const std::size_t imageSize = file.size() / 3;
    Patch32(file, 56, 3);  // as the recorder patches the first image when it stops

    RecordingStreambuf memory(file);
    std::istream in(&memory);
    auto buffer = NewBuffer();
    CQVZfileFormat format;
    EXPECT_EQ(format.GetNoOfImages(in, buffer.get()), 3u);
    EXPECT_EQ(memory.readPositions, (std::vector<std::uint64_t>{0}));  // only the first header

    memory.readPositions.clear();
    buffer->RemoveParts(true);
    ASSERT_EQ(format.ReadFile(*buffer, in, 2), VEXO::RES_OK);
    EXPECT_EQ(RecordOf(*buffer), Record(8, 2));
    // The headers of images 0 and 1 fill the table on the way.
    EXPECT_NE(std::find(memory.readPositions.begin(), memory.readPositions.end(), imageSize),
              memory.readPositions.end());
}

TEST(QvzSequence, NextImageFollowsTheImageReadLast) {
    for (const auto mode : {kSized, kPlain}) {
        const Bytes file = Sequence(mode, 3, 5);
        auto buffer = NewBuffer();
        CQVZfileFormat format;
        std::istringstream in(std::string(file.begin(), file.end()));
        ASSERT_EQ(format.ReadFile(*buffer, in, 0), VEXO::RES_OK);
        for (unsigned k = 1; k < 3; ++k) {
            buffer->RemoveParts(true);
            ASSERT_EQ(format.ReadFile(*buffer, in, CFileFormat::kNextImage), VEXO::RES_OK)
                << mode << " " << k;
            EXPECT_EQ(RecordOf(*buffer), Record(5, k));
        }
        buffer->RemoveParts(true);
        EXPECT_NE(format.ReadFile(*buffer, in, CFileFormat::kNextImage), VEXO::RES_OK);
    }
}

TEST(QvzSequence, NextPlainImageLiesBehindBlocksOfSkippedTags) {
    // The last block of each image has a tag readers skip: counting and reading the next image must both
    // step over it.
    Bytes file;
    for (unsigned k = 0; k < 3; ++k) {
        auto buffer = NewBuffer(kPlain);
        AddTagged(*buffer, 35, 1, Record(8, k));
        AddTagged(*buffer, 300, 1, Record(20, k));
        const Bytes image = WriteImage(*buffer, {false, false});
        ASSERT_EQ(Stored32(image, 20), 100u);
        file.insert(file.end(), image.begin(), image.end());
    }
    auto buffer = NewBuffer();
    CQVZfileFormat format;
    std::istringstream in(std::string(file.begin(), file.end()));
    EXPECT_EQ(format.GetNoOfImages(in, nullptr), 3u);
    ASSERT_EQ(format.ReadFile(*buffer, in, 0), VEXO::RES_OK);
    for (unsigned k = 1; k < 3; ++k) {
        buffer->RemoveParts(true);
        ASSERT_EQ(format.ReadFile(*buffer, in, CFileFormat::kNextImage), VEXO::RES_OK) << k;
        EXPECT_EQ(RecordOf(*buffer), Record(8, k));
    }
}

TEST(QvzSequence, PlainImagesAreTakenAsLongAsTheSecond) {
    // A 5-byte record leaves 3 bytes of padding at each image's end: the image length counts them.
    const Bytes file = Sequence(kPlain, 4, 5);
    ASSERT_EQ(Stored32(file, 20), 100u);
    ASSERT_EQ(file.size() % 4, 0u);
    auto buffer = NewBuffer();
    CQVZfileFormat format;
    std::istringstream in(std::string(file.begin(), file.end()));
    EXPECT_EQ(format.GetNoOfImages(in, buffer.get()), 4u);
    for (unsigned k : {3u, 1u, 2u}) {
        CQVZfileFormat fresh;
        auto image = NewBuffer();
        ASSERT_EQ(fresh.ReadFile(*image, in, k), VEXO::RES_OK) << k;
        EXPECT_EQ(RecordOf(*image), Record(5, k));
    }
    CQVZfileFormat fresh;
    auto beyond = NewBuffer();
    EXPECT_EQ(fresh.ReadFile(*beyond, in, 4), VEXO::ERR_OUT_OF_RANGE);

    const Bytes single = SequenceImage(kPlain, 0);
    std::istringstream one(std::string(single.begin(), single.end()));
    EXPECT_EQ(fresh.GetNoOfImages(one, nullptr), 1u);
    EXPECT_EQ(fresh.ReadFile(*beyond, one, 1), VEXO::ERR_OUT_OF_RANGE);
}

TEST(QvzSequence, AppendedFileReadThroughTheImageBuffer) {
    const std::string path = TempPath("qvz_sequence_append.qvz");
    std::remove(path.c_str());
    for (unsigned k = 0; k < 3; ++k) {
        auto buffer = NewBuffer(kSized);
        AddTagged(*buffer, 1, 1, PixelBlock(4, 3, 2, k));
        AddTagged(*buffer, 35, 1, Record(8, k));
        ASSERT_EQ(buffer->WriteFile(path.c_str(),
                                    k == 0 ? CFileFormat::OVERWRITE_REFUSE : CFileFormat::OVERWRITE_APPEND),
                  VEXO::RES_OK);
    }
    CImageBuffer reader(CImageBuffer::READ_LOAD_PARTS);
    EXPECT_EQ(reader.GetNoOfImages(path.c_str()), 3u);
    for (unsigned k : {2u, 0u, 1u}) {
        ASSERT_EQ(reader.ReadFile(path.c_str(), k), VEXO::RES_OK) << k;
        EXPECT_EQ(RecordOf(reader), Record(8, k));
    }
    std::remove(path.c_str());
}

TEST(QvzSequence, ImagesAppendedThroughTheBufferThatReadTheFileAreFound) {
    const std::string path = TempPath("qvz_sequence_grow.qvz");
    const Bytes file = Sequence(kSized, 2);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
    std::fclose(out);

    auto buffer = NewBuffer();
    ASSERT_EQ(buffer->ReadFile(path.c_str(), 1), VEXO::RES_OK);
    ASSERT_EQ(buffer->SetFileMode(kSized), VEXO::RES_OK);
    ASSERT_EQ(buffer->WriteFile(path.c_str(), CFileFormat::OVERWRITE_APPEND), VEXO::RES_OK);
    EXPECT_EQ(buffer->GetNoOfImages(path.c_str()), 3u);
    ASSERT_EQ(buffer->ReadFile(path.c_str(), 2), VEXO::RES_OK);
    EXPECT_EQ(RecordOf(*buffer), Record(8, 1));
    std::remove(path.c_str());
}

TEST(QvzSequence, WhatIsLearntOfOneFileNeverAnswersForAnother) {
    // Two chained sequences of different image lengths and counts.
    const std::string pathA = TempPath("qvz_sequence_a.qvz");
    const std::string pathB = TempPath("qvz_sequence_b.qvz");
    const Bytes fileA = Sequence(kSized, 3);
    const Bytes fileB = Sequence(kSized, 5, 40);
    for (const auto& [path, file] : {std::pair{pathA, fileA}, std::pair{pathB, fileB}}) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), out), file.size());
        std::fclose(out);
    }
    {
        // A's table must not count B.
        CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS);
        ASSERT_EQ(buffer.ReadFile(pathA.c_str(), 1), VEXO::RES_OK);
        EXPECT_EQ(buffer.GetNoOfImages(pathB.c_str()), 5u);
        std::istringstream streamB(std::string(fileB.begin(), fileB.end()));
        EXPECT_EQ(buffer.GetNoOfImages(streamB), 5u);
        EXPECT_EQ(buffer.GetNoOfImages(pathA.c_str()), 3u);
    }
    {
        // B's table, left by counting B or by reading B from memory, must not place A's images.
        CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS);
        ASSERT_EQ(buffer.ReadFile(pathA.c_str(), 0), VEXO::RES_OK);
        EXPECT_EQ(buffer.GetNoOfImages(pathB.c_str()), 5u);
        ASSERT_EQ(buffer.ReadFile(pathA.c_str(), 2), VEXO::RES_OK);
        EXPECT_EQ(RecordOf(buffer), Record(8, 2));
        ASSERT_EQ(buffer.ReadBuffer(fileB.data(), static_cast<unsigned>(fileB.size()), 3), VEXO::RES_OK);
        EXPECT_EQ(RecordOf(buffer), Record(40, 3));
        ASSERT_EQ(buffer.ReadFile(pathA.c_str(), 1), VEXO::RES_OK);
        EXPECT_EQ(RecordOf(buffer), Record(8, 1));
    }
    std::remove(pathA.c_str());
    std::remove(pathB.c_str());
}

}  // namespace
