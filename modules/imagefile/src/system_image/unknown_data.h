#pragma once
// CUnknownData (slot 16): keeps the tagged records of a read file that no part of the image took (unknown
// tags, and the records of slots whose part class is not built), each with its tag, sub tag and revision,
// so that they are listed under "tagInfo" and written back with the image.

#include <cstdint>
#include <vector>

#include <imagefile/image_buffer.h>
#include <imagefile/system_image/system_image_part.h>

class CUnknownData final : public CSystemImagePart {
public:
    static constexpr std::uint32_t kKeptReadFlags = 74;

    CUnknownData();
    ~CUnknownData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    void* GetDataBlockBasePtr() override { return nullptr; }
    const void* GetDataBlockBasePtr() const override { return nullptr; }
    unsigned GetDataBlockSize() const override { return 0; }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    using CSystemImagePart::ExtractDataBlock;
    using CSystemImagePart::InsertDataBlock;

    // Keeps a copy of one record; only after a push (ERR_WRONG_STATE before).
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, QVZ_TAG_MAIN_T tag, std::uint16_t subTag,
                                 LOCK_NOTIFY_T lockAndNotify);
    // The kept record at index, referred to (not copied); only while pushed.
    VEXO::RESULT ExtractDataBlock(unsigned index, VEXO::CResourceValue& value, QVZ_TAG_MAIN_T& tag,
                                  std::uint16_t& subTag);
    // Keeps a copy of a record the image's insertion found no part for; needs no push.
    VEXO::RESULT Keep(std::uint32_t tag, std::uint16_t subTag, const VEXO::CResourceValue& value);
    // Drops every kept record of the tag: a part of the image now holds that tag's record, and a file must
    // not carry two of them. True when one was dropped.
    bool Drop(std::uint32_t tag);
    // True when an equal record (tag, sub tag, revision, bytes) is kept that matched[] does not mark yet;
    // marks it.
    bool MatchKept(std::uint32_t tag, std::uint16_t subTag, const VEXO::CResourceValue& value,
                   std::vector<bool>& matched) const;

    const VEXO::CImageBuffer& GetBuffer() const { return mKept; }
    VEXO::CImageBuffer& GetBuffer() { return mKept; }

private:
    VEXO::RESULT Clear();

    VEXO::CImageBuffer mKept{kKeptReadFlags};
};
