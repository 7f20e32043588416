#pragma once
// Combining the IR frames of a super-resolution set into one larger pixel block. The container reader calls
// it with the main IR block followed by the super-resolution frames when a file holds them.
//
// Frames come straight from a file, so each comes with the byte count actually held: a frame is wrapped at
// the size its record claims only after that count has been checked.

#include <cstdint>

#include <imagefile/geometric_info.h>
#include <vexo/result_codes.h>

namespace VEXO {

class CSuperResolution {
public:
    using RESULT_T = RESULT;

    CSuperResolution() = default;
    CSuperResolution(const CSuperResolution&) = delete;
    CSuperResolution& operator=(const CSuperResolution&) = delete;
    virtual ~CSuperResolution() = default;

    // frames[i] points at a pixel block of frameBytes[i] bytes (host order). Up-scales the first frame by
    // factor with RescaleImage (studio-range blank pixels); the others are not used yet. On success *result
    // receives the new block (the caller releases it with delete[]) and state is 0; with factor 1 no block is
    // made and *result is null. ERR_BAD_DATA for null or no frames or a first frame shorter than its record
    // says; ERR_BAD_PARAMETER for a factor that gives no valid size; otherwise RescaleImage's code.
    virtual RESULT Create(GEOMETRIC_INFO_T** frames, const std::uint64_t* frameBytes, unsigned int count,
                          double factor, GEOMETRIC_INFO_T** result, RESULT_T& state);
};

}  // namespace VEXO
