#pragma once
// CFusionData (slot 13): how the thermal and the visual picture are aligned and fused, and a fusion level
// and span in raw signal whose ends CFusionExtraInfo (slot 14) holds as temperatures. The fusion scale
// follows the basic image data's latch type through a converter of its own, set up from that part's
// radiometric records.

#include <array>
#include <cstdint>
#include <memory>

#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/fusion_data.h>
#include <imagefile/system_image/system_image_part.h>

class CBasicImageData;

class CFusionExtraInfo final : public CSystemImagePart {
public:
    CFusionExtraInfo();
    ~CFusionExtraInfo() override;
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof mRecord; }
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    FUSION_EXTRA_INFO_T* GetExtraInfo() { return &mRecord; }
    const FUSION_EXTRA_INFO_T* GetExtraInfo() const { return &mRecord; }
    VEXO::CServerResource* GetExtraInfoRes() const { return mExtraInfoNode; }

private:
    alignas(8) FUSION_EXTRA_INFO_T mRecord{};
    FUSION_EXTRA_INFO_T mPushed{};
    VEXO::CServerResource* mExtraInfoNode = nullptr;
};

class CFusionData final : public CSystemImagePart {
public:
    static constexpr unsigned kNumMsgParams = 9;

    CFusionData();
    ~CFusionData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT Update(VEXO::CResource::SubscrMsg* message, bool active) override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    // ERR_NOT_FOUND while no fusion mode is set: the image has no fusion record then.
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof mRecord; }
    VEXO::RESULT SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) override;
    VEXO::RESULT SetCrop(double fx, double fy, double ox, double oy) override;
    using CSystemImagePart::SetCrop;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT SetFlip(int flip) override;
    VEXO::RESULT RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T source,
                                 LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    unsigned GetNumMsgParams() const override { return kNumMsgParams; }
    VEXO::RESULT SysimgTypeChanged() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    FUSION_DATA_T* GetFusionData() { return &mRecord; }
    const FUSION_DATA_T* GetFusionData() const { return &mRecord; }
    VEXO::RESULT SetDefault();
    // The converter, set up from the basic image data's records first when it is not valid.
    VEXO::CMeasureConv* GetMeasureConv();

    // The fusion scale after a change of one of its members.
    VEXO::RESULT UpdateLevel(LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateSpan(LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateLowT(LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateHighT(LOCK_NOTIFY_T lockAndNotify);

private:
    enum Handle : unsigned {
        kRawData,
        kLevel,
        kSpan,
        kLowT,
        kHighT,
        kLatchMode,
        kAdjust,
        kObject,
        kCalib,
        kHandles
    };

    // The basic image data of this part's own image, and of the container's current image (geometry).
    CBasicImageData* OwnBasic() const;
    CBasicImageData* CurrentBasic() const;
    FUSION_EXTRA_INFO_T& Extra();
    VEXO::CServerResource* ExtraInfoNode() const;
    void InitConv(const CBasicImageData& basic);
    VEXO::CMeasureConv* ValidConv();
    void RefreshThermalSize();
    VEXO::RESULT LockImage(LOCK_NOTIFY_T lockAndNotify);
    void UnlockImage(LOCK_NOTIFY_T lockAndNotify);
    void Notify(VEXO::CResource* node) const;
    void CloseHandles();
    void Trace(unsigned revision) const;
    void LatchEndsBySignal(bool spanFollows);
    VEXO::RESULT UpdateEndT(bool lowEnd, LOCK_NOTIFY_T lockAndNotify);

    alignas(8) FUSION_DATA_T mRecord{};
    FUSION_DATA_T mPushed{};
    std::unique_ptr<VEXO::CMeasureConv> mConv;
    bool mConvValid = false;
    CFusionExtraInfo* mExtraPart = nullptr;
    // Stands in for part 14 when the part lives without an image.
    alignas(8) FUSION_EXTRA_INFO_T mOwnExtra{};
    int mThermalWidth = 0;
    int mThermalHeight = 0;
    std::array<VEXO::CResource*, kHandles> mHandles{};
    bool mSubscribed = false;
};
