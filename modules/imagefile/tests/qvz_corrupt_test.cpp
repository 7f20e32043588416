// Truncated and corrupt containers: each gives its code, through the stream and the memory form, and
// nothing is allocated, read or swapped on the strength of a count the file cannot back.

#include <imagefile/qvz/qvz_fileformat.h>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <sstream>

#include "qvz_test_support.h"

namespace {

using namespace qvz_test;
using VEXO::CImageBuffer;
using VEXO::CQVZfileFormat;

// Pixel block (tag 1, 4 x 3 x 2 = 56 bytes at 512) and a record (tag 34, 8 bytes at 568); 576 bytes.
Bytes BaseFile(bool checksums) {
    auto buffer = NewBuffer();
    AddTagged(*buffer, 1, 1, PixelBlock(4, 3));
    AddTagged(*buffer, 34, 1, Record(8));
    return WriteImage(*buffer, {false, checksums});
}

struct CorruptCase {
    const char* name;
    bool checksums;
    std::function<void(Bytes&)> damage;
    VEXO::RESULT code;
};

void PrintTo(const CorruptCase& c, std::ostream* out) {
    *out << c.name;
}

class QvzCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(QvzCorrupt, GivesItsCode) {
    const CorruptCase& c = GetParam();
    Bytes file = BaseFile(c.checksums);
    ASSERT_EQ(file.size(), 576u);
    c.damage(file);

    auto fromStream = NewBuffer();
    std::istringstream in(std::string(file.begin(), file.end()));
    CQVZfileFormat streamReader;
    EXPECT_EQ(streamReader.ReadFile(*fromStream, in, 0), c.code) << "stream";

    auto fromMemory = NewBuffer();
    CQVZfileFormat memoryReader;
    EXPECT_EQ(memoryReader.ReadFile(*fromMemory, file.data(), static_cast<unsigned>(file.size()), 0), c.code)
        << "memory";
}

void Truncate(Bytes& file, std::size_t size) {
    file.resize(size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, QvzCorrupt,
    ::testing::Values(
        CorruptCase{"Intact", true, [](Bytes&) {}, VEXO::RES_OK},
        CorruptCase{"Empty", false, [](Bytes& f) { Truncate(f, 0); }, VEXO::ERR_FILE_TRUNCATED},
        CorruptCase{"ShortHeader", false, [](Bytes& f) { Truncate(f, 40); }, VEXO::ERR_FILE_TRUNCATED},
        CorruptCase{"WrongMagic", false, [](Bytes& f) { f[2] = 'X'; }, VEXO::ERR_BAD_HEADER},
        CorruptCase{"SecondFormMagic", false, [](Bytes& f) { std::memcpy(f.data(), "JQD", 3); },
                    VEXO::ERR_BAD_HEADER},
        CorruptCase{"Version102", false, [](Bytes& f) { Patch32(f, 20, 102); },
                    VEXO::ERR_UNSUPPORTED_VERSION},
        CorruptCase{"IndexBeyondTheFile", false, [](Bytes& f) { Patch32(f, 24, 0xFFFFFF00); },
                    VEXO::ERR_CANT_READ_FILE},
        CorruptCase{"HugeIndexEntries", false, [](Bytes& f) { Patch32(f, 28, 0x7FFFFFFF); },
                    VEXO::ERR_FILE_TRUNCATED},
        CorruptCase{"AllIndexEntriesOfTheWidestCount", false, [](Bytes& f) { Patch32(f, 28, 0xFFFFFFFF); },
                    VEXO::ERR_FILE_TRUNCATED},
        CorruptCase{"IndexCutShort", false, [](Bytes& f) { Truncate(f, 64 + 100); },
                    VEXO::ERR_FILE_TRUNCATED},
        CorruptCase{"BlockOffsetBeyondTheFile", false,
                    [](Bytes& f) { Patch32(f, EntryField(0, 12), 0xFFFFFFF0); }, VEXO::ERR_OUT_OF_RANGE},
        CorruptCase{"HugeBlockSize", false, [](Bytes& f) { Patch32(f, EntryField(1, 16), 0xFFFFFFFF); },
                    VEXO::ERR_OUT_OF_RANGE},
        CorruptCase{"BlockSizeOneTooLong", false, [](Bytes& f) { Patch32(f, EntryField(1, 16), 9); },
                    VEXO::ERR_OUT_OF_RANGE},
        CorruptCase{"LastBlockCut", false, [](Bytes& f) { Truncate(f, 572); }, VEXO::ERR_OUT_OF_RANGE},
        CorruptCase{"EmptyBlockAtTheEnd", false,
                    [](Bytes& f) {
                        Patch32(f, EntryField(1, 12), 576);
                        Patch32(f, EntryField(1, 16), 0);
                    },
                    VEXO::RES_OK},
        CorruptCase{"DataCrc", true, [](Bytes& f) { f[600 - 30] ^= 1; }, VEXO::ERR_BAD_CHECKSUM},
        CorruptCase{"HeaderCrc", true, [](Bytes& f) { f[EntryField(0, 24)] = 1; }, VEXO::ERR_BAD_CHECKSUM},
        CorruptCase{"SwapIndicatorLittleEndianOnBigEndianBytes", false, [](Bytes& f) { f[36] = 1; },
                    VEXO::ERR_UNSUPPORTED_VERSION}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QvzCorrupt, ABadBlockHandsOverNothing) {
    Bytes file = BaseFile(true);
    file[570] ^= 1;  // inside the record, after the pixel block
    auto buffer = NewBuffer();
    CQVZfileFormat reader;
    EXPECT_EQ(reader.ReadFile(*buffer, file.data(), static_cast<unsigned>(file.size()), 0),
              VEXO::ERR_BAD_CHECKSUM);
    EXPECT_TRUE(TaggedPartsOf(*buffer).empty());
}

TEST(QvzCorrupt, SequencesThatCannotBeCounted) {
    auto buffer = NewBuffer(VEXO::CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE);
    AddTagged(*buffer, 34, 1, Record(8));
    const Bytes one = WriteImage(*buffer, {false, false});
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"ImageCountBeyondTheFile", [](Bytes& f) { Patch32(f, 56, 1000000); }},
        {"ImageSizeSmallerThanAHeader", [](Bytes& f) { Patch32(f, 52, 12); }},
        {"SecondImageWithoutMagic", [&one](Bytes& f) { f[one.size()] = 'X'; }},
        {"SecondImageOfAnotherVersion", [&one](Bytes& f) { Patch32(f, one.size() + 20, 100); }},
    };
    for (const Case& c : cases) {
        Bytes file = one;
        file.insert(file.end(), one.begin(), one.end());
        c.damage(file);
        std::istringstream in(std::string(file.begin(), file.end()));
        auto read = NewBuffer();
        CQVZfileFormat reader;
        EXPECT_EQ(reader.GetNoOfImages(in, read.get()), 0u) << c.name;
        EXPECT_NE(reader.ReadFile(*read, in, 1), VEXO::RES_OK) << c.name;
    }
}

}  // namespace
