#pragma once
// CGpsData (slot 15): the satellite position of an image. Keeps its record in host order, fills the image
// direction from the compass heading when written, and exchanges the position with the GPS block of a JPEG
// carrier's EXIF record.

#include <imagefile/records/gps_data.h>
#include <imagefile/system_image/fixed_record_part.h>

class CGpsData final : public CFixedRecordPart<GPS_DATA_T> {
public:
    VEXO::RESULT Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                      const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                      CSystemImageContainer* container, SYSIMG_TYPE_T imageType) override;
    VEXO::RESULT Unload() override;
    VEXO::RESULT InsertDataBlock(VEXO::CResourceValue& value, LOCK_NOTIFY_T lockAndNotify) override;
    VEXO::RESULT ExtractDataBlock(VEXO::CResourceValue& value, unsigned version,
                                  EXTRACT_STATE_T state) override;
    VEXO::RESULT GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) override;
    // A position already held (from the container) wins over the EXIF one.
    VEXO::RESULT InsertEXIF(VEXO::CResourceValue& exif) override;
    VEXO::RESULT SetInvalid() override;
    VEXO::RESULT PrintData(unsigned indent, Printer printer) override;
    using CSystemImagePart::PrintData;

    void GenerateTestData();
    GPS_DATA_T* GetGpsData() { return &mRecord; }
    const GPS_DATA_T* GetGpsData() const { return &mRecord; }

private:
    void MakeInvalid();
};
