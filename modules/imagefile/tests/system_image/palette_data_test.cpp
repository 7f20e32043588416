// The palette part in a standalone image: revisions and byte orders of its record, the default palette it
// falls back to, push and pop, and its "readFile" and "colors" nodes.

#include <imagefile/system_image/palette_data.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imagefile/radiometry/palette.h>
#include <imagefile/system_image/system_image_container.h>
#include <tkv_testing/temp_folder.h>
#include <vexo/opened_node.h>
#include <vexo/system_config.h>

namespace {

using Bytes = std::vector<unsigned char>;

// A record of the given colours (3 bytes each) with a header in host order.
Bytes Record(const Bytes& colors, std::uint8_t reversed = 0) {
    PALETTE_DATA_T header{};
    header.noOfColors = static_cast<std::uint16_t>(colors.size() / 3);
    header.reversed = reversed;
    header.useUnderOverflow = 1;
    header.swapPattern = 0x0035;
    std::strcpy(header.filename, "test");
    // Sized once: growing the vector by the colours trips GCC 12's array-bounds check in release builds.
    Bytes bytes(sizeof header + colors.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    std::copy(colors.begin(), colors.end(), bytes.begin() + sizeof header);
    return bytes;
}

VEXO::CResourceValue Value(const Bytes& bytes, unsigned revision) {
    return VEXO::CResourceValue(reinterpret_cast<const char*>(bytes.data()),
                                static_cast<unsigned>(bytes.size()), VEXO::CResourceValue::COPY_OWN,
                                VEXO::CResourceValue::HINT_NONE, revision);
}

Bytes Held(const CPaletteData& part) {
    const auto* bytes = static_cast<const unsigned char*>(part.GetDataBlockBasePtr());
    return Bytes(bytes, bytes + part.GetDataBlockSize());
}

Bytes DefaultRecord() {
    VEXO::CPalette palette;
    EXPECT_EQ(palette.DefaultRamp(), VEXO::RES_OK);
    const auto* bytes = reinterpret_cast<const unsigned char*>(palette.GetPaletteData());
    return Bytes(bytes, bytes + records::PaletteDataSize(palette.GetPaletteData()->noOfColors));
}

class PaletteDataPart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        part = dynamic_cast<CPaletteData*>(container.GetCurrentSysimg()->GetPart(SYSIMG_PALETTE_DATA));
        ASSERT_NE(part, nullptr);
        ASSERT_TRUE(part->IsInitialized());
    }

    VEXO::RESULT Insert(const Bytes& bytes, unsigned revision) {
        VEXO::CResourceValue value = Value(bytes, revision);
        return part->InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
    }
    VEXO::OpenedNode Open(const char* path) const {
        VEXO::OpenedNode node;
        EXPECT_EQ(part->GetPartNode()->OpenChild(VEXO::CResourcePath(path), node.out()), VEXO::RES_OK)
            << path;
        return node;
    }

    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    CPaletteData* part = nullptr;
};

TEST_F(PaletteDataPart, StartsWithTheDefaultPaletteAndTheColorsNodeReadsItsTable) {
    EXPECT_EQ(Held(*part), DefaultRecord());
    VEXO::CResourceValue colors;
    ASSERT_EQ(Open("paletteData.colors")->Get(colors), VEXO::RES_OK);
    EXPECT_EQ(colors.GetRevision(), 105u);
    const Bytes table = DefaultRecord();
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    ASSERT_EQ(colors.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE),
              VEXO::RES_OK);
    EXPECT_EQ(Bytes(bytes, bytes + size), Bytes(table.begin() + 112, table.end()));

    VEXO::CResourceValue value;
    ASSERT_EQ(Open("paletteData.noOfColors")->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), static_cast<int>(VEXO::CPalette::kBuiltInColors));
}

TEST_F(PaletteDataPart, OlderRevisionsExchangeTheColorBytes) {
    const Bytes colors{16, 1, 2, 235, 3, 4};
    struct Case {
        unsigned revision;
        Bytes stored;
        std::uint8_t useUnderOverflow;
    };
    const Case cases[] = {{103, {16, 2, 1, 235, 4, 3}, 3}, {104, {16, 2, 1, 235, 4, 3}, 1}, {105, colors, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(Insert(Record(colors), c.revision), VEXO::RES_OK) << c.revision;
        const Bytes held = Held(*part);
        EXPECT_EQ(Bytes(held.begin() + 112, held.end()), c.stored) << c.revision;
        EXPECT_EQ(part->GetPaletteData()->useUnderOverflow, c.useUnderOverflow) << c.revision;
    }
}

TEST_F(PaletteDataPart, UnusableRecordsFallBackToTheDefaultOrKeepThePalette) {
    const Bytes mine = Record({1, 2, 3});
    const Bytes tooShort(111, 0);
    for (const auto& [bytes, revision] :
         {std::pair{tooShort, 105u}, std::pair{mine, 106u}, std::pair{Bytes{}, 105u}}) {
        ASSERT_EQ(Insert(mine, 105), VEXO::RES_OK);
        EXPECT_EQ(Insert(bytes, revision), VEXO::ERR_BAD_DATA);
        EXPECT_EQ(Held(*part), DefaultRecord()) << revision;
    }
    // Size and noOfColors disagree: refused, the palette stays.
    ASSERT_EQ(Insert(mine, 105), VEXO::RES_OK);
    Bytes lying = Record(Bytes(3 * 224, 7));
    lying[0] = 100;
    lying[1] = 0;
    EXPECT_EQ(Insert(lying, 105), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(Held(*part), mine);
}

TEST_F(PaletteDataPart, ABigEndianHeaderIsSwappedButNotItsColors) {
    Bytes bytes = Record(Bytes(3 * 224, 9));
    const std::uint8_t big[] = {0x00, 0xE0};  // noOfColors 224, big-endian
    std::memcpy(bytes.data(), big, 2);
    bytes[28] = 0x00;
    bytes[29] = 0x35;
    ASSERT_EQ(Insert(bytes, 105), VEXO::RES_OK);
    EXPECT_EQ(part->GetPaletteData()->noOfColors, 224);
    EXPECT_EQ(part->GetPaletteData()->swapPattern, 0x0035);
    EXPECT_EQ(part->GetPaletteColors()[0], 9);
    // Once in host order, it reads the same again.
    const Bytes held = Held(*part);
    ASSERT_EQ(Insert(held, 105), VEXO::RES_OK);
    EXPECT_EQ(Held(*part), held);
}

TEST_F(PaletteDataPart, ExtractsRevision105Or104AndRefusesOthers) {
    const Bytes mine = Record({16, 1, 2, 235, 3, 4}, 1);
    ASSERT_EQ(Insert(mine, 105), VEXO::RES_OK);
    VEXO::CResourceValue current(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(part->ExtractDataBlock(current, 0, 0), VEXO::RES_OK);
    EXPECT_EQ(current.GetRevision(), 105u);

    VEXO::CResourceValue old(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    ASSERT_EQ(part->ExtractDataBlock(old, 104, 0), VEXO::RES_OK);
    EXPECT_EQ(old.GetRevision(), 104u);
    ASSERT_EQ(part->InsertDataBlock(old, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);
    EXPECT_EQ(Held(*part), mine);

    VEXO::CResourceValue other(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    EXPECT_EQ(part->ExtractDataBlock(other, 103, 0), VEXO::ERR_BAD_DATA);
}

TEST_F(PaletteDataPart, PopRestoresThePushedPalette) {
    EXPECT_EQ(part->Pop(), VEXO::ERR_WRONG_STATE);
    const Bytes mine = Record({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(Insert(mine, 105), VEXO::RES_OK);
    container.GetCurrentSysimg()->SetDistrState(2);  // a push counts within a distribution period
    ASSERT_EQ(part->Push(), VEXO::RES_OK);
    ASSERT_EQ(Insert(Record({9, 9, 9}), 105), VEXO::RES_OK);
    ASSERT_EQ(part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(Held(*part), mine);
}

class PaletteReadFile : public PaletteDataPart {
protected:
    void SetUp() override {
        setSysPath(folder.path().c_str());
        PaletteDataPart::SetUp();
    }
    void TearDown() override { setSysPath(oldSysPath.c_str()); }

    void WritePalette(const std::string& name, const std::string& text) const {
        std::ofstream(folder.file(name)) << text;
    }
    std::string NodeValue() {
        VEXO::CResourceValue value;
        EXPECT_EQ(Open("readFile")->Get(value), VEXO::RES_OK);
        return value.GetAscii();
    }

    const std::string oldSysPath = getSysPath();
    tkv_test::TempFolder folder;
};

TEST_F(PaletteReadFile, LoadsANamedPaletteFromThePaletteFolderKeepingTheSettings) {
    WritePalette("two.pal", "[noOfColors]\n2\n[palette]\n10,20,30\n40,50,60\n");
    ASSERT_EQ(Open("paletteData.reversed")->Set(VEXO::CResourceValue(1)), VEXO::RES_OK);
    ASSERT_EQ(Open("paletteData.useUnderOverflow")->Set(VEXO::CResourceValue(2)), VEXO::RES_OK);

    EXPECT_EQ(Open("readFile")->Set(VEXO::CResourceValue("two")), VEXO::RES_OK);
    EXPECT_EQ(NodeValue(), "two");
    EXPECT_EQ(part->GetPaletteData()->noOfColors, 2);
    EXPECT_STREQ(part->GetPaletteData()->filename, "two");
    EXPECT_EQ(part->GetPaletteData()->reversed, 1);
    EXPECT_EQ(part->GetPaletteData()->useUnderOverflow, 2);

    EXPECT_EQ(Open("readFile")->Set(VEXO::CResourceValue("(default)")), VEXO::RES_OK);
    EXPECT_EQ(part->GetPaletteData()->noOfColors, VEXO::CPalette::kBuiltInColors);
    EXPECT_EQ(part->GetPaletteData()->reversed, 1);
    EXPECT_EQ(part->GetPaletteData()->useUnderOverflow, 2);
}

TEST_F(PaletteReadFile, RefusesMissingFilesAndNamesOutsideThePaletteFolder) {
    // Even a file in the palette folder is not read when named by a path.
    WritePalette("inside.pal", "[noOfColors]\n1\n[palette]\n1,2,3\n");
    const std::string outside = folder.file("inside.pal");
    const Bytes before = Held(*part);
    for (const char* name : {"missing", "../inside.pal", "sub/inside.pal", outside.c_str(), "..", ""}) {
        EXPECT_EQ(Open("readFile")->Set(VEXO::CResourceValue(name)), VEXO::ERR_CANT_READ_FILE) << name;
        EXPECT_EQ(NodeValue(), "(default)") << name;
        EXPECT_EQ(Held(*part), before) << name;
    }
}

}  // namespace
