#pragma once
// CJPEGMetaData (slot 11): stitching, image time, identifiers, digital zoom and compass heading of an image,
// exchanged with a JPEG carrier through its EXIF record. The record has no container tag.

#include <imagefile/records/jpeg_meta_data.h>
#include <imagefile/system_image/fixed_record_part.h>

class CJPEGMetaData final : public CFixedRecordPart<JPEG_META_DATA_T> {
public:
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    // State 0 makes a new image identifier first; type EXTRACT_EXIF_VISUAL also writes the zoom.
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    VEXO::RESULT InsertEXIF(VEXO::CResourceValue& exif) override;
    VEXO::RESULT SetInvalid() override;

    void SetZoomFactor(float zoom, int panX, int panY, float rotate);
    JPEG_META_DATA_T* GetJpegMetaData() { return &mRecord; }
    const JPEG_META_DATA_T* GetJpegMetaData() const { return &mRecord; }

private:
    void MakeInvalid();
};
