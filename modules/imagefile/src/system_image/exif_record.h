#pragma once
// The EXIF record a JPEG carrier hands to the parts' InsertEXIF: a copy of its bytes, or the reason there
// is none (a failed byte access, or ERR_BAD_DATA for any size but the record's).

#include <cstring>

#include <imagefile/exif_data.h>
#include <vexo/resource_value.h>

namespace sysimg {

inline VEXO::RESULT ExifRecordOf(const VEXO::CResourceValue& value, _exif_data_t& exif) {
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    const VEXO::RESULT result =
        value.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
    if (result != VEXO::RES_OK) {
        return result;
    }
    if (bytes == nullptr || size != sizeof(_exif_data_t)) {
        return VEXO::ERR_BAD_DATA;
    }
    std::memcpy(&exif, bytes, sizeof exif);
    return VEXO::RES_OK;
}

}  // namespace sysimg
