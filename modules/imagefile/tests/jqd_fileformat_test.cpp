#include <imagefile/jqd/jqd_fileformat.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CJQDfileFormat;

// A second-form image: the container layout (big-endian, version 100, no CRCs) under the "JQD\0" magic.
Bytes JqdImage(unsigned seed) {
    auto buffer = NewBuffer();
    AddTagged(*buffer, 1, 1, PixelBlock(3, 2, 2, seed));
    AddTagged(*buffer, 40, 1, Record(5, seed));
    Bytes file = WriteImage(*buffer, {false, false});
    std::memcpy(file.data(), "JQD", 4);
    return file;
}

class JqdFile : public ::testing::Test {
protected:
    void TearDown() override { std::remove(mPath.c_str()); }
    const char* Store(const Bytes& bytes) {
        std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return mPath.c_str();
    }
    std::string mPath = TempPath("jqd_fileformat_test.jqd");
};

TEST_F(JqdFile, BlocksBecomeSecondFormPartsWithTheirTagList) {
    const char* path = Store(JqdImage(1));
    CImageBuffer buffer(CImageBuffer::READ_JQD_PARTS | CImageBuffer::READ_JQD_TAG_LIST);
    ASSERT_EQ(buffer.ReadFile(path), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_JQD);
    const auto parts = PartsOf(buffer);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], (Part{CImageBuffer::PART_JQD_TAG, 1, 2, 100, PixelBlock(3, 2, 2, 1)}));
    EXPECT_EQ(parts[1], (Part{CImageBuffer::PART_JQD_TAG, 40, 1, 100, Record(5, 1)}));
    EXPECT_EQ(parts[2], (Part{CImageBuffer::PART_JQD_TAG_LIST, 0, 0, 0, Bytes{1, 0, 40, 0}}));
    VEXO::CResourceValue* value = nullptr;
    EXPECT_EQ(buffer.GetPartValue(static_cast<JQD_TAG_MAIN_T>(40), value), VEXO::RES_OK);
}

TEST_F(JqdFile, WithoutTheLoadFlagNothingIsLoadedButTheFileIsChecked) {
    const char* path = Store(JqdImage(1));
    CImageBuffer buffer(CImageBuffer::READ_JQD_TAG_LIST);
    ASSERT_EQ(buffer.ReadFile(path), VEXO::RES_OK);
    const auto parts = PartsOf(buffer);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].type, CImageBuffer::PART_JQD_TAG_LIST);

    Bytes version101 = JqdImage(1);
    Patch32(version101, 20, 101);
    CJQDfileFormat format;
    EXPECT_EQ(format.ReadFile(buffer, Store(version101), 0), VEXO::ERR_UNSUPPORTED_VERSION);
    Bytes container = JqdImage(1);
    std::memcpy(container.data(), "QVZ", 4);
    EXPECT_EQ(format.ReadFile(buffer, Store(container), 0), VEXO::ERR_BAD_HEADER);
}

TEST_F(JqdFile, BadCountsAndSizesAreCheckedBeforeUse) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
        VEXO::RESULT code;
    };
    const Case cases[] = {
        {"HugeIndexEntries", 28, 0x7FFFFFFF, VEXO::ERR_FILE_TRUNCATED},
        {"IndexBeyondTheFile", 24, 0xFFFFFF00, VEXO::ERR_CANT_READ_FILE},
        {"HugeBlockSize", EntryField(1, 16), 0xFFFFFFF0, VEXO::ERR_FILE_TRUNCATED},
        {"BlockOffsetBeyondTheFile", EntryField(0, 12), 0x7FFFFFFF, VEXO::ERR_CANT_READ_FILE},
    };
    for (const Case& c : cases) {
        Bytes file = JqdImage(1);
        Patch32(file, c.offset, c.value);
        CImageBuffer buffer(CImageBuffer::READ_JQD_PARTS);
        CJQDfileFormat format;
        EXPECT_EQ(format.ReadFile(buffer, Store(file), 0), c.code) << c.name;
        EXPECT_EQ(buffer.GetNumParts(), 0u) << c.name;
    }
    CImageBuffer buffer(CImageBuffer::READ_JQD_PARTS);
    CJQDfileFormat format;
    EXPECT_EQ(format.ReadFile(buffer, (mPath + ".missing").c_str(), 0), VEXO::ERR_CANT_OPEN_FOR_READING);
    Bytes truncated = JqdImage(1);
    truncated.resize(50);
    EXPECT_EQ(format.ReadFile(buffer, Store(truncated), 0), VEXO::ERR_FILE_TRUNCATED);
}

TEST_F(JqdFile, SequencesAndImageIndex) {
    const char* single = Store(JqdImage(0));
    CJQDfileFormat format;
    EXPECT_EQ(format.GetNoOfImages(single), 1u);
    CImageBuffer buffer(CImageBuffer::READ_JQD_PARTS);
    EXPECT_EQ(format.ReadFile(buffer, single, 1),
              VEXO::ERR_FILE_TRUNCATED);  // no header where it would start

    Bytes three;
    for (unsigned k = 0; k < 3; ++k) {
        const Bytes image = JqdImage(k);
        three.insert(three.end(), image.begin(), image.end());
    }
    const char* path = Store(three);
    EXPECT_EQ(format.GetNoOfImages(path), 3u);
    CImageBuffer second(CImageBuffer::READ_JQD_PARTS);
    ASSERT_EQ(format.ReadFile(second, path, 2), VEXO::RES_OK);
    EXPECT_EQ(PartsOf(second)[1].bytes, Record(5, 2));

    Bytes badSecond = three;
    badSecond[JqdImage(0).size()] = 'X';
    EXPECT_EQ(format.GetNoOfImages(Store(badSecond)), 0u);
    EXPECT_EQ(format.ReadFile(second, path, 1), VEXO::ERR_OUT_OF_RANGE);
}

TEST_F(JqdFile, NothingIsWrittenAndOnlyPathsAreRead) {
    CImageBuffer buffer(CImageBuffer::READ_JQD_PARTS);
    ASSERT_EQ(buffer.AllowFormat(CFileFormat::FILEFORMAT_JQD, true), VEXO::RES_OK);
    ASSERT_EQ(buffer.SetFileMode(CFileFormat::FILEFORMAT_JQD), VEXO::RES_OK);
    AddTagged(buffer, 34, 1, Record(4));
    std::remove(mPath.c_str());
    EXPECT_EQ(buffer.WriteFile(mPath.c_str(), CFileFormat::OVERWRITE_REPLACE), VEXO::ERR_UNSUPPORTED);
    struct stat info {};
    EXPECT_NE(stat(mPath.c_str(), &info), 0);
    std::ostringstream out;
    EXPECT_EQ(buffer.WriteStream(out), VEXO::ERR_UNSUPPORTED);
    EXPECT_TRUE(out.str().empty());
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(buffer.WriteBuffer(&block, size), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(block, nullptr);

    const Bytes file = JqdImage(1);
    CImageBuffer reader(CImageBuffer::READ_JQD_PARTS);
    EXPECT_EQ(reader.ReadBuffer(file.data(), static_cast<unsigned>(file.size())), VEXO::ERR_UNSUPPORTED);
    std::istringstream in(std::string(file.begin(), file.end()));
    EXPECT_EQ(reader.ReadStream(in), VEXO::ERR_UNSUPPORTED);
}

TEST(JqdFormat, HeaderAndTagsAreBuiltLikeTheContainers) {
    CJQDfileFormat format;
    format.NewJQDHeader();
    EXPECT_EQ(format.GetHeader().formatId, VEXO::JQD_FORMAT_ID);
    EXPECT_EQ(format.GetHeader().version, 100u);
    EXPECT_EQ(format.AddTag(33, 1, 100, 5), VEXO::RES_OK);
    EXPECT_EQ(format.AddTag(34, 1, 100, 8), VEXO::RES_OK);
    EXPECT_EQ(format.GetIndex()[0].dataOffset, 512u);
    EXPECT_EQ(format.GetIndex()[1].dataOffset, 520u);
    EXPECT_EQ(format.GetIndex()[1].dataCrc, 0u);
    EXPECT_TRUE(CJQDfileFormat::PixelType(1));
    EXPECT_FALSE(CJQDfileFormat::PixelType(2));
}

}  // namespace
