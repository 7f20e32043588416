// The unknown-tags part and the keeping of records no part took.

#include "../../src/system_image/unknown_data.h"

#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/system_image/system_image_container.h>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<char>;

Bytes BytesOf(const VEXO::CResourceValue& value) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    return bytes != nullptr ? Bytes(bytes, bytes + size) : Bytes();
}

void AddRecord(VEXO::CImageBuffer& buffer, int tag, const Bytes& bytes, unsigned revision = 100,
               std::uint16_t subTag = 1) {
    ASSERT_EQ(buffer.AddPart(static_cast<QVZ_TAG_MAIN_T>(tag), subTag, bytes.data(),
                             static_cast<unsigned>(bytes.size()), revision, VEXO::CResourceValue::COPY_OWN),
              VEXO::RES_OK);
}

struct StandaloneImage {
    CSystemImageContainerTreeless container;
    CSystemImage* image = nullptr;
    CUnknownData* unknown = nullptr;
    StandaloneImage() {
        EXPECT_EQ(container.InitStandalone({}), VEXO::RES_OK);
        image = container.GetCurrentSysimg();
        unknown = image->GetUnknownData();
    }
};

TEST(UnknownData, InsertNeedsAPushAndExtractGivesTheRecordBack) {
    StandaloneImage s;
    const Bytes record(12, 'x');
    VEXO::CResourceValue value(record.data(), 12, VEXO::CResourceValue::COPY_OWN,
                               VEXO::CResourceValue::HINT_NONE, 100);
    EXPECT_EQ(s.unknown->InsertDataBlock(value, static_cast<QVZ_TAG_MAIN_T>(0x20), 1,
                                         CSystemImagePart::LOCK_NOTIFY_NONE),
              VEXO::ERR_WRONG_STATE);
    EXPECT_EQ(s.unknown->GetBuffer().GetNumParts(), 0u);

    s.image->SetDistrState(1);
    ASSERT_EQ(s.unknown->Push(), VEXO::RES_OK);
    ASSERT_EQ(s.unknown->InsertDataBlock(value, static_cast<QVZ_TAG_MAIN_T>(0x20), 1,
                                         CSystemImagePart::LOCK_NOTIFY_NONE),
              VEXO::RES_OK);
    ASSERT_EQ(s.unknown->InsertDataBlock(value, static_cast<QVZ_TAG_MAIN_T>(0x20), 2,
                                         CSystemImagePart::LOCK_NOTIFY_NONE),
              VEXO::RES_OK);
    VEXO::CResourceValue empty(nullptr, 0, VEXO::CResourceValue::COPY_OWN, VEXO::CResourceValue::HINT_NONE,
                               100);
    EXPECT_EQ(s.unknown->InsertDataBlock(empty, static_cast<QVZ_TAG_MAIN_T>(0x20), 1,
                                         CSystemImagePart::LOCK_NOTIFY_NONE),
              VEXO::ERR_BAD_DATA);

    VEXO::CResourceValue out(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    QVZ_TAG_MAIN_T tag{};
    std::uint16_t subTag = 0;
    ASSERT_EQ(s.unknown->ExtractDataBlock(0, out, tag, subTag), VEXO::RES_OK);
    EXPECT_EQ(BytesOf(out), record);
    EXPECT_EQ(out.GetRevision(), 100u);
    EXPECT_EQ(static_cast<int>(tag), 0x20);
    EXPECT_EQ(subTag, 1);
    ASSERT_EQ(s.unknown->ExtractDataBlock(1, out, tag, subTag), VEXO::RES_OK);
    EXPECT_EQ(subTag, 2);  // same tag twice: both kept, in order
    VEXO::CResourceValue untouched(7);
    EXPECT_EQ(s.unknown->ExtractDataBlock(2, untouched, tag, subTag), VEXO::ERR_BAD_POINTER);
    EXPECT_EQ(untouched.GetInt(), 7);

    EXPECT_EQ(s.unknown->Pop(), VEXO::RES_OK);
    EXPECT_EQ(s.unknown->ExtractDataBlock(0, out, tag, subTag), VEXO::ERR_BAD_POINTER);
    s.image->SetDistrState(2);
    EXPECT_EQ(s.unknown->Pop(), VEXO::ERR_WRONG_STATE);
}

TEST(UnknownData, InsertBufferKeepsUnclaimedRecordsAndExtractAppendsThem) {
    StandaloneImage s;
    VEXO::CImageBuffer buffer;
    AddRecord(buffer, 99, Bytes(20, 'u'), 7, 3);
    AddRecord(buffer, 34, Bytes(16, 'p'), 104);  // palette: its part class is not built
    AddRecord(buffer, 1, Bytes(40, 'i'));        // infrared pixels of another size than announced
    ASSERT_EQ(s.container.RecallBuffer(buffer, SYSIMG_TYPE_FIRST, true), VEXO::RES_OK);
    // No part took them: they stay in the buffer and are kept once.
    EXPECT_EQ(buffer.GetNumParts(), 3u);
    ASSERT_EQ(s.unknown->GetBuffer().GetNumParts(), 3u);

    // InsertUnknown empties the buffer of tagged records without keeping them twice.
    s.image->Push();
    EXPECT_EQ(s.image->InsertUnknown(buffer), VEXO::RES_OK);
    EXPECT_EQ(buffer.GetNumParts(), 0u);
    EXPECT_EQ(s.unknown->GetBuffer().GetNumParts(), 3u);

    VEXO::CImageBuffer out;
    ASSERT_EQ(s.image->ExtractToBuffer(out, EXTRACT_RADIOMETRIC, 0), VEXO::RES_OK);
    // The parts' records first in slot order, then the kept records as they came. The palette part writes
    // a record of its own: its kept copy is dropped, a file holds one record of a tag.
    const unsigned n = out.GetNumParts();
    ASSERT_GE(n, 4u);
    EXPECT_EQ(out.GetPartTag(0), 32u);
    const std::uint32_t kept[] = {99, 1};
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(out.GetPartTag(n - 2 + i), kept[i]);
    }
    unsigned palettes = 0;
    for (unsigned i = 0; i < n; ++i) {
        palettes += out.GetPartTag(i) == 34 ? 1 : 0;
    }
    EXPECT_EQ(palettes, 1u);
    EXPECT_EQ(s.unknown->GetBuffer().GetNumParts(), 2u);
    EXPECT_EQ(out.GetPartSubtag(n - 2), 3);
    VEXO::CResourceValue* first = nullptr;
    ASSERT_EQ(out.GetPartValue(n - 2, first), VEXO::RES_OK);
    EXPECT_EQ(first->GetRevision(), 7u);
    EXPECT_EQ(BytesOf(*first), Bytes(20, 'u'));

    // Kept records belong to the radiometric image only.
    VEXO::CImageBuffer visual;
    ASSERT_EQ(s.image->ExtractToBuffer(visual, EXTRACT_VISUAL, 0), VEXO::RES_OK);
    for (unsigned i = 0; i < visual.GetNumParts(); ++i) {
        EXPECT_NE(visual.GetPartTag(i), 99u);
    }

    // A new recall starts afresh.
    VEXO::CImageBuffer none;
    ASSERT_EQ(s.container.RecallBuffer(none, SYSIMG_TYPE_FIRST, true), VEXO::RES_OK);
    EXPECT_EQ(s.unknown->GetBuffer().GetNumParts(), 0u);
}

}  // namespace
