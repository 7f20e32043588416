// The typed accessors hand out exactly the part in their slot.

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
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/textcomment_data.h>
#include <imagefile/system_image/voicecomment_data.h>

#include <gtest/gtest.h>

namespace {

TEST(SystemImageTypedParts, EachAccessorGivesThePartOfItsSlot) {
    CSystemImageContainerTreeless container;
    ASSERT_EQ(container.InitStandalone({}), VEXO::RES_OK);
    const CSystemImage& image = *container.GetCurrentSysimg();
    const struct {
        const CSystemImagePart* got;
        SYSIMG_PART_NAME_T slot;
    } cases[] = {
        {image.GetPaletteData(), SYSIMG_PALETTE_DATA},
        {image.GetPixelData(), SYSIMG_PIXEL_DATA},
        {image.GetVisualPixelData(), SYSIMG_VISUAL_PIXEL_DATA},
        {image.GetFusionData(), SYSIMG_FUSION_DATA},
        {image.GetGpsData(), SYSIMG_GPS_DATA},
        {image.GetAlarmData(), SYSIMG_ALARM_DATA},
        {image.GetExternalSensorData(), SYSIMG_EXTERNAL_SENSOR_DATA},
        {image.GetVisualOverlayData(), SYSIMG_VISUAL_OVERLAY_DATA},
        {image.GetIROverlayData(), SYSIMG_IR_OVERLAY_DATA},
        {image.GetTextCommentData(), SYSIMG_TEXT_COMMENT_DATA},
        {image.GetVoiceCommentData(), SYSIMG_VOICE_COMMENT_DATA},
        {image.GetJPEGMetaData(), SYSIMG_JPEG_META_DATA},
        {image.GetGQInputMetaData(), SYSIMG_GQ_INPUT_META_DATA},
        {image.GetGQResultMetaData(), SYSIMG_GQ_RESULT_META_DATA},
    };
    for (const auto& c : cases) {
        EXPECT_NE(c.got, nullptr) << "slot " << c.slot;
        EXPECT_EQ(c.got, image.GetPart(c.slot)) << "slot " << c.slot;
    }
}

}  // namespace
