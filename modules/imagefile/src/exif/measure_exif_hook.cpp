#include <imagefile/measure_exif_hook.h>

#include <cstring>
#include <new>

namespace VEXO {

RESULT PutMeasureBlockIntoExif(_exif_data_t& record, const std::uint8_t* block, std::size_t size) noexcept {
    // The area is full, not the heap: callers must be able to tell the two apart.
    if (size >= sizeof(record.makerData)) {
        return ERR_OUT_OF_RANGE;
    }
    if (size == 0 || block == nullptr) {
        record.makerDataSize = 0;
        return RES_OK;
    }
    std::memcpy(record.makerData, block, size);
    record.makerDataSize = sizeof(record.makerData);
    return RES_OK;
}

RESULT CMeasureExifHook::GenerateEXIF(_exif_data_t& record, unsigned extractType, unsigned extractState) {
    std::vector<std::uint8_t> block;
    try {
        const RESULT result = ExtractMeasureBlock(block, extractType, extractState);
        if (result != RES_OK) {
            return result;
        }
    } catch (const std::bad_alloc&) {
        return ERR_OUT_OF_MEMORY;
    }
    return PutMeasureBlockIntoExif(record, block.data(), block.size());
}

}  // namespace VEXO
