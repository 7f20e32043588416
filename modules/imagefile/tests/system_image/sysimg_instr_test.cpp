// The tree nodes bound to a part's record and the part's status nodes.

#include <string>

#include <gtest/gtest.h>

#include <tkv_testing/log_capture.h>

#include "sysimg_test_part.h"

using VEXO::CResourceValue;
using namespace sysimg_test;

namespace {

class SysimgInstr : public SysimgFixture {};

TEST_F(SysimgInstr, MembersStoreTheirFieldWidthAndReadBack) {
    struct Case {
        const char* path;
        CResourceValue written;
        CResourceValue read;
    };
    const Case cases[] = {
        {"testData.u8", CResourceValue(300), CResourceValue(44)},
        {"testData.s8", CResourceValue(-129), CResourceValue(127)},
        {"testData.u16", CResourceValue(70000), CResourceValue(4464)},
        {"testData.s16", CResourceValue(40000), CResourceValue(-25536)},
        {"testData.s32", CResourceValue(-5), CResourceValue(-5)},
        {"testData.f32", CResourceValue(0.1), CResourceValue(static_cast<double>(0.1f))},
        {"testData.f64", CResourceValue(2.5), CResourceValue(2.5)},
    };
    for (const Case& c : cases) {
        const VEXO::OpenedNode node = Open(c.path);
        ASSERT_TRUE(node) << c.path;
        EXPECT_EQ(node->Set(c.written), VEXO::RES_OK) << c.path;
        CResourceValue value;
        ASSERT_EQ(node->Get(value), VEXO::RES_OK) << c.path;
        EXPECT_EQ(value.Compare(c.read), 0) << c.path << " read " << value.GetAsAscii().AsChar();
    }
    EXPECT_EQ(+part->record.u8, 44);
}

TEST_F(SysimgInstr, AnUnchangedWriteMarksThePartOnceUnlessTheFieldWritesAlways) {
    const VEXO::OpenedNode u8 = Open("testData.u8");
    const VEXO::OpenedNode always = Open("testData.always");
    const unsigned before = part->GetChangeCounter();
    ASSERT_EQ(u8->Set(CResourceValue(300)), VEXO::RES_OK);
    ASSERT_EQ(u8->Set(CResourceValue(44)), VEXO::RES_OK);
    EXPECT_EQ(part->GetChangeCounter(), before + 1);
    ASSERT_EQ(always->Set(CResourceValue(7)), VEXO::RES_OK);
    ASSERT_EQ(always->Set(CResourceValue(7)), VEXO::RES_OK);
    EXPECT_EQ(part->GetChangeCounter(), before + 3);
}

TEST_F(SysimgInstr, TextsAreCutToTheFieldAndIdentifiersWantAllTheirHexDigits) {
    const VEXO::OpenedNode text = Open("testData.text");
    ASSERT_EQ(text->Set(CResourceValue("longer than seven")), VEXO::RES_OK);
    EXPECT_STREQ(part->record.text, "longer ");
    CResourceValue value;
    ASSERT_EQ(text->Get(value), VEXO::RES_OK);
    EXPECT_STREQ(value.GetAscii(), "longer ");

    const VEXO::OpenedNode id = Open("testData.id");
    EXPECT_EQ(id->Set(CResourceValue("0123abCD")), VEXO::RES_OK);
    const unsigned before = part->GetChangeCounter();
    // Stored all the same, but refused and not counted as a change.
    EXPECT_EQ(id->Set(CResourceValue("beef")), VEXO::ERR_BAD_DATA);
    EXPECT_STREQ(part->record.id, "beef");
    EXPECT_EQ(id->Set(CResourceValue("0123abCx")), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(part->GetChangeCounter(), before);
}

TEST_F(SysimgInstr, AnArrayIsOneChunkOfItsBytesAndRefusesOtherLengthsWithItsCode) {
    const VEXO::OpenedNode samples = Open("testData.samples");
    ASSERT_TRUE(samples);
    part->record.samples[19] = 0x01020304;
    CResourceValue value;
    ASSERT_EQ(samples->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetSize(), 80u);

    std::int32_t replacement[21] = {};  // one spare element for the over-long write
    replacement[0] = 99;
    EXPECT_EQ(samples->Set(CResourceValue(reinterpret_cast<const char*>(replacement), 79,
                                          CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)),
              VEXO::ERR_BAD_DATA);
    EXPECT_EQ(+part->record.samples[19], 0x01020304);
    // A wrong length is refused before the lock: a writer holding the lock elsewhere does not matter.
    ASSERT_EQ(container.WriteLock(SYSIMG_TYPE_FIRST), VEXO::RES_OK);
    EXPECT_EQ(samples->Set(CResourceValue(reinterpret_cast<const char*>(replacement), 81,
                                          CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)),
              VEXO::ERR_BAD_DATA);
    container.WriteUnlock(SYSIMG_TYPE_FIRST);
    EXPECT_EQ(samples->Set(CResourceValue(reinterpret_cast<const char*>(replacement), 80,
                                          CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)),
              VEXO::RES_OK);
    EXPECT_EQ(+part->record.samples[0], 99);
    EXPECT_EQ(+part->record.samples[19], 0);
}

TEST_F(SysimgInstr, PartStatusNodes) {
    CResourceValue value;
    const VEXO::OpenedNode resetPushed = Open("resetPushed");
    ASSERT_EQ(resetPushed->Set(CResourceValue(true)), VEXO::RES_OK);
    EXPECT_EQ(part->resetCalls, 1u);
    ASSERT_EQ(resetPushed->Get(value), VEXO::RES_OK);
    EXPECT_FALSE(value.GetBool());

    const VEXO::OpenedNode modCount = Open("modCount");
    ASSERT_EQ(modCount->Get(value), VEXO::RES_OK);
    EXPECT_EQ(static_cast<unsigned>(value.GetInt()), part->GetChangeCounter());
    EXPECT_NE(modCount->Set(CResourceValue(5)), VEXO::RES_OK);

    for (const char* name : {"isPushed", "distrPushed", "isInserted", "distrInserted"}) {
        EXPECT_EQ(Open(name)->Get(value), VEXO::RES_OK) << name;
    }
    EXPECT_EQ(Open("isPushed")->Get(value), VEXO::RES_OK);
    EXPECT_FALSE(value.GetBool());
}

TEST_F(SysimgInstr, RawDataReadsAndInsertsTheWholeRecord) {
    const VEXO::OpenedNode raw = Open("rawData");
    part->record.s32 = 1234;
    CResourceValue value;
    ASSERT_EQ(raw->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetSize(), sizeof(TestRecord));
    TestRecord replacement{};
    replacement.s32 = 42;
    EXPECT_EQ(raw->Set(CResourceValue(reinterpret_cast<const char*>(&replacement), sizeof replacement,
                                      CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)),
              VEXO::RES_OK);
    EXPECT_EQ(+part->record.s32, 42);
    EXPECT_EQ(raw->Set(CResourceValue("x", 1, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE)),
              VEXO::ERR_BAD_DATA);
}

TEST_F(SysimgInstr, SubscribingAnEntryIsRefusedAndLogged) {
    tkv_test::LogCapture capture(morva::LogLevel::debug);
    // A plain entry of the image made as a bound node, as the text-comment lists are.
    auto* list = new CResSysimgBase("curr", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(part->GetPartNode(), list), VEXO::RES_OK);
    EXPECT_EQ(list->AddSubscr(VEXO::CResource::RES_SUBSCR_QUEUE, 1, 0, 1, 0, 0, 0, 0),
              VEXO::ERR_RES_WRONG_TYPE);
    bool logged = false;
    for (const std::string& line : capture.Texts()) {
        logged = logged || line.find("ENTRY subscription not allowed. Res:curr") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(SysimgInstr, SubscribedFieldsAreListedWithTheImageRootUntilTheirLastSubscriberGoes) {
    auto* root = dynamic_cast<CSystemImageRoot*>(image->GetTopNode());
    ASSERT_NE(root, nullptr);
    const VEXO::OpenedNode s32 = Open("testData.s32");
    unsigned handle = 0;
    ASSERT_EQ(Bound(s32)->AddCallbackSubscr([](const VEXO::CResource::SubscrMsg&) {}, 1, handle),
              VEXO::RES_OK);
    EXPECT_TRUE(root->IsSubscribed(s32.get()));
    ASSERT_EQ(Bound(s32)->RemoveCallbackSubscr(handle), VEXO::RES_OK);
    EXPECT_FALSE(root->IsSubscribed(s32.get()));
}

TEST(SysimgValueCache, TheAlternativeTransmissionFollowsItsSwitch) {
    VEXO::CServerResourceTree tree;
    VEXO::OpenedNode rootNode(tree.OpenRoot());
    auto* params =
        new VEXO::CServerResource("objectParams", VEXO::CResource::RES_ENTRY, VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(static_cast<VEXO::CServerResource*>(rootNode.get()), params), VEXO::RES_OK);
    constexpr unsigned kAttributes = VEXO::CResource::RES_READ | VEXO::CResource::RES_WRITE;
    auto* transm = new VEXO::CServerResource("extOptTransm", CResourceValue(0.5), kAttributes);
    auto* altVal = new CResImgsValueCache("extOptTransmAltVal", CResourceValue(1.0), kAttributes,
                                          "extOptTransm", "extOptTransmAltActive");
    auto* active = new CResImgsValueResetCache("extOptTransmAltActive", CResourceValue(false), kAttributes,
                                               "extOptTransm", "extOptTransmAltVal", 1.0);
    ASSERT_EQ(VEXO::AddChildAndOpen(params, transm), VEXO::RES_OK);
    const VEXO::OpenedNode holdTransm(transm);
    ASSERT_EQ(VEXO::AddChildAndOpen(params, altVal), VEXO::RES_OK);
    const VEXO::OpenedNode holdAltVal(altVal);
    ASSERT_EQ(VEXO::AddChildAndOpen(params, active), VEXO::RES_OK);
    const VEXO::OpenedNode holdActive(active);

    const auto transmission = [&] { return VEXO::GetResourceValue(*transm).second.GetDouble(); };
    ASSERT_EQ(altVal->Set(CResourceValue(0.8)), VEXO::RES_OK);
    EXPECT_EQ(transmission(), 0.5);  // not active: only remembered
    ASSERT_EQ(active->Set(CResourceValue(true)), VEXO::RES_OK);
    EXPECT_EQ(transmission(), 0.8);
    ASSERT_EQ(altVal->Set(CResourceValue(0.7)), VEXO::RES_OK);
    EXPECT_EQ(transmission(), 0.7);
    ASSERT_EQ(transm->Set(CResourceValue(0.3)), VEXO::RES_OK);
    ASSERT_EQ(active->Set(CResourceValue(true)), VEXO::RES_OK);  // unchanged switch: nothing happens
    EXPECT_EQ(transmission(), 0.3);
    ASSERT_EQ(active->Set(CResourceValue(false)), VEXO::RES_OK);
    EXPECT_EQ(transmission(), 1.0);
}

TEST(SysimgOffsetIntoBuffer, ShowsTheTargetFromItsOffset) {
    VEXO::CServerResourceTree tree;
    VEXO::OpenedNode rootNode(tree.OpenRoot());
    auto* root = static_cast<VEXO::CServerResource*>(rootNode.get());
    auto* buffer = new VEXO::CServerResource(
        "bufferQVZ", CResourceValue("0123456789", 10, CResourceValue::COPY_OWN, CResourceValue::HINT_NONE, 7),
        VEXO::CResource::RES_DEFAULT);
    ASSERT_EQ(VEXO::AddChild(root, buffer), VEXO::RES_OK);
    auto* near = new CResOffsetIntoBuffer("near", buffer, 4, VEXO::CResource::RES_READ_WORLD);
    auto* far = new CResOffsetIntoBuffer("far", buffer, 11, VEXO::CResource::RES_READ_WORLD);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, near), VEXO::RES_OK);
    const VEXO::OpenedNode holdNear(near);
    ASSERT_EQ(VEXO::AddChildAndOpen(root, far), VEXO::RES_OK);
    const VEXO::OpenedNode holdFar(far);
    CResourceValue value;
    ASSERT_EQ(near->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetSize(), 6u);
    EXPECT_EQ(value.GetRevision(), 7u);
    EXPECT_EQ(far->Get(value), VEXO::ERR_BAD_OFFSET);
}

}  // namespace
