// Bytes as operations on a spot and an isotherm of one small image: positions, transforms, levels and
// evaluations. See fuzz/support/measure_geometry_fuzz.h for the encoding.

#include <cstddef>
#include <cstdint>

#include <measure_geometry_fuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return measure_fuzz::FuzzMeasureGeometry(data, size);
}
