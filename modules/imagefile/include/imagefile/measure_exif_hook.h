#pragma once
// The seam through which the measurement results of an image reach the EXIF record. The measurement-result
// part (built with the measurement subsystem) implements ExtractMeasureBlock; GenerateEXIF then puts the
// block into the record's makerData, which the EXIF writer emits as maker tag 0x0009.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <imagefile/exif_data.h>
#include <vexo/result_codes.h>

namespace VEXO {

// Copies a measurement-result block to the start of record.makerData and sets makerDataSize to 1,024 (0 for
// an empty block); the rest of makerData stays as it is. A block of 1,024 bytes or more does not fit:
// ERR_OUT_OF_RANGE, the record unchanged.
RESULT PutMeasureBlockIntoExif(_exif_data_t& record, const std::uint8_t* block, std::size_t size) noexcept;

class CMeasureExifHook {
public:
    virtual ~CMeasureExifHook() = default;

    // The measurement-result part's data block for this extraction (types and states of the system image), or
    // the failure code of extracting it.
    virtual RESULT ExtractMeasureBlock(std::vector<std::uint8_t>& block, unsigned extractType,
                                       unsigned extractState) = 0;

    // Extracts the block and puts it into the record (PutMeasureBlockIntoExif). 0, the extraction's failure
    // (record unchanged; ERR_OUT_OF_MEMORY when it ran out of memory) or ERR_OUT_OF_RANGE for a block too
    // large.
    RESULT GenerateEXIF(_exif_data_t& record, unsigned extractType, unsigned extractState);
};

}  // namespace VEXO
