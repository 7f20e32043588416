// Bytes as a measurement results block inserted into the results part of one small image. See
// fuzz/support/measure_result_fuzz.h.

#include <cstddef>
#include <cstdint>

#include <measure_result_fuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return measure_fuzz::FuzzMeasureResultRead(data, size);
}
