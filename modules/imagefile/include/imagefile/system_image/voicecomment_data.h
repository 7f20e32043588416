#pragma once
// CVoiceCommentData (slot 8): a spoken comment kept as it came, an 8-byte header and the sound data. The
// header is turned into host order when read; its two fields are published read-only under
// "voiceCommentData". The part owns its record and the one Push saved: replacing either frees the old one.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <imagefile/records/voice_comment_data.h>
#include <imagefile/system_image/system_image_part.h>

class CVoiceCommentData final : public CSystemImagePart {
public:
    CVoiceCommentData() = default;
    ~CVoiceCommentData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // A header alone (8 bytes) empties the part and answers 0.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // An empty value when the part holds no record.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return mRecord.get(); }
    const void* GetDataBlockBasePtr() const override { return mRecord.get(); }
    unsigned GetDataBlockSize() const override { return mSize; }
    VEXO::RESULT SetInvalid() override;
    // Moves the record into the saved slot (freeing what it held) and leaves the part empty.
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    // What the format layer's voice annotation setter needs: a record of a zero header and the sound bytes
    // (the header alone when there are none), inserted as revision 100; on success the format, capped at
    // 3, goes into the stored header. Answers the insertion's result.
    VEXO::RESULT SetAnnotation(const unsigned char* sound, std::size_t size, std::uint16_t format);

private:
    void Free();

    std::unique_ptr<char[]> mRecord;
    unsigned mSize = 0;
    std::unique_ptr<char[]> mPushed;
    unsigned mPushedSize = 0;
};
