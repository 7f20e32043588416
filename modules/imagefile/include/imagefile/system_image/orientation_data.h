#pragma once
// COrientationData (slot 31): where the camera pointed, as one fixed record published field by field under
// "orientationData". Also reads the older pan/tilt record of revisions outside 100-199.

#include <imagefile/records/orientation_data.h>
#include <imagefile/system_image/system_image_part.h>

class COrientationData final : public CSystemImagePart {
public:
    // The older pan/tilt record: valid flag, pan, tilt, preset number and state, the preset name at 20.
    static constexpr unsigned kPanTiltRecordSize = 52;

    ~COrientationData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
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

    const ORIENT_DATA_T& GetOrientationData() const { return mRecord; }

private:
    // Packed records, aligned here so that their naturally placed fields are aligned in memory.
    alignas(8) ORIENT_DATA_T mRecord{};
    ORIENT_DATA_T mPushed{};
    VEXO::CServerResource* mSubtree = nullptr;
};
