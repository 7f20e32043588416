// The descriptor-table walks of the part base: record subtrees, status nodes and dumps.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysimg_test_part.h"

using VEXO::CResource;
using VEXO::CResourceValue;
using namespace sysimg_test;

namespace {

class PartMeta : public SysimgFixture {};

TEST_F(PartMeta, TheSubtreeHasOneNodePerFieldAndSkipsPadding) {
    const VEXO::OpenedNode subtree = Open("testData");
    ASSERT_TRUE(subtree);
    EXPECT_EQ(subtree->GetChildCount(), 12);
    VEXO::OpenedNode pad;
    EXPECT_NE(subtree->OpenChild(VEXO::CResourcePath(SI_PAD_NAME), pad.out()), VEXO::RES_OK);
    // One f64 field is persistent, so is the subtree (not its other fields).
    EXPECT_TRUE(subtree->IsPersistent());
    EXPECT_TRUE(Open("testData.f64")->IsPersistent());
    EXPECT_FALSE(Open("testData.s32")->IsPersistent());
    EXPECT_FALSE(Open("testData.u32")->IsSetSupported());
    EXPECT_TRUE(Open("testData.s32")->IsSetSupported());

    // Offsets run over the padding: the field after it reads its own bytes.
    part->record.samples[0] = 0x11223344;
    part->record.always = -9;
    CResourceValue value;
    ASSERT_EQ(Open("testData.always")->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), -9);
    ASSERT_EQ(Open("testData.samples")->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetSize(), 80u);

    // A text field of 8 bytes takes at most 7 characters.
    ASSERT_EQ(Open("testData.text")->Get(value), VEXO::RES_OK);
    unsigned limit = 0;
    ASSERT_EQ(value.GetLimits(limit), VEXO::RES_OK);
    EXPECT_EQ(limit, 7u);
}

TEST_F(PartMeta, EmptyAndNonPersistentTablesAndAPartWithoutNode) {
    constexpr SI_STRUCT_METADATA_T kEmpty[] = {{nullptr, 0, 0, 0}};
    constexpr SI_STRUCT_METADATA_T kPlain[] = {{"a", SI_SLONG, SI_FLAG_WRITE, 0}, {nullptr, 0, 0, 0}};
    VEXO::CServerResource* empty = nullptr;
    ASSERT_EQ(part->CreateSubtree(0, CSystemImagePart::LOCK_SYSIMG_LOCK, "empty", kEmpty, &empty),
              VEXO::RES_OK);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetChildCount(), 0);
    EXPECT_FALSE(empty->IsPersistent());
    empty->Close();
    VEXO::CServerResource* plain = nullptr;
    ASSERT_EQ(part->CreateSubtree(4, CSystemImagePart::LOCK_SYSIMG_LOCK, "plain", kPlain, &plain),
              VEXO::RES_OK);
    EXPECT_FALSE(plain->IsPersistent());
    plain->Close();
    // A duplicate name fails the subtree and leaves the out argument alone.
    VEXO::CServerResource* again = nullptr;
    EXPECT_EQ(part->CreateSubtree(0, CSystemImagePart::LOCK_SYSIMG_LOCK, "plain", kPlain, &again),
              VEXO::ERR_RES_NOT_UNIQUE);
    EXPECT_EQ(again, nullptr);

    TestPart loose;
    VEXO::CServerResource* none = reinterpret_cast<VEXO::CServerResource*>(&loose);
    EXPECT_EQ(loose.CreateSubtree(0, CSystemImagePart::LOCK_SYSIMG_LOCK, "x", kPlain, &none), VEXO::RES_OK);
    EXPECT_EQ(none, reinterpret_cast<VEXO::CServerResource*>(&loose));
    EXPECT_EQ(loose.CreatePart(CSystemImagePart::LOCK_NOTIFY_LOCK, CSystemImagePart::FORCE_COPY_NO),
              VEXO::RES_OK);
}

TEST_F(PartMeta, CreatePartAddsTheStatusNodesInOrder) {
    const char* expected[] = {"rawData",     "modCount",   "isPushed",     "distrPushed",
                              "resetPushed", "isInserted", "distrInserted"};
    for (const char* name : expected) {
        EXPECT_TRUE(Open(name)) << name;
    }
}

TEST(PartMetaDump, DumpLinesOfScalarsArraysAndTexts) {
    struct Case {
        SI_STRUCT_METADATA_T entry;
        std::vector<unsigned char> bytes;
        std::vector<std::string> lines;
    };
    const double twoDoubles[] = {1.5, -2.25};
    std::vector<unsigned char> doubles(sizeof twoDoubles);
    std::memcpy(doubles.data(), twoDoubles, sizeof twoDoubles);
    const Case cases[] = {
        {{"level", SI_SLONG, 0, 0}, {0xFB, 0xFF, 0xFF, 0xFF}, {"\tSLONG level = -5"}},
        {{"valid", SI_USHORT, 0, 3}, {1, 0, 2, 0, 3, 0}, {"\tUSHORT valid[3] = {", "\t1,", "\t2,", "\t3}"}},
        {{"pair", SI_DOUBLE, 0, 2}, doubles, {"\tdouble pair[2] = {", "\t1.500000,", "\t-2.250000}"}},
        {{"c", SI_SCHAR, 0, 0}, {0xFF}, {"\tSCHAR c = -1"}},
        {{"u", SI_UCHAR, 0, 1}, {0xFF}, {"\tUCHAR u = 255"}},
        {{"name", SI_ASCII, 0, 4}, {'a', 'b', 'c', 'd'}, {"\tascii name = abcd"}},
        {{SI_PAD_NAME, SI_UCHAR, 0, 0}, {0}, {"\tUCHAR ***PAD*** = 0"}},
        {{"odd", 42, 0, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        const SI_STRUCT_METADATA_T table[] = {c.entry, {nullptr, 0, 0, 0}};
        std::vector<unsigned char> record = c.bytes;
        record.resize(record.size() + 8);
        gPrinted.clear();
        TestPart dumper;
        EXPECT_EQ(dumper.PrintData(1, reinterpret_cast<char*>(record.data()), table, Capture), VEXO::RES_OK);
        EXPECT_EQ(gPrinted, c.lines) << c.entry.name;
    }
}

TEST(PartMetaDump, OffsetsFollowTheEntriesAndTheDefaultPrinterCanBeReplaced) {
    const SI_STRUCT_METADATA_T table[] = {
        {"a", SI_UCHAR, 0, 0}, {SI_PAD_NAME, SI_SLONG, 0, 2}, {"b", SI_SSHORT, 0, 0}, {nullptr, 0, 0, 0}};
    unsigned char record[11] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF};
    gPrinted.clear();
    const CSystemImagePart::Printer previous = CSystemImagePart::mDoPrint;
    CSystemImagePart::mDoPrint = Capture;
    TestPart dumper;
    dumper.PrintData(0, reinterpret_cast<char*>(record), table, nullptr);
    CSystemImagePart::mDoPrint = previous;
    ASSERT_EQ(gPrinted.size(), 5u);
    EXPECT_EQ(gPrinted.front(), "UCHAR a = 7");
    EXPECT_EQ(gPrinted.back(), "SSHORT b = -2");
}

}  // namespace
