#pragma once
// CBasicImageData (slot 0): the radiometric header of one image. Reads and writes its record in every known
// revision and either byte order, publishes each sub-record as a tree subtree, keeps the image's converter
// set up from the record, and keeps level and span in signal, power and temperature (the latching,
// basic_image_data_latch.cpp). CBasicImageExtraInfo (slot 1) holds the derived level/span values in memory.

#include <cstdint>
#include <memory>

#include <imagefile/radiometry/measure_conv.h>
#include <imagefile/records/basic_image_data.h>
#include <imagefile/system_image/system_image_part.h>
#include <vexo/resource_set.h>

namespace VEXO {
class CImageBuffer;
}

class CBasicImageExtraInfo : public CSystemImagePart {
public:
    CBasicImageExtraInfo();
    ~CBasicImageExtraInfo() override;
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof(mRecord); }
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;

    BASIC_IMAGE_EXTRA_INFO_T* GetExtraInfo() { return &mRecord; }
    const BASIC_IMAGE_EXTRA_INFO_T* GetExtraInfo() const { return &mRecord; }

private:
    // The record is packed; aligned here so that its naturally placed fields are aligned in memory.
    alignas(8) BASIC_IMAGE_EXTRA_INFO_T mRecord{};
    BASIC_IMAGE_EXTRA_INFO_T mPushed{};
    VEXO::CServerResource* mExtraInfoNode = nullptr;
};

class CBasicImageData : public CSystemImagePart {
public:
    // Which pixel limits a recalculation sets: 0 none, 1 overflow only, 2 underflow only, 3 both.
    enum OVERUNDERFLOW_T : unsigned {
        OVERUNDERFLOW_NONE = 0,
        OVERFLOW_ONLY = 1,
        UNDERFLOW_ONLY = 2,
        OVERUNDERFLOW_BOTH = 3
    };
    static constexpr unsigned kNumMsgParams = 23;

    CBasicImageData();
    ~CBasicImageData() override;

    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT Update(VEXO::CResource::SubscrMsg* message, bool active) override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    void* GetDataBlockBasePtr() override { return &mRecord; }
    const void* GetDataBlockBasePtr() const override { return &mRecord; }
    unsigned GetDataBlockSize() const override { return sizeof(mRecord); }
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    VEXO::RESULT SetRescaleFactor(SYSIMG_PART_NAME_T part, double factor, int dx, int dy) override;
    VEXO::RESULT SetCrop(double fx, double fy, double ox, double oy) override;
    using CSystemImagePart::SetCrop;
    VEXO::RESULT SetRotate(int angle) override;
    VEXO::RESULT RecalcLatchMode(LATCH_MODE_T mode, LATCH_LEVEL_SPAN_T source,
                                 LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT Push() override;
    VEXO::RESULT Pop() override;
    unsigned GetNumMsgParams() const override { return kNumMsgParams; }
    VEXO::RESULT SysimgTypeChanged() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    BASIC_IMAGE_DATA_T* GetBasicImageData() { return &mRecord; }
    const BASIC_IMAGE_DATA_T* GetBasicImageData() const { return &mRecord; }
    GEOMETRIC_INFO_T* GetGeometricInfo() { return &mRecord.geometricInfo; }
    const GEOMETRIC_INFO_T* GetGeometricInfo() const { return &mRecord.geometricInfo; }
    OBJECT_PAR_T* GetObjectParameters() { return &mRecord.objectParams; }
    const OBJECT_PAR_T* GetObjectParameters() const { return &mRecord.objectParams; }
    TEMP_CALIB_T* GetCalibParameters() { return &mRecord.calibParams; }
    const TEMP_CALIB_T* GetCalibParameters() const { return &mRecord.calibParams; }
    CALIB_INFO_T* GetCalibInfo() { return &mRecord.calibInfo; }
    const CALIB_INFO_T* GetCalibInfo() const { return &mRecord.calibInfo; }
    ADJUST_PAR_T* GetAdjustParameters() { return &mRecord.adjustParams; }
    const ADJUST_PAR_T* GetAdjustParameters() const { return &mRecord.adjustParams; }
    PRES_PAR_T* GetPresentParameters() { return &mRecord.presentParams; }
    const PRES_PAR_T* GetPresentParameters() const { return &mRecord.presentParams; }
    DISPLAY_PAR_T* GetDisplayParameters() { return &mRecord.displayParams; }
    const DISPLAY_PAR_T* GetDisplayParameters() const { return &mRecord.displayParams; }
    IMAGEINFO_T* GetImageInfo() { return &mRecord.imageInfo; }
    const IMAGEINFO_T* GetImageInfo() const { return &mRecord.imageInfo; }
    DISTR_DATA_T* GetDistrData() { return &mRecord.distrData; }
    const DISTR_DATA_T* GetDistrData() const { return &mRecord.distrData; }
    EXTENDED_IMAGEINFO_T* GetExtendedImageInfo() { return &mRecord.extendedImageInfo; }
    const EXTENDED_IMAGEINFO_T* GetExtendedImageInfo() const { return &mRecord.extendedImageInfo; }
    WBRBF_PAR_T* GetwbRBFParameters() { return &mRecord.wbRBFParams; }
    const WBRBF_PAR_T* GetwbRBFParameters() const { return &mRecord.wbRBFParams; }
    EXTENDED_PRES_PAR_T* GetExtendedPresentParameters() { return &mRecord.extendedPresentParams; }
    const EXTENDED_PRES_PAR_T* GetExtendedPresentParameters() const { return &mRecord.extendedPresentParams; }
    VEXO::RESULT SetGeometricInfo(const GEOMETRIC_INFO_T& info);

    // The image's converter, set up again from the record first when the record changed since.
    VEXO::CMeasureConv* GetMeasureConv();

    // Level and span (basic_image_data_latch.cpp).
    VEXO::RESULT UpdateLevel(std::int32_t level, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateLevelP(double level, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateLevelT(double level, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateSpan(std::int32_t span, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateSpanP(double span, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateSpanT(double span, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateLow(std::int32_t low, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateLowP(double low, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateLowT(double low, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateHigh(std::int32_t high, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateHighP(double high, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateHighT(double high, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateImgLow(unsigned latchType);
    VEXO::RESULT UpdateImgHigh(unsigned latchType);
    VEXO::RESULT RecalcIpixOflwUflw(OVERUNDERFLOW_T mode, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT DisplayTestPattern(std::int32_t level, std::int32_t span);
    VEXO::RESULT FramegrabReady(unsigned channel, DISTR_STATE_T state, double captureTime, bool forceRecalc,
                                LATCH_LEVEL_SPAN_T source, OVERUNDERFLOW_T mode, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateDistrState(DISTR_STATE_T state, const VEXO::CImageBuffer& buffer, bool keepOtherType,
                                  LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateErrStatus(std::int16_t value, std::int16_t mask, LOCK_NOTIFY_T lockAndNotify);
    void ApplyTimeZoneBias();

    // The extra information the level/span model writes: part 1 of the image, or the part's own copy when
    // it lives without an image.
    BASIC_IMAGE_EXTRA_INFO_T* GetExtraInfo();
    // Temperature sensors of the camera's tree ("system.tempsens").
    static bool IsValidTempSensorNode(VEXO::CResource* node);
    void CloseAllTempSensors();

    struct State;

private:
    // The image's write lock through the container (or the image), only with LOCK_NOTIFY_LOCK.
    VEXO::RESULT LockImage(LOCK_NOTIFY_T lockAndNotify);
    void UnlockImage(LOCK_NOTIFY_T lockAndNotify);
    // Notify the subscribers of a node or a node set; call without the image lock held.
    void NotifyNode(VEXO::CResource* node) const;
    void NotifySet(VEXO::CResourceSet& set) const;
    // The converter, set up again from the record when it is stale.
    VEXO::CMeasureConv& ValidConv();
    void InitConvFromRecord();
    bool UpdatesBlocked() const;
    // Runs change(converter, extra info, presentation parameters) under the image lock: ERR_UNSUPPORTED
    // while updates are blocked, the lock's failure as it is, else 0.
    template <class Change>
    VEXO::RESULT LockedUpdate(LOCK_NOTIFY_T lockAndNotify, Change&& change);
    void SetIpixLimits(unsigned mode);
    void CloseNodeHandles();
    VEXO::RESULT AddTransmissionNodes();
    void CollectTempSensors();
    // Conversion of an old-revision block (already in host order) into work (basic_image_data_insert.cpp).
    void ConvertBlock(std::uint32_t revision, const unsigned char* block, BASIC_IMAGE_DATA_T& work) const;
    void Trace(std::uint32_t revision) const;
    // The end-point updates (representation 0 signal, 1 power, 2 temperature) and the image low/high.
    VEXO::RESULT UpdateEnd(bool lowEnd, unsigned representation, double value, LOCK_NOTIFY_T lockAndNotify);
    VEXO::RESULT UpdateImgEnd(bool lowEnd, unsigned latchType);

    alignas(8) BASIC_IMAGE_DATA_T mRecord{};
    std::unique_ptr<State> mState;
};
