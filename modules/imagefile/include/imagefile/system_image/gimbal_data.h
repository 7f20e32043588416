#pragma once
// CGimbalData (slot 27): the gimbal and aircraft attitude of a drone image, published field by field under
// "gimbalData". The record carries no byte-order marker and is kept as stored.

#include <imagefile/records/gimbal_data.h>
#include <imagefile/system_image/system_image_part.h>

class CGimbalData final : public CSystemImagePart {
public:
    CGimbalData() = default;
    ~CGimbalData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    // A block of at most 40 bytes fills the record from its start; the rest stays zero.
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof(mRecord); }
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    const GIMBAL_DATA_T& GetGimbalData() const { return mRecord; }

private:
    // Aligned so that the packed record's fields are aligned in memory.
    alignas(4) GIMBAL_DATA_T mRecord{};
    GIMBAL_DATA_T mPushed{};
    VEXO::CServerResource* mSubtree = nullptr;
};
