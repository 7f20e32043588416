#include <imagefile/image_buffer.h>

#include <imagefile/qvz/qvz_format.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VEXO::CFileFormat;
using VEXO::CImageBuffer;
using VEXO::CResourceValue;
using VEXO::RESULT;

QVZ_TAG_MAIN_T Tag(int tag) {
    return static_cast<QVZ_TAG_MAIN_T>(tag);
}
JQD_TAG_MAIN_T JqdTag(int tag) {
    return static_cast<JQD_TAG_MAIN_T>(tag);
}

std::string Bytes(const CResourceValue* value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (value == nullptr ||
        value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE) != VEXO::RES_OK) {
        return "<none>";
    }
    return std::string(bytes, size);
}

std::vector<std::string> Names(const char* const* names) {
    std::vector<std::string> out;
    for (; *names != nullptr; ++names) {
        out.emplace_back(*names);
    }
    return out;
}

// ---- File modes ----

TEST(ImageBufferModes, NewBufferAllowsOnlyTheVisualModes) {
    CImageBuffer buffer;
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_QVZ);
    CText name;
    EXPECT_EQ(buffer.GetFileMode(name), VEXO::RES_OK);
    EXPECT_EQ(std::string(name.AsChar()), "QVZ");
    EXPECT_EQ(Names(buffer.GetSupportedFileModes()),
              (std::vector<std::string>{"JPEG_no_IR", "PNG_no_IR", "PNG_visual", "PNG_visual_small"}));
    EXPECT_EQ(buffer.SetFileMode(CFileFormat::FILEFORMAT_QVZ), VEXO::ERR_UNSUPPORTED_TYPE);
    EXPECT_EQ(buffer.SetFileMode(CFileFormat::FILEFORMAT_PNG), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_PNG);
}

TEST(ImageBufferModes, AllowingModesAndSettingThemByName) {
    CImageBuffer buffer;
    EXPECT_EQ(buffer.SetFileMode("QVZ_multi"), VEXO::ERR_UNSUPPORTED_TYPE);
    EXPECT_EQ(buffer.AllowFormat(CFileFormat::FILEFORMAT_QVZ, true), VEXO::RES_OK);
    EXPECT_EQ(buffer.SetFileMode(CFileFormat::FILEFORMAT_JPEG_NO_IR), VEXO::RES_OK);
    EXPECT_EQ(buffer.SetFileMode("QVZ_multi"), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_QVZ);
    EXPECT_EQ(buffer.SetFileMode("qvz_multi"), VEXO::ERR_LOOKUP_FAILED);
    EXPECT_EQ(buffer.SetFileMode(static_cast<const char*>(nullptr)), VEXO::ERR_LOOKUP_FAILED);
    // Every row of an allowed mode is listed, in table order.
    EXPECT_EQ(Names(buffer.GetSupportedFileModes()),
              (std::vector<std::string>{"QVZ", "QVZ_multi", "QVZ_append", "JPEG_no_IR", "PNG_no_IR",
                                        "PNG_visual", "PNG_visual_small"}));
    // Modes without a row.
    EXPECT_EQ(buffer.AllowFormat(static_cast<CFileFormat::FILEFORMAT_T>(7), true), VEXO::ERR_LOOKUP_FAILED);
    EXPECT_EQ(buffer.AllowFormat(static_cast<CFileFormat::FILEFORMAT_T>(99), true), VEXO::ERR_LOOKUP_FAILED);
    EXPECT_EQ(buffer.SetFileMode(static_cast<CFileFormat::FILEFORMAT_T>(7)), VEXO::ERR_UNSUPPORTED_TYPE);
}

TEST(ImageBufferModes, RadiometricFormats) {
    CImageBuffer buffer;
    buffer.AllowRadiometricFormats(true);
    for (auto mode : {1, 2, 3, 4, 12, 13, 15, 27, 33}) {
        EXPECT_TRUE(buffer.IsFormatAllowed(static_cast<CFileFormat::FILEFORMAT_T>(mode))) << mode;
    }
    EXPECT_FALSE(buffer.IsFormatAllowed(CFileFormat::FILEFORMAT_QVZ_JLS_SEQUENCE));
    EXPECT_TRUE(buffer.IsFormatAllowed(CFileFormat::FILEFORMAT_JPEG_NO_IR));
    buffer.AllowRadiometricFormats(false);
    EXPECT_FALSE(buffer.IsFormatAllowed(CFileFormat::FILEFORMAT_QVZ));
    EXPECT_EQ(Names(buffer.GetSupportedFileModes()).size(), 4u);
}

TEST(ImageBufferModes, ModeNames) {
    struct Case {
        int mode;
        const char* name;
    };
    const Case cases[] = {{1, "QVZ"},          {10, "QVZ_jls"},         {13, "JPEG+PNG"},
                          {16, "JPEG_visual"}, {20, "JPEG_fusion+JPG"}, {21, "fusion+visual_combo"},
                          {30, "Unknown"},     {31, "PNG_no_IR"},       {33, "JQD"},
                          {7, "Unknown"},      {0, "Unknown"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(CImageBuffer::GetFileModeName(static_cast<CFileFormat::FILEFORMAT_T>(c.mode)), c.name)
            << c.mode;
    }
    EXPECT_EQ(CImageBuffer::gFormatLookupCount, 38u);
    EXPECT_EQ(CImageBuffer::gpFormatLookup[CImageBuffer::gFormatLookupCount - 1].name, nullptr);
}

// ---- Parts ----

TEST(ImageBufferParts, EmptyBuffer) {
    CImageBuffer buffer;
    CResourceValue* value = nullptr;
    EXPECT_EQ(buffer.GetPartValue(CImageBuffer::PART_EXIF, value), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(buffer.GetPartValue(Tag(1), value), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(buffer.GetPartValue(0u, value), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(buffer.GetFirstPartValue(Tag(1), value), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(buffer.RemovePart(CImageBuffer::PART_EXIF), VEXO::RES_OK);
    EXPECT_EQ(buffer.RemovePart(Tag(1)), VEXO::RES_OK);
    EXPECT_EQ(buffer.RemovePart(3u), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetNumParts(), 0u);
    EXPECT_EQ(buffer.GetPartByIndex(0), nullptr);
    EXPECT_EQ(buffer.GetPartType(0), CImageBuffer::PART_NONE);
    EXPECT_EQ(buffer.GetPartsSize(), 0u);
}

TEST(ImageBufferParts, AddAndLookUpByKind) {
    CImageBuffer buffer;
    ASSERT_EQ(buffer.AddPart(Tag(32), 1, "basic", 5, 109, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(JqdTag(32), 3, "jqd", 3, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(CImageBuffer::PART_JPEG_QUALITY, "\x4b\0\0\0", 4, 0, CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(Tag(1), 2, "pixels", 6, 100, CResourceValue::COPY_OWN, nullptr,
                             CImageBuffer::HINT_JPEG_SOURCE),
              VEXO::RES_OK);

    CResourceValue* value = nullptr;
    std::uint16_t subTag = 0;
    ASSERT_EQ(buffer.GetPartValue(Tag(32), value, &subTag), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "basic");
    EXPECT_EQ(value->GetRevision(), 109u);
    EXPECT_EQ(subTag, 1);
    ASSERT_EQ(buffer.GetPartValue(JqdTag(32), value, &subTag), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "jqd");
    EXPECT_EQ(subTag, 3);
    ASSERT_EQ(buffer.GetPartValue(CImageBuffer::PART_JPEG_QUALITY, value), VEXO::RES_OK);
    EXPECT_EQ(value->GetSize(), 4u);
    EXPECT_EQ(buffer.GetPartValue(Tag(33), value), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(buffer.GetPartValue(CImageBuffer::PART_EXIF, value), VEXO::ERR_BAD_PARAMETER);

    ASSERT_EQ(buffer.GetNumParts(), 4u);
    EXPECT_EQ(buffer.GetPartType(1), CImageBuffer::PART_JQD_TAG);
    EXPECT_EQ(buffer.GetPartTag(0), 32u);
    EXPECT_EQ(buffer.GetPartTag(1), 0u);  // not a container block
    EXPECT_EQ(buffer.GetPartSubtag(1), 3);
    EXPECT_EQ(buffer.GetPartHint(3), CImageBuffer::HINT_JPEG_SOURCE);
    EXPECT_EQ(buffer.GetPartTag(4), 0u);
    EXPECT_EQ(buffer.GetPartsSize(), 5u + 3u + 4u + 6u);
}

// Two blocks of tag 34 around one of tag 35; hiding tag 34 hides its first block only.
class ImageBufferHiddenPart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(buffer.AddPart(Tag(34), 1, "first", 5, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(buffer.AddPart(Tag(35), 1, "second", 6, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(buffer.AddPart(Tag(34), 1, "third", 5, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(buffer.SetVisible(Tag(34), false), VEXO::RES_OK);
        ASSERT_EQ(buffer.SetVisible(Tag(99), false), VEXO::RES_OK);  // nothing matches
    }

    CImageBuffer buffer;
    CResourceValue* value = nullptr;
};

TEST_F(ImageBufferHiddenPart, IndexLookupsSkipIt) {
    EXPECT_EQ(buffer.GetNumParts(), 2u);
    EXPECT_EQ(buffer.GetPartsSize(), 11u);
    CImageBuffer::PART_T* previous = nullptr;
    CImageBuffer::PART_T* part = buffer.GetPartByIndex(0, &previous);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Bytes(part->value), "second");
    ASSERT_NE(previous, nullptr);  // the hidden head
    EXPECT_EQ(Bytes(previous->value), "first");
    part = buffer.GetPartByIndex(1, &previous);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Bytes(part->value), "third");
    EXPECT_EQ(buffer.GetPartByIndex(2), nullptr);
    EXPECT_EQ(buffer.GetPartValue(1u, value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "third");
}

TEST_F(ImageBufferHiddenPart, AHiddenFirstMatchHidesTheVisibleOneBehindIt) {
    EXPECT_EQ(buffer.GetPartValue(Tag(34), value), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(buffer.RemovePart(Tag(34)), VEXO::ERR_BAD_PARAMETER);
    EXPECT_EQ(buffer.GetNumParts(), 2u);
}

TEST_F(ImageBufferHiddenPart, RemovalByIndexCountsVisiblePartsOnly) {
    EXPECT_EQ(buffer.RemovePart(1u), VEXO::RES_OK);
    EXPECT_EQ(buffer.RemovePart(5u), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetNumParts(), 1u);
    EXPECT_EQ(buffer.SetVisible(Tag(34), true), VEXO::RES_OK);
    ASSERT_EQ(buffer.GetPartValue(Tag(34), value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "first");
    EXPECT_EQ(buffer.GetNumParts(), 2u);  // "third" went, "first" is back
}

// Three blocks of tag 1, "a", "b" and "c", with one of tag 2 between the first two.
class ImageBufferTagIteration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(buffer.AddPart(Tag(1), 1, "a", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(buffer.AddPart(Tag(2), 1, "x", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(buffer.AddPart(Tag(1), 1, "b", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
        ASSERT_EQ(buffer.AddPart(Tag(1), 1, "c", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    }

    CImageBuffer buffer;
    CResourceValue* value = nullptr;
};

TEST_F(ImageBufferTagIteration, VisitsEveryBlockOfTheTagInOrderThenStaysAtTheEnd) {
    std::string seen;
    for (RESULT r = buffer.GetFirstPartValue(Tag(1), value); r == VEXO::RES_OK;
         r = buffer.GetNextPartValue(Tag(1), value)) {
        seen += Bytes(value);
    }
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(buffer.GetNextPartValue(Tag(1), value), VEXO::ERR_BAD_PARAMETER);
}

TEST_F(ImageBufferTagIteration, RemovingThePartUnderTheCursorKeepsTheIterationGoing) {
    ASSERT_EQ(buffer.GetFirstPartValue(Tag(1), value), VEXO::RES_OK);
    ASSERT_EQ(buffer.GetNextPartValue(Tag(1), value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "b");
    ASSERT_EQ(buffer.RemovePart(2u), VEXO::RES_OK);
    ASSERT_EQ(buffer.GetNextPartValue(Tag(1), value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "c");
}

// Ended, not skipped: "c" behind the hidden "b" is not reached.
TEST_F(ImageBufferTagIteration, AHiddenMatchEndsTheIteration) {
    CImageBuffer::PART_T* middle = buffer.GetPartByIndex(2);
    ASSERT_NE(middle, nullptr);
    middle->visible = false;
    ASSERT_EQ(buffer.GetFirstPartValue(Tag(1), value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "a");
    EXPECT_EQ(buffer.GetNextPartValue(Tag(1), value), VEXO::ERR_BAD_PARAMETER);
}

int gFreed = 0;
const CResourceValue* gFreedValue = nullptr;
void CountFree(CResourceValue* value) {
    ++gFreed;
    gFreedValue = value;
}

TEST(ImageBufferParts, CopyPolicies) {
    static const char kCaller[] = "caller";
    CImageBuffer buffer;
    // Referred: the part points at the caller's bytes.
    ASSERT_EQ(buffer.AddPart(Tag(40), 1, kCaller, 6, 100, CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    // Copied: its own bytes.
    ASSERT_EQ(buffer.AddPart(Tag(41), 1, kCaller, 6, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    // Taken over: the buffer releases the array (the sanitizer reports a leak otherwise).
    char* handed = new char[4]{'t', 'a', 'k', 'e'};
    ASSERT_EQ(buffer.AddPart(Tag(42), 1, handed, 4, 100, CResourceValue::COPY_TAKE_OVER), VEXO::RES_OK);

    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    CResourceValue* value = nullptr;
    ASSERT_EQ(buffer.GetPartValue(Tag(40), value), VEXO::RES_OK);
    ASSERT_EQ(value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(bytes, kCaller);
    ASSERT_EQ(buffer.GetPartValue(Tag(41), value), VEXO::RES_OK);
    ASSERT_EQ(value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_NE(bytes, kCaller);
    EXPECT_EQ(std::string(bytes, size), "caller");
    ASSERT_EQ(buffer.GetPartValue(Tag(42), value), VEXO::RES_OK);
    ASSERT_EQ(value->GetTransparent(&bytes, size, revision, CResourceValue::COPY_REFERENCE), VEXO::RES_OK);
    EXPECT_EQ(bytes, handed);
}

TEST(ImageBufferParts, FreeCallbacksRunOnRemoval) {
    CImageBuffer buffer;
    char* handed = new char[4]{'t', 'a', 'k', 'e'};
    ASSERT_EQ(buffer.AddPart(Tag(42), 1, handed, 4, 100, CResourceValue::COPY_TAKE_OVER, &CountFree),
              VEXO::RES_OK);
    CResourceValue* value = nullptr;
    ASSERT_EQ(buffer.GetPartValue(Tag(42), value), VEXO::RES_OK);

    // The callback sees the value; without the free flag the caller keeps the value.
    gFreed = 0;
    CResourceValue* kept = value;
    ASSERT_EQ(buffer.RemovePart(Tag(42), false), VEXO::RES_OK);
    EXPECT_EQ(gFreed, 1);
    EXPECT_EQ(gFreedValue, kept);
    EXPECT_EQ(Bytes(kept), "take");
    delete kept;

    // RemoveParts runs callbacks of every part.
    ASSERT_EQ(
        buffer.AddPart(CImageBuffer::PART_JPEG_DECODER, "state", 5, 0, CResourceValue::COPY_OWN, &CountFree),
        VEXO::RES_OK);
    buffer.RemoveParts();
    EXPECT_EQ(gFreed, 2);
    EXPECT_EQ(buffer.GetNumParts(), 0u);
}

TEST(ImageBufferParts, BytesThatCannotBeHeldAddNothing) {
    CImageBuffer buffer;
    EXPECT_EQ(buffer.AddPart(Tag(33), 1, nullptr, 8, 100, CResourceValue::COPY_OWN), VEXO::ERR_OUT_OF_MEMORY);
    EXPECT_EQ(buffer.AddPart(CImageBuffer::PART_EXIF, nullptr, 8, 0, CResourceValue::COPY_REFERENCE),
              VEXO::ERR_OUT_OF_MEMORY);
    EXPECT_EQ(buffer.GetNumParts(), 0u);
    // An empty block is a part like any other.
    EXPECT_EQ(buffer.AddPart(Tag(33), 1, nullptr, 0, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetNumParts(), 1u);
    EXPECT_EQ(buffer.AddPart(nullptr), VEXO::ERR_BAD_POINTER);
}

TEST(ImageBufferParts, AddingValuesAndReadyParts) {
    CImageBuffer buffer;
    const CResourceValue source("abc", 3, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 7);
    ASSERT_EQ(buffer.AddPart(CImageBuffer::PART_EXIF_TO_WRITE, source), VEXO::RES_OK);
    auto* part = new CImageBuffer::PART_T;
    part->type = CImageBuffer::PART_QVZ_TAG;
    part->mainTag = 43;
    part->subTag = 1;
    part->value = new CResourceValue("gps", 3, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 100);
    ASSERT_EQ(buffer.AddPart(part), VEXO::RES_OK);

    CResourceValue* value = nullptr;
    ASSERT_EQ(buffer.GetPartValue(CImageBuffer::PART_EXIF_TO_WRITE, value), VEXO::RES_OK);
    EXPECT_NE(value, &source);
    EXPECT_EQ(Bytes(value), "abc");
    EXPECT_EQ(value->GetRevision(), 7u);
    ASSERT_EQ(buffer.GetPartValue(Tag(43), value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "gps");
}

TEST(ImageBufferParts, RemovePartsCanKeepTheOffsetTable) {
    CImageBuffer buffer;
    ASSERT_EQ(buffer.AddPart(Tag(1), 1, "px", 2, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(CImageBuffer::PART_IMAGE_OFFSETS, "offsets1", 8, 100, CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(CImageBuffer::PART_IMAGE_OFFSETS, "offsets2", 8, 100, CResourceValue::COPY_OWN),
              VEXO::RES_OK);
    buffer.RemoveParts(true);
    ASSERT_EQ(buffer.GetNumParts(), 1u);
    CResourceValue* value = nullptr;
    ASSERT_EQ(buffer.GetPartValue(CImageBuffer::PART_IMAGE_OFFSETS, value), VEXO::RES_OK);
    EXPECT_EQ(Bytes(value), "offsets1");
    // Appending after the kept part still works (the tail was fixed).
    ASSERT_EQ(buffer.AddPart(Tag(2), 1, "m", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetPartTag(1), 2u);
}

TEST(ImageBufferParts, RemovingTheTailKeepsAppendingRight) {
    CImageBuffer buffer;
    ASSERT_EQ(buffer.AddPart(Tag(1), 1, "a", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(Tag(2), 1, "b", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(buffer.RemovePart(Tag(2)), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(Tag(3), 1, "c", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    ASSERT_EQ(buffer.RemovePart(Tag(1)), VEXO::RES_OK);
    ASSERT_EQ(buffer.GetNumParts(), 1u);
    EXPECT_EQ(buffer.GetPartTag(0), 3u);
    ASSERT_EQ(buffer.RemovePart(CImageBuffer::PART_QVZ_TAG), VEXO::RES_OK);
    ASSERT_EQ(buffer.AddPart(Tag(4), 1, "d", 1, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetNumParts(), 1u);
    EXPECT_EQ(buffer.GetPartTag(0), 4u);
}

TEST(ImageBufferParts, DesiredPixelPropertiesRange) {
    CImageBuffer buffer;
    CImageBuffer::PIXEL_PROPERTIES_T wanted;
    wanted.rect = VEXO::CVexoRect(160, 120);
    wanted.flags[2] = 1;
    EXPECT_EQ(buffer.SetDesiredPixelProperties(Tag(62), wanted), VEXO::RES_OK);
    EXPECT_EQ(buffer.SetDesiredPixelProperties(Tag(63), wanted), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(buffer.SetDesiredPixelProperties(CImageBuffer::PART_IMAGE_OFFSETS, wanted), VEXO::RES_OK);
    EXPECT_EQ(buffer.SetDesiredPixelProperties(static_cast<CImageBuffer::PART_TYPE_T>(17), wanted),
              VEXO::ERR_OUT_OF_RANGE);

    CImageBuffer::PIXEL_PROPERTIES_T got;
    ASSERT_EQ(buffer.GetDesiredPixelProperties(Tag(62), got), VEXO::RES_OK);
    EXPECT_EQ(got.rect, wanted.rect);
    EXPECT_EQ(got.flags[2], 1);
    EXPECT_EQ(buffer.GetDesiredPixelProperties(Tag(63), got), VEXO::ERR_OUT_OF_RANGE);
    EXPECT_EQ(buffer.GetDesiredPixelProperties(Tag(-1), got), VEXO::ERR_OUT_OF_RANGE);
    ASSERT_EQ(buffer.GetDesiredPixelProperties(Tag(1), got), VEXO::RES_OK);
    EXPECT_TRUE(got.rect.IsEmpty());
    EXPECT_EQ(got.flags[0] | got.flags[1] | got.flags[2] | got.flags[3], 0);
}

// ---- Naming ----

TEST(ImageBufferNaming, NameIsThePathTailWithItsSeparator) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"dir/img", "/img"}, {"a\\b/c.qvz", "\\b/c.qvz"}, {"plain.qvz", "plain.qvz"}, {"", ""}};
    CImageBuffer buffer;
    for (const Case& c : cases) {
        buffer.SetPath(c.path);
        EXPECT_STREQ(buffer.GetPath().AsChar(), c.path);
        EXPECT_STREQ(buffer.GetName().AsChar(), c.name) << c.path;
    }
    buffer.SetName("shown");
    EXPECT_STREQ(buffer.GetName().AsChar(), "shown");
    EXPECT_STREQ(buffer.GetPath().AsChar(), "");
}

TEST(ImageBufferNaming, VersionStringAndChecksums) {
    EXPECT_STREQ(CImageBuffer::GetVersionString().AsChar(), "Common_fileformat");
    CImageBuffer::SetVersionString("tool 2.1");
    EXPECT_STREQ(CImageBuffer::GetVersionString().AsChar(), "tool 2.1");
    CImageBuffer::SetVersionString("Common_fileformat");
    CImageBuffer buffer(CImageBuffer::READ_LOAD_PARTS);
    EXPECT_EQ(buffer.GetReadFlags(), CImageBuffer::READ_LOAD_PARTS);
    EXPECT_TRUE(buffer.GetUseChecksums());
    buffer.SetUseChecksums(false);
    EXPECT_FALSE(buffer.GetUseChecksums());
}

// ---- Reading formats this library does not carry ----

TEST(ImageBufferReading, UnrecognisedOrUnbuiltFormatsFailCleanly) {
    CImageBuffer buffer;
    ASSERT_EQ(buffer.AddPart(Tag(1), 1, "keep", 4, 100, CResourceValue::COPY_OWN), VEXO::RES_OK);
    std::array<char, 64> bytes{};
    EXPECT_EQ(buffer.ReadBuffer(bytes.data(), 63), VEXO::ERR_FILE_TRUNCATED);
    EXPECT_EQ(buffer.ReadBuffer(bytes.data(), 64), VEXO::ERR_UNSUPPORTED);
    EXPECT_EQ(buffer.ReadBuffer(nullptr, 64), VEXO::ERR_FILE_TRUNCATED);
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_QVZ);
    EXPECT_EQ(buffer.GetNumParts(), 1u);  // failed detection leaves the parts

    // A PNG is recognised (mode 30, which has no row); its reader refuses the chunks that follow.
    std::memcpy(bytes.data(), "\x89PNG\r\n\x1a\n", 8);
    EXPECT_EQ(buffer.ReadBuffer(bytes.data(), 64), VEXO::ERR_CANNOT_GET_HANDLE);
    EXPECT_EQ(buffer.GetFileMode(), CFileFormat::FILEFORMAT_PNG_READ);
    CText name("unchanged");
    EXPECT_EQ(buffer.GetFileMode(name), VEXO::ERR_LOOKUP_FAILED);
    EXPECT_STREQ(name.AsChar(), "unchanged");
    EXPECT_STREQ(buffer.GetPath().AsChar(), "");

    EXPECT_EQ(buffer.ReadFile("/nonexistent/dir/file.qvz"), VEXO::ERR_CANT_OPEN_FOR_READING);
    EXPECT_EQ(buffer.ReadFile(nullptr), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(buffer.GetNoOfImages("/nonexistent/dir/file.qvz"), 0u);
}

TEST(ImageBufferWriting, ModesWithoutAFormatObject) {
    CImageBuffer buffer;
    buffer.AllowFormat(CFileFormat::FILEFORMAT_BMP_ANN, true);
    ASSERT_EQ(buffer.SetFileMode(CFileFormat::FILEFORMAT_BMP_ANN), VEXO::RES_OK);
    char* block = nullptr;
    unsigned size = 0;
    EXPECT_EQ(buffer.WriteBuffer(&block, size), VEXO::ERR_UNSUPPORTED_TYPE);
    EXPECT_EQ(buffer.WriteFile("/nonexistent/x", CFileFormat::OVERWRITE_REFUSE), VEXO::ERR_UNSUPPORTED_TYPE);
    EXPECT_EQ(block, nullptr);
}

}  // namespace
