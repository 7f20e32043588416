#include "vmarker_record_fuzz.h"

#include <cstdlib>
#include <vector>

#include <imagefile/system_image/system_image.h>
#include <imagefile/system_image/system_image_container.h>
#include <imagefile/system_image/visual_marker_data.h>
#include <vexo/resource_value.h>

namespace vmarker_fuzz {

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

std::vector<char> Write(CVisualMarkerData& part) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    if (part.ExtractDataBlock(value, 0u, EXTRACT_STATE_T{0}) != VEXO::RES_OK) {
        return {};
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    Check(value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE) == VEXO::RES_OK);
    return std::vector<char>(bytes, bytes + size);
}

VEXO::RESULT Read(CVisualMarkerData& part, const char* bytes, std::size_t size, unsigned revision) {
    VEXO::CResourceValue value(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    value.Set(bytes, static_cast<unsigned>(size), VEXO::CResourceValue::COPY_OWN, revision);
    return part.InsertDataBlock(value, CSystemImagePart::LOCK_NOTIFY_NONE);
}

}  // namespace

int FuzzVMarkerRecordRead(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    CSystemImageContainerTreeless images;
    Check(images.InitStandalone({}) == VEXO::RES_OK);
    auto* part = dynamic_cast<CVisualMarkerData*>(images.GetCurrentSysimg()->GetPart(SYSIMG_IR_MARKER_DATA));
    Check(part != nullptr);
    const unsigned revision = data[0] | (data[1] << 8);
    if (Read(*part, reinterpret_cast<const char*>(data + 2), size - 2, revision) != VEXO::RES_OK) {
        return 0;
    }
    const std::vector<char> first = Write(*part);
    if (first.empty()) {
        return 0;
    }
    Check(Read(*part, first.data(), first.size(), CVisualMarkerData::kRecordRevision) == VEXO::RES_OK);
    Check(Write(*part) == first);
    return 0;
}

}  // namespace vmarker_fuzz
