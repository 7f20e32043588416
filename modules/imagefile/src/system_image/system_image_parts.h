#pragma once
// The slot table of a system image and the factory of its part objects.

#include <cstdint>
#include <memory>

#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/system_image_part.h>
#include <imagefile/system_image/system_image_types.h>

namespace sysimg {

// When a slot's part gets its node and Init.
enum class InitWhen : std::uint8_t {
    kAlways,
    kDescriptor,         // its frame-buffer descriptor is present
    kVisualDescriptor,   // the visual descriptor (6) is present
    kGpsCapability,      // "image.sysimg.gps" or "system.externalSensors"
    kGimbalCapability,   // "system.externalSensors"
    kGqCapability,       // "image.sysimg.gasQuantification"
    kPanTiltCapability,  // "image.sysimg.pantilt"
    kFirstImageOnly,     // the part object exists only in an image of type 0
};

struct SlotSpec {
    std::uint32_t tag;
    unsigned visibility;
    unsigned extractVersion;
    const char* node;  // name of the part node under the image node
    unsigned attributes;
    int frame;  // index of the frame-buffer descriptor the part's Init receives
    InitWhen when;
    const char* logName;  // name in the line logged when Init fails
};

inline constexpr std::uint32_t kBasicDataTag = 32;
inline constexpr std::uint32_t kBasicDataIncompatibleTag = 48;

const SlotSpec& Slot(SYSIMG_PART_NAME_T slot);

// One node under the image node and the slots initialised with it, in this order; logShared: one failure
// line with both codes ORed.
struct NodeGroup {
    const char* node;
    SYSIMG_PART_NAME_T slots[2];
    int count;
    bool logShared;
};
// The part nodes in the order they are added under the image node.
const NodeGroup* NodeGroups(int& count);

// A new part object for the slot.
std::unique_ptr<CSystemImagePart> MakePart(SYSIMG_PART_NAME_T slot);

// The process-wide measurement settings of a standalone image: every function type's count, ellipses, the
// default calculation mask and iso types. (The alarm counts join once the alarm part exists.)
void ApplyStandaloneMeasureSettings(const CSystemImageContainer::StandaloneConf& conf);

}  // namespace sysimg
