// The slot table: tag, default visibility, extract version and node of every part slot, and the factory
// that makes the part objects. Slots whose part class is not built yet get a CUnsupportedPart.

#include "system_image_parts.h"

#include <array>

#include <imagefile/measurement/alarm_data.h>
#include <imagefile/measurement/measure_data.h>
#include <imagefile/measurement/measure_result.h>
#include <imagefile/measurement/measure_sets.h>
#include <imagefile/system_image/alt_color_scheme_data.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/distance_info_data.h>
#include <imagefile/system_image/ext_sensor_data.h>
#include <imagefile/system_image/fusion_data.h>
#include <imagefile/system_image/gimbal_data.h>
#include <imagefile/system_image/gps_data.h>
#include <imagefile/system_image/gq_meta_data.h>
#include <imagefile/system_image/image_overlay_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/orientation_data.h>
#include <imagefile/system_image/palette_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/textcomment_data.h>
#include <imagefile/system_image/visible_params_data.h>
#include <imagefile/system_image/visual_marker_data.h>
#include <imagefile/system_image/voicecomment_data.h>

#include "unknown_data.h"
#include "unsupported_part.h"

namespace sysimg {

namespace {

constexpr unsigned kPersistentNode = 0x5003;  // read, write, persistent, subscribe
constexpr unsigned kVolatileNode = 0x4003;    // read, write, subscribe

using W = InitWhen;

// Indexed by slot.
constexpr std::array<SlotSpec, SYSIMG_PART_COUNT> kSlots{{
    {kBasicDataTag, 0x3d, 0, "basicImgData", kPersistentNode, 5, W::kAlways, "basicImgData"},
    {0, 0, 0, "basicImgData", kPersistentNode, 5, W::kAlways, "basicImgData"},
    {34, 0x31, 104, "palette", kPersistentNode, 5, W::kAlways, "palette"},
    {33, 0x31, 0, "measureFuncs", kPersistentNode, 5, W::kAlways, "measureFuncs"},
    {37, 0x34, 0, "measureResult", kPersistentNode, 5, W::kAlways, "measureResult"},
    {1, 0x1, 0, "irPixels", kVolatileNode, 5, W::kDescriptor, "irPixels"},
    {14, 0, 0, "visualPixels", kVolatileNode, 6, W::kDescriptor, "visualPixels"},
    {35, 0x35, 0, "textComments", kVolatileNode, 5, W::kAlways, "textComments"},
    {36, 0x31, 0, "voiceComments", kVolatileNode, 5, W::kAlways, "voiceComments"},
    {38, 0x32, 0, "visualMarkers", kVolatileNode, 6, W::kAlways, "visualMarkers"},
    {39, 0x31, 0, "irMarkers", kVolatileNode, 5, W::kAlways, "irMarkers"},
    {0, 0x3c, 0, "jpegMeta", kVolatileNode, 5, W::kAlways, "jpegMeta"},
    {41, 0x31, 0, "alarms", kPersistentNode, 5, W::kAlways, "alarms"},
    {42, 0x30, 0, "fusion", kPersistentNode, 5, W::kVisualDescriptor, "fusion"},
    {0, 0, 0, "fusion", kPersistentNode, 5, W::kVisualDescriptor, "fusion"},
    {43, 0x3d, 0, "gps", kPersistentNode, 5, W::kGpsCapability, "image.sysimg.gps"},
    {0, 0x31, 0, "unknownTags", kPersistentNode, 5, W::kAlways, "unknownTags"},
    {16, 0, 0, "diffPixels", kVolatileNode, 17, W::kDescriptor, "diffPixels"},
    {49, 0x31, 0, "altColorScheme", kVolatileNode, 5, W::kAlways, "altColorScheme"},
    {44, 0x31, 0, "extSensors", kPersistentNode, 5, W::kAlways, "extSensors"},
    {46, 0x33, 0, "visibleParams", kPersistentNode, 5, W::kAlways, "visibleParams"},
    {40, 0x31, 0, "irImageOverlay", kPersistentNode, 5, W::kAlways, "irImageOverlay"},
    {47, 0x32, 0, "visualImageOverlay", kPersistentNode, 6, W::kAlways, "visualImageOverlay"},
    {14, 0, 0, "irGwesPixels", kVolatileNode, 23, W::kDescriptor, "irGwesPixels"},
    {14, 0, 0, "visualGwesPixels", kVolatileNode, 24, W::kDescriptor, "visualGwesPixels"},
    {0, 0, 0, "measureSets", kPersistentNode, 5, W::kFirstImageOnly, "measureSets"},
    {50, 0x31, 0, "distanceInfo", kPersistentNode, 5, W::kAlways, "distanceInfo"},
    {52, 0x31, 0, "gimbal", kPersistentNode, 5, W::kGimbalCapability, "gimbal"},
    {17, 0, 0, "bgPixels", kVolatileNode, 28, W::kDescriptor, "bgPixels"},
    {53, 0x30, 0, "gasQuantification", kPersistentNode, 5, W::kGqCapability, "gasQuantification.input"},
    {54, 0x30, 0, "gasQuantification", kPersistentNode, 5, W::kGqCapability, "gasQuantification.result"},
    {55, 0x31, 0, "orientation", kPersistentNode, 5, W::kPanTiltCapability, "orientation"},
}};

constexpr NodeGroup kNodeGroups[] = {
    {"basicImgData", {SYSIMG_BASIC_IMAGE_EXTRA_INFO, SYSIMG_BASIC_IMAGE_DATA}, 2, true},
    {"palette", {SYSIMG_PALETTE_DATA}, 1, false},
    {"irPixels", {SYSIMG_PIXEL_DATA}, 1, false},
    {"visualPixels", {SYSIMG_VISUAL_PIXEL_DATA}, 1, false},
    {"diffPixels", {SYSIMG_DIFF_PIXEL_DATA}, 1, false},
    {"bgPixels", {SYSIMG_BG_PIXEL_DATA}, 1, false},
    {"altColorScheme", {SYSIMG_ALT_COLOR_SCHEME_DATA}, 1, false},
    {"irGwesPixels", {SYSIMG_GWES_IR_PIXEL_DATA}, 1, false},
    {"visualGwesPixels", {SYSIMG_GWES_VISUAL_PIXEL_DATA}, 1, false},
    {"measureFuncs", {SYSIMG_MEASURE_DATA}, 1, false},
    {"measureResult", {SYSIMG_MEASURE_RESULT}, 1, false},
    {"textComments", {SYSIMG_TEXT_COMMENT_DATA}, 1, false},
    {"voiceComments", {SYSIMG_VOICE_COMMENT_DATA}, 1, false},
    {"visualMarkers", {SYSIMG_VISUAL_MARKER_DATA}, 1, false},
    {"irMarkers", {SYSIMG_IR_MARKER_DATA}, 1, false},
    {"jpegMeta", {SYSIMG_JPEG_META_DATA}, 1, false},
    {"alarms", {SYSIMG_ALARM_DATA}, 1, false},
    {"fusion", {SYSIMG_FUSION_EXTRA_INFO, SYSIMG_FUSION_DATA}, 2, true},
    {"gps", {SYSIMG_GPS_DATA}, 1, false},
    {"gimbal", {SYSIMG_GIMBAL_DATA}, 1, false},
    {"gasQuantification", {SYSIMG_GQ_INPUT_META_DATA, SYSIMG_GQ_RESULT_META_DATA}, 2, false},
    {"orientation", {SYSIMG_ORIENTATION_DATA}, 1, false},
    {"unknownTags", {SYSIMG_UNKNOWN_DATA}, 1, false},
    {"extSensors", {SYSIMG_EXTERNAL_SENSOR_DATA}, 1, false},
    {"visibleParams", {SYSIMG_VISIBLE_PARAMS_DATA}, 1, false},
    {"irImageOverlay", {SYSIMG_IR_OVERLAY_DATA}, 1, false},
    {"visualImageOverlay", {SYSIMG_VISUAL_OVERLAY_DATA}, 1, false},
    {"distanceInfo", {SYSIMG_DISTANCE_INFO_DATA}, 1, false},
    {"measureSets", {SYSIMG_MEASURE_SETS}, 1, false},
};

// The radiometric header and its in-memory companion.
std::unique_ptr<CSystemImagePart> MakeBasicImagePart(SYSIMG_PART_NAME_T slot) {
    if (slot == SYSIMG_BASIC_IMAGE_DATA) {
        return std::make_unique<CBasicImageData>();
    }
    return std::make_unique<CBasicImageExtraInfo>();
}

}  // namespace

const SlotSpec& Slot(SYSIMG_PART_NAME_T slot) {
    return kSlots[static_cast<std::size_t>(slot)];
}

const NodeGroup* NodeGroups(int& count) {
    count = static_cast<int>(std::size(kNodeGroups));
    return kNodeGroups;
}

std::unique_ptr<CSystemImagePart> MakePart(SYSIMG_PART_NAME_T slot) {
    switch (slot) {
        case SYSIMG_BASIC_IMAGE_DATA:
        case SYSIMG_BASIC_IMAGE_EXTRA_INFO:
            return MakeBasicImagePart(slot);
        case SYSIMG_PALETTE_DATA:
            return std::make_unique<CPaletteData>();
        case SYSIMG_FUSION_DATA:
            return std::make_unique<CFusionData>();
        case SYSIMG_FUSION_EXTRA_INFO:
            return std::make_unique<CFusionExtraInfo>();
        case SYSIMG_UNKNOWN_DATA:
            return std::make_unique<CUnknownData>();
        case SYSIMG_EXTERNAL_SENSOR_DATA:
            return std::make_unique<CExternalSensorData>();
        case SYSIMG_DISTANCE_INFO_DATA:
            return std::make_unique<CDistanceInfoData>();
        case SYSIMG_PIXEL_DATA:
        case SYSIMG_DIFF_PIXEL_DATA:
        case SYSIMG_BG_PIXEL_DATA:
            return std::make_unique<CPixelData>();
        case SYSIMG_VISUAL_PIXEL_DATA:
            return std::make_unique<CVisualPixelData>();
        case SYSIMG_GWES_IR_PIXEL_DATA:
        case SYSIMG_GWES_VISUAL_PIXEL_DATA:
            return std::make_unique<CGWESPixelData>();
        case SYSIMG_ALT_COLOR_SCHEME_DATA:
            return std::make_unique<CAltColorSchemeData>();
        case SYSIMG_IR_OVERLAY_DATA:
        case SYSIMG_VISUAL_OVERLAY_DATA:
            return std::make_unique<CImageOverlayData>();
        case SYSIMG_GQ_INPUT_META_DATA:
            return std::make_unique<CGQInputMetaData>();
        case SYSIMG_GQ_RESULT_META_DATA:
            return std::make_unique<CGQResultMetaData>();
        case SYSIMG_ORIENTATION_DATA:
            return std::make_unique<COrientationData>();
        case SYSIMG_VOICE_COMMENT_DATA:
            return std::make_unique<CVoiceCommentData>();
        case SYSIMG_VISIBLE_PARAMS_DATA:
            return std::make_unique<CVisibleParamsData>();
        case SYSIMG_GIMBAL_DATA:
            return std::make_unique<CGimbalData>();
        case SYSIMG_JPEG_META_DATA:
            return std::make_unique<CJPEGMetaData>();
        case SYSIMG_GPS_DATA:
            return std::make_unique<CGpsData>();
        case SYSIMG_TEXT_COMMENT_DATA:
            return std::make_unique<CTextCommentData>();
        case SYSIMG_MEASURE_DATA:
            return std::make_unique<CMeasureData>();
        case SYSIMG_MEASURE_RESULT:
            return std::make_unique<CMeasureResult>();
        case SYSIMG_MEASURE_SETS:
            return std::make_unique<CMeasureSets>();
        case SYSIMG_VISUAL_MARKER_DATA:
        case SYSIMG_IR_MARKER_DATA:
            return std::make_unique<CVisualMarkerData>();
        case SYSIMG_ALARM_DATA:
            return std::make_unique<CAlarmData>();
        default:
            return std::make_unique<CUnsupportedPart>();
    }
}

void ApplyStandaloneMeasureSettings(const CSystemImageContainer::StandaloneConf& conf) {
    constexpr std::uint16_t kCountPerType = 14;
    for (unsigned type = 0; type < CMeasureData::kTypeCount; ++type) {
        CMeasureData::SetMFuncCount(static_cast<MFUNC_TYPE_T>(type), kCountPerType);
    }
    CMeasureData::SetUseEllipse(conf.useEllipse);
    CMeasureData::SetDefaultCalcMask(0xFFFF);
    CMeasureData::SetAllowedIsoTypes(0xFFFFFFFF);
    constexpr std::uint16_t kMarkersPerKind = 4;
    for (unsigned kind = VMARKER_SPOT; kind <= VMARKER_BOX; ++kind) {
        CVisualMarkerData::SetMaxCount(kind, kMarkersPerKind);
    }
    for (unsigned type = 0; type < kAlarmTypeCount; ++type) {
        CAlarmData::SetAlarmCount(static_cast<ALARM_TYPE_T>(type), 2);
    }
}

}  // namespace sysimg
