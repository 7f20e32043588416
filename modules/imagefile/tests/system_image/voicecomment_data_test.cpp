// The voice-comment part: the record as it came, its header in host order, owned once.

#include <imagefile/system_image/voicecomment_data.h>

#include <imagefile/records/byte_order.h>

#include <cstring>
#include <utility>

#include <vexo/opened_node.h>
#include <vexo/server_resource_tree.h>

#include "part_test_support.h"

namespace {

using part_test::Bytes;

// A header with format and the sound bytes 1..soundSize, in host order or with the header turned.
Bytes VoiceRecord(std::uint16_t format, std::size_t soundSize, bool otherOrder = false) {
    VOICE_COMMENT_HDR_T header{records::kSwapPattern, format, {9, 9, 9, 9}};
    Bytes bytes(sizeof header + soundSize);
    std::memcpy(bytes.data(), &header, sizeof header);
    if (otherOrder) {
        std::swap(bytes[0], bytes[1]);
        std::swap(bytes[2], bytes[3]);
    }
    for (std::size_t i = 0; i < soundSize; ++i) {
        bytes[sizeof header + i] = static_cast<char>(i + 1);
    }
    return bytes;
}

struct Voice : part_test::TreelessPart<CVoiceCommentData> {
    Voice() : TreelessPart(SYSIMG_VOICE_COMMENT_DATA) {}
    std::uint16_t Format() const {
        const auto* header = static_cast<const VOICE_COMMENT_HDR_T*>(part->GetDataBlockBasePtr());
        return header != nullptr ? header->format : 0xFFFF;
    }
};

TEST(VoiceCommentData, EitherByteOrderIsReadIntoHostOrderWithTheSoundUntouched) {
    for (const bool otherOrder : {false, true}) {
        Voice v;
        ASSERT_EQ(v.Insert(VoiceRecord(2, 5, otherOrder)), VEXO::RES_OK) << otherOrder;
        EXPECT_EQ(v.Format(), 2) << otherOrder;
        EXPECT_EQ(v.part->GetDataBlockSize(), 13u);
        // Host order throughout, padding and sound as they came: a second reading changes nothing.
        EXPECT_EQ(v.Extract(), VoiceRecord(2, 5)) << otherOrder;
        ASSERT_EQ(v.Insert(v.Extract()), VEXO::RES_OK);
        EXPECT_EQ(v.Extract(), VoiceRecord(2, 5)) << otherOrder;
    }
}

TEST(VoiceCommentData, RefusedRecordsKeepThePreviousOneAndAHeaderAloneEmptiesThePart) {
    Voice v;
    ASSERT_EQ(v.Insert(VoiceRecord(1, 3)), VEXO::RES_OK);
    EXPECT_EQ(v.Insert(Bytes(7, 0x35)), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(v.Insert(VoiceRecord(2, 3), 99), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(v.Insert(VoiceRecord(2, 3), 200), VEXO::ERR_BAD_DATA);
    EXPECT_EQ(v.Extract(), VoiceRecord(1, 3));

    EXPECT_EQ(v.Insert(VoiceRecord(2, 0)), VEXO::RES_OK);
    EXPECT_EQ(v.part->GetDataBlockBasePtr(), nullptr);
    EXPECT_EQ(v.part->GetDataBlockSize(), 0u);
    EXPECT_TRUE(v.Extract().empty());
}

TEST(VoiceCommentData, PushMovesTheRecordAsideAndPopBringsItBack) {
    Voice v;
    EXPECT_EQ(v.part->Pop(), VEXO::ERR_WRONG_STATE);
    ASSERT_EQ(v.Insert(VoiceRecord(1, 4)), VEXO::RES_OK);
    ASSERT_EQ(v.part->Push(), VEXO::RES_OK);
    EXPECT_TRUE(v.Extract().empty());
    ASSERT_EQ(v.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(v.Extract(), VoiceRecord(1, 4));

    // A second push replaces the saved record (the first is freed: the leak checker watches), and an
    // insert while pushed is dropped by the pop.
    ASSERT_EQ(v.part->Push(), VEXO::RES_OK);
    ASSERT_EQ(v.Insert(VoiceRecord(2, 6)), VEXO::RES_OK);
    ASSERT_EQ(v.part->Push(), VEXO::RES_OK);
    ASSERT_EQ(v.Insert(VoiceRecord(3, 2)), VEXO::RES_OK);
    ASSERT_EQ(v.part->Pop(), VEXO::RES_OK);
    EXPECT_EQ(v.Extract(), VoiceRecord(2, 6));

    ASSERT_EQ(v.part->SetInvalid(), VEXO::RES_OK);
    EXPECT_TRUE(v.Extract().empty());
}

TEST(VoiceCommentData, AnnotationBuildsAZeroHeaderAndCapsTheFormat) {
    Voice v;
    const unsigned char sound[] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(v.part->SetAnnotation(sound, sizeof sound, 7), VEXO::RES_OK);
    EXPECT_EQ(v.Extract().size(), 11u);
    EXPECT_EQ(v.Format(), 3);
    const auto* header = static_cast<const VOICE_COMMENT_HDR_T*>(v.part->GetDataBlockBasePtr());
    EXPECT_EQ(header->endianTest, 0);
    EXPECT_EQ(std::memcmp(static_cast<const char*>(v.part->GetDataBlockBasePtr()) + 8, sound, 3), 0);
    ASSERT_EQ(v.part->SetAnnotation(sound, 3, 1), VEXO::RES_OK);
    EXPECT_EQ(v.Format(), 1);

    // No sound: the header alone empties the part and is no failure.
    ASSERT_EQ(v.part->SetAnnotation(nullptr, 0, 2), VEXO::RES_OK);
    EXPECT_EQ(v.part->GetDataBlockSize(), 0u);
    EXPECT_EQ(v.part->SetAnnotation(nullptr, 4, 2), VEXO::ERR_BAD_PARAMETER);
}

TEST(VoiceCommentData, HeaderLeavesAreReadOnly) {
    VEXO::CServerResourceTree tree;
    CSystemImageContainer container{&tree};
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    auto* part =
        dynamic_cast<CVoiceCommentData*>(container.GetCurrentSysimg()->GetPart(SYSIMG_VOICE_COMMENT_DATA));
    ASSERT_NE(part, nullptr);
    VEXO::CResourceValue record = part_test::RecordValue(VoiceRecord(1, 2, true));
    ASSERT_EQ(part->InsertDataBlock(record, CSystemImagePart::LOCK_NOTIFY_NONE), VEXO::RES_OK);

    VEXO::OpenedNode format;
    ASSERT_EQ(
        tree.OpenResource(".image.sysimgInstances.main.voiceComments.voiceCommentData.format", format.out()),
        VEXO::RES_OK);
    VEXO::CResourceValue value;
    ASSERT_EQ(format->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 1);
    EXPECT_NE(format->Set(VEXO::CResourceValue(2)), VEXO::RES_OK);
    VEXO::OpenedNode test;
    ASSERT_EQ(tree.OpenResource(".image.sysimgInstances.main.voiceComments.voiceCommentData.endianTest",
                                test.out()),
              VEXO::RES_OK);
    ASSERT_EQ(test->Get(value), VEXO::RES_OK);
    EXPECT_EQ(value.GetInt(), 0x35);
}

}  // namespace
