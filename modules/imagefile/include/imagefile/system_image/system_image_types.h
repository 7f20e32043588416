#pragma once
// The vocabulary of the system image, shared by the image, its parts, its container and its tree nodes.
// CSystemImage names each of these as a member type too (CSystemImage::SYSIMG_PART_NAME_T ...).

#include <cstdint>

#include <imagefile/vexo_rect.h>

namespace VEXO {
class CResource;
}

// The 32 part slots of a system image.
enum SYSIMG_PART_NAME_T : int {
    SYSIMG_BASIC_IMAGE_DATA = 0,
    SYSIMG_BASIC_IMAGE_EXTRA_INFO = 1,
    SYSIMG_PALETTE_DATA = 2,
    SYSIMG_MEASURE_DATA = 3,
    SYSIMG_MEASURE_RESULT = 4,
    SYSIMG_PIXEL_DATA = 5,
    SYSIMG_VISUAL_PIXEL_DATA = 6,
    SYSIMG_TEXT_COMMENT_DATA = 7,
    SYSIMG_VOICE_COMMENT_DATA = 8,
    SYSIMG_VISUAL_MARKER_DATA = 9,
    SYSIMG_IR_MARKER_DATA = 10,
    SYSIMG_JPEG_META_DATA = 11,
    SYSIMG_ALARM_DATA = 12,
    SYSIMG_FUSION_DATA = 13,
    SYSIMG_FUSION_EXTRA_INFO = 14,
    SYSIMG_GPS_DATA = 15,
    SYSIMG_UNKNOWN_DATA = 16,
    SYSIMG_DIFF_PIXEL_DATA = 17,
    SYSIMG_ALT_COLOR_SCHEME_DATA = 18,
    SYSIMG_EXTERNAL_SENSOR_DATA = 19,
    SYSIMG_VISIBLE_PARAMS_DATA = 20,
    SYSIMG_IR_OVERLAY_DATA = 21,
    SYSIMG_VISUAL_OVERLAY_DATA = 22,
    SYSIMG_GWES_IR_PIXEL_DATA = 23,
    SYSIMG_GWES_VISUAL_PIXEL_DATA = 24,
    SYSIMG_MEASURE_SETS = 25,
    SYSIMG_DISTANCE_INFO_DATA = 26,
    SYSIMG_GIMBAL_DATA = 27,
    SYSIMG_BG_PIXEL_DATA = 28,
    SYSIMG_GQ_INPUT_META_DATA = 29,
    SYSIMG_GQ_RESULT_META_DATA = 30,
    SYSIMG_ORIENTATION_DATA = 31,
};
inline constexpr int SYSIMG_PART_COUNT = 32;

// Which image of a container.
enum SYSIMG_TYPE_T : int { SYSIMG_TYPE_FIRST = 0, SYSIMG_TYPE_SECOND = 1 };

// A distribution state number: 0 and 4 live, 1 forces a recalculation, 2 recalled from a file, 8 a
// free-standing image after construction. 3 and 4 count as one state for change counting.
using DISTR_STATE_T = std::uint32_t;

// Single visibility bits: 1 radiometric image, 2 visual image (ExtractToBuffer); 4, 8 (GenerateEXIF).
enum EXTRACT_TYPE_T : unsigned {
    EXTRACT_RADIOMETRIC = 0x1,
    EXTRACT_VISUAL = 0x2,
    EXTRACT_EXIF_RADIOMETRIC = 0x4,
    EXTRACT_EXIF_VISUAL = 0x8,
};
// Further visibility bits: included in Push and in Pop.
inline constexpr unsigned SYSIMG_VISIBLE_PUSH = 0x10;
inline constexpr unsigned SYSIMG_VISIBLE_POP = 0x20;

// Passed unchanged to the parts' extraction and EXIF generation.
using EXTRACT_STATE_T = std::uint32_t;
// Latch recalculation mode: 0, 1, 2 select latch types 0, 2, 1; 3 the type the record holds.
using LATCH_MODE_T = std::uint32_t;

// What a part is given at Init: one descriptor per slot.
struct SYSIMG_FRAMEBUF_T {
    bool present = false;
    VEXO::CVexoRect primaryRect;
    std::uint16_t bitsPerPixel = 0;
    std::int32_t minMeasRadius = 0;
    VEXO::CResource* primaryBuffers[3] = {};
    VEXO::CVexoRect secondaryRect;
    VEXO::CResource* secondaryBuffers[3] = {};
    VEXO::CResource* alternateBuffer = nullptr;
    std::int32_t visibilityOverride = 0;  // with present set and non-zero: the slot's visibility
};

struct SYSIMG_FRAMEBUF_INIT_T {
    SYSIMG_FRAMEBUF_T frame[SYSIMG_PART_COUNT];
    SYSIMG_FRAMEBUF_T& operator[](int slot) { return frame[slot]; }
    const SYSIMG_FRAMEBUF_T& operator[](int slot) const { return frame[slot]; }
};
