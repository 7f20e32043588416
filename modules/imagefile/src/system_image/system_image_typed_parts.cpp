// The typed accessors of the parts the format layer reads: the part in the slot as its class.

#include <imagefile/measurement/alarm_data.h>
#include <imagefile/system_image/ext_sensor_data.h>
#include <imagefile/system_image/fusion_data.h>
#include <imagefile/system_image/gps_data.h>
#include <imagefile/system_image/gq_meta_data.h>
#include <imagefile/system_image/image_overlay_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/palette_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/textcomment_data.h>
#include <imagefile/system_image/voicecomment_data.h>

namespace {

template <class Part>
Part* PartAs(const CSystemImage& image, SYSIMG_PART_NAME_T slot) {
    return dynamic_cast<Part*>(image.GetPart(slot));
}

}  // namespace

CPaletteData* CSystemImage::GetPaletteData() const {
    return PartAs<CPaletteData>(*this, SYSIMG_PALETTE_DATA);
}

CPixelData* CSystemImage::GetPixelData() const {
    return PartAs<CPixelData>(*this, SYSIMG_PIXEL_DATA);
}

CVisualPixelData* CSystemImage::GetVisualPixelData() const {
    return PartAs<CVisualPixelData>(*this, SYSIMG_VISUAL_PIXEL_DATA);
}

CFusionData* CSystemImage::GetFusionData() const {
    return PartAs<CFusionData>(*this, SYSIMG_FUSION_DATA);
}

CGpsData* CSystemImage::GetGpsData() const {
    return PartAs<CGpsData>(*this, SYSIMG_GPS_DATA);
}

CAlarmData* CSystemImage::GetAlarmData() const {
    return PartAs<CAlarmData>(*this, SYSIMG_ALARM_DATA);
}

CExternalSensorData* CSystemImage::GetExternalSensorData() const {
    return PartAs<CExternalSensorData>(*this, SYSIMG_EXTERNAL_SENSOR_DATA);
}

CImageOverlayData* CSystemImage::GetVisualOverlayData() const {
    return PartAs<CImageOverlayData>(*this, SYSIMG_VISUAL_OVERLAY_DATA);
}

CImageOverlayData* CSystemImage::GetIROverlayData() const {
    return PartAs<CImageOverlayData>(*this, SYSIMG_IR_OVERLAY_DATA);
}

CTextCommentData* CSystemImage::GetTextCommentData() const {
    return PartAs<CTextCommentData>(*this, SYSIMG_TEXT_COMMENT_DATA);
}

CVoiceCommentData* CSystemImage::GetVoiceCommentData() const {
    return PartAs<CVoiceCommentData>(*this, SYSIMG_VOICE_COMMENT_DATA);
}

CJPEGMetaData* CSystemImage::GetJPEGMetaData() const {
    return PartAs<CJPEGMetaData>(*this, SYSIMG_JPEG_META_DATA);
}

CGQInputMetaData* CSystemImage::GetGQInputMetaData() const {
    return PartAs<CGQInputMetaData>(*this, SYSIMG_GQ_INPUT_META_DATA);
}

CGQResultMetaData* CSystemImage::GetGQResultMetaData() const {
    return PartAs<CGQResultMetaData>(*this, SYSIMG_GQ_RESULT_META_DATA);
}
