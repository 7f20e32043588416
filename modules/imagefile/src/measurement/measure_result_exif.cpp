// The measurement results block in the EXIF record's measurement area.

#include <imagefile/measurement/measure_result.h>

#include <cstdint>

#include <imagefile/exif_data.h>
#include <imagefile/measure_exif_hook.h>

using VEXO::RESULT;

RESULT CMeasureResult::GenerateEXIF(_exif_data_t& exif, EXTRACT_TYPE_T /*type*/, EXTRACT_STATE_T state) {
    VEXO::CResourceValue block(VEXO::CResourceValue::RES_VAL_TRANSPARENT);
    if (const RESULT extracted = ExtractDataBlock(block, 0, state); extracted != VEXO::RES_OK) {
        return extracted;
    }
    char* bytes = nullptr;
    unsigned size = 0;
    unsigned revision = 0;
    if (const RESULT taken =
            block.GetTransparent(&bytes, size, revision, VEXO::CResourceValue::COPY_REFERENCE);
        taken != VEXO::RES_OK) {
        return taken;
    }
    return VEXO::PutMeasureBlockIntoExif(exif, reinterpret_cast<const std::uint8_t*>(bytes), size);
}
