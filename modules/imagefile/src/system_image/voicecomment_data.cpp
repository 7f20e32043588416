// The voice-comment part: an owned copy of the record, its header turned to host order when needed.

#include <imagefile/system_image/voicecomment_data.h>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include <imagefile/records/byte_order.h>
#include <imagefile/records/endian_swap_struct.h>
#include <imagefile/records/revision.h>
#include <vexo/server_resource.h>

using VEXO::CResourceValue;
using VEXO::RESULT;

CVoiceCommentData::~CVoiceCommentData() = default;

RESULT CVoiceCommentData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                               const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                               CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    Free();
    mPushed.reset();
    mPushedSize = 0;
    RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    VEXO::CServerResource* subtree = nullptr;
    result |=
        CreateSubtree(0, LOCK_SYSIMG_LOCK, "voiceCommentData", records::kMetaVoiceCommentData, &subtree);
    VEXO::CloseServerResource(subtree);
    return result;
}

RESULT CVoiceCommentData::Unload() {
    Free();
    return VEXO::RES_OK;
}

void CVoiceCommentData::Free() {
    mRecord.reset();
    mSize = 0;
}

RESULT CVoiceCommentData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    const unsigned size = value.GetSize();
    if (!records::IsRecordRevisionInRange(value.GetRevision()) || size < sizeof(VOICE_COMMENT_HDR_T)) {
        return VEXO::ERR_BAD_DATA;
    }
    Free();
    RESULT result = VEXO::RES_OK;
    if (size > sizeof(VOICE_COMMENT_HDR_T)) {
        char* copy = nullptr;
        unsigned copied = 0;
        unsigned revision = 0;
        result = value.GetTransparent(&copy, copied, revision, CResourceValue::COPY_OWN);
        std::unique_ptr<char[]> owned(copy);
        // The copy is what gets read: its own size decides, not the one asked before.
        if (result == VEXO::RES_OK && (owned == nullptr || copied < sizeof(VOICE_COMMENT_HDR_T))) {
            result = VEXO::ERR_BAD_DATA;
        }
        if (result == VEXO::RES_OK) {
            auto* bytes = reinterpret_cast<unsigned char*>(owned.get());
            if (records::RecordMarkerIsOtherOrder(bytes, copied, offsetof(VOICE_COMMENT_HDR_T, endianTest))) {
                EndianSwapStruct(bytes, copied, records::kMetaVoiceCommentData);
            }
            mRecord = std::move(owned);
            mSize = copied;
        }
    }
    UpdateInsertCount();
    Updated(nullptr);
    return result;
}

RESULT CVoiceCommentData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                           EXTRACT_STATE_T /*state*/) {
    if (value.Type() != CResourceValue::RES_VAL_TRANSPARENT) {
        value.SetType(CResourceValue::RES_VAL_TRANSPARENT);
    }
    return value.Set(mRecord.get(), mSize, CResourceValue::COPY_OWN, records::kVoiceCommentRevision);
}

RESULT CVoiceCommentData::SetAnnotation(const unsigned char* sound, std::size_t size, std::uint16_t format) {
    constexpr std::uint16_t kMaxFormat = 3;
    constexpr std::size_t kHeader = sizeof(VOICE_COMMENT_HDR_T);
    if (size > 0xFFFFFFFFu - kHeader || (sound == nullptr && size != 0)) {
        return VEXO::ERR_BAD_PARAMETER;
    }
    std::vector<char> block(kHeader + size, 0);
    if (size != 0) {
        std::memcpy(block.data() + kHeader, sound, size);
    }
    CResourceValue value(block.data(), static_cast<unsigned>(block.size()), CResourceValue::COPY_REFERENCE,
                         CResourceValue::HINT_NONE, records::kVoiceCommentRevision);
    const RESULT result = InsertDataBlock(value, LOCK_NOTIFY_NONE);
    if (result == VEXO::RES_OK && mRecord != nullptr) {
        const std::uint16_t capped = format < kMaxFormat ? format : kMaxFormat;
        std::memcpy(mRecord.get() + offsetof(VOICE_COMMENT_HDR_T, format), &capped, sizeof capped);
    }
    return result;
}

RESULT CVoiceCommentData::SetInvalid() {
    Free();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CVoiceCommentData::Push() {
    mPushed = std::move(mRecord);
    mPushedSize = std::exchange(mSize, 0u);
    UpdatePushCount();
    return VEXO::RES_OK;
}

RESULT CVoiceCommentData::Pop() {
    if (!IsPushed()) {
        return VEXO::ERR_WRONG_STATE;
    }
    mRecord = std::move(mPushed);
    mSize = std::exchange(mPushedSize, 0u);
    Updated(nullptr);
    return VEXO::RES_OK;
}
