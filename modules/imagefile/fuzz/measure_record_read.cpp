// Bytes as a measurement record read into the measurement part of a small image, then written back and read
// again. See fuzz/support/measure_record_fuzz.h for the encoding.

#include <cstddef>
#include <cstdint>

#include <measure_record_fuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return measure_fuzz::FuzzMeasureRecordRead(data, size);
}
