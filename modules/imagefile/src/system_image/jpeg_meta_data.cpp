// The JPEG metadata part. Its record travels only through the EXIF record of a JPEG carrier; the date-time
// there is local calendar time in both directions (the basic image data writes it so), so a time written
// and read back names the same instant.

#include <imagefile/system_image/jpeg_meta_data.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <imagefile/exif_data.h>
#include <imagefile/exif_fields.h>
#include <imagefile/system_image/system_image_container.h>
#include <vexo/platform/random.h>

#include "exif_record.h"
#include "fixed_text.h"
#include "sysimg_lock.h"

using VEXO::CResourceValue;
using VEXO::RESULT;

namespace {

constexpr char kZeroID[] = "00000000000000000000000000000000";

// A text field of the EXIF record, which need not be terminated, into a record field.
template <std::size_t N, std::size_t M>
void CopyID(char (&to)[N], const char (&from)[M]) {
    char text[M + 1] = {};
    std::memcpy(text, from, M);
    sysimg::SetFixedText(to, text);
}

}  // namespace

void CJPEGMetaData::MakeInvalid() {
    mRecord = {};
    mRecord.stitchSeqID = -1;
    sysimg::SetFixedText(mRecord.imageID, kZeroID);
    sysimg::SetFixedText(mRecord.groupID, kZeroID);
    sysimg::SetFixedText(mRecord.siteID, kZeroID);
    mRecord.zoom = 1.0f;
    mRecord.compassDeg = -1;
}

RESULT CJPEGMetaData::Init(SYSIMG_PART_NAME_T part, VEXO::CServerResource* node, unsigned queueId,
                           const SYSIMG_FRAMEBUF_T& frameBuffer, CSystemImage* image,
                           CSystemImageContainer* container, SYSIMG_TYPE_T imageType) {
    CSystemImagePart::Init(part, node, queueId, frameBuffer, image, container, imageType);
    MakeInvalid();
    Updated(nullptr);
    const RESULT result = CreatePart(LOCK_NOTIFY_LOCK, FORCE_COPY_NO);
    if (result != VEXO::RES_OK) {
        return result;
    }
    VEXO::CloseServerResource(mSubtree);
    return CreateSubtree(0, LOCK_SYSIMG_LOCK, "jpegData", records::kMetaJpegData, &mSubtree);
}

RESULT CJPEGMetaData::Unload() {
    VEXO::CloseServerResource(mSubtree);
    return VEXO::RES_OK;
}

RESULT CJPEGMetaData::InsertDataBlock(CResourceValue& value, LOCK_NOTIFY_T /*lockAndNotify*/) {
    RESULT result = VEXO::RES_OK;
    const char* bytes =
        RecordBytes(value, records::kJpegMetaDataRevision, records::kJpegMetaDataRevision, result);
    if (bytes == nullptr) {
        return result;
    }
    std::memcpy(&mRecord, bytes, sizeof mRecord);
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CJPEGMetaData::ExtractDataBlock(CResourceValue& value, unsigned /*version*/,
                                       EXTRACT_STATE_T /*state*/) {
    return PutRecord(value, records::kJpegMetaDataRevision);
}

RESULT CJPEGMetaData::GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T type, EXTRACT_STATE_T state) {
    SysimgNodeLock lock(GetContainer(), GetImageType(), SysimgNodeLock::kRead, GetContainer() != nullptr);
    if (lock.Result() != VEXO::RES_OK) {
        return lock.Result();
    }
    if (state == 0) {
        std::uint32_t draws[4];
        for (auto& draw : draws) {
            draw = genrand_int32();
        }
        char id[40];
        std::snprintf(id, sizeof id, "%08X%08X%08X%08X", draws[3], draws[2], draws[1], draws[0]);
        sysimg::SetFixedText(mRecord.imageID, id);
    }
    CopyID(exif.imageID, mRecord.imageID);
    CopyID(exif.groupID, mRecord.groupID);
    CopyID(exif.siteID, mRecord.siteID);
    exif.stitchX = mRecord.stitchX;
    exif.stitchY = mRecord.stitchY;
    exif.stitchSeqID = mRecord.stitchSeqID;
    exif.stitchLast = mRecord.stitchLast != 0 ? 1 : 0;
    if (type == EXTRACT_EXIF_VISUAL) {
        exif.zoom = static_cast<std::uint32_t>(mRecord.zoom * 1000.0f);
        exif.zoomPanX = mRecord.zoomPanX;
        exif.zoomPanY = mRecord.zoomPanY;
        exif.zoomRotate = static_cast<std::int32_t>(mRecord.zoomRotate * 1000.0f);
        exif.zoomActive = mRecord.zoomActive != 0 ? 1 : 0;
    }
    return VEXO::RES_OK;
}

RESULT CJPEGMetaData::InsertEXIF(CResourceValue& value) {
    _exif_data_t exif;
    if (const RESULT result = sysimg::ExifRecordOf(value, exif); result != VEXO::RES_OK) {
        return result;
    }

    std::time_t seconds = 0;
    if (VEXO::ParseExifDateTime(exif.dateTime, sizeof exif.dateTime, seconds) == VEXO::RES_OK &&
        seconds >= 0 && seconds <= static_cast<std::time_t>(UINT32_MAX)) {
        mRecord.imageTime = static_cast<std::uint32_t>(seconds);
    }
    CopyID(mRecord.imageID, exif.imageID);
    CopyID(mRecord.groupID, exif.groupID);
    CopyID(mRecord.siteID, exif.siteID);
    if (exif.stitchSeqID != -1) {
        mRecord.stitchX = exif.stitchX;
        mRecord.stitchY = exif.stitchY;
        mRecord.stitchSeqID = exif.stitchSeqID;
        mRecord.stitchLast = exif.stitchLast;
    }
    if (exif.zoom != 0) {
        mRecord.zoom = static_cast<float>(exif.zoom) / 1000.0f;
        mRecord.zoomPanX = exif.zoomPanX;
        mRecord.zoomPanY = exif.zoomPanY;
        mRecord.zoomRotate = static_cast<float>(exif.zoomRotate) / 1000.0f;
        mRecord.zoomActive = exif.zoomActive;
    }
    // Headings past the 16-bit field are no heading the compass gives.
    if (exif.gps.imgDirection >= 0.0 && exif.gps.imgDirection < 32768.0) {
        mRecord.compassDeg = static_cast<std::int16_t>(exif.gps.imgDirection);
    }
    UpdateInsertCount();
    Updated(nullptr);
    return VEXO::RES_OK;
}

RESULT CJPEGMetaData::SetInvalid() {
    MakeInvalid();
    Updated(nullptr);
    return VEXO::RES_OK;
}

void CJPEGMetaData::SetZoomFactor(float zoom, int panX, int panY, float rotate) {
    mRecord.zoom = zoom;
    mRecord.zoomPanX = panX;
    mRecord.zoomPanY = panY;
    mRecord.zoomRotate = rotate;
    Updated(nullptr);
}
