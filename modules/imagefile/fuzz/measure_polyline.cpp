// Bytes as operations on a line and a polyline of one small image: end points, point lists, nodes,
// mirrors, transforms and evaluations. See fuzz/support/measure_polyline_fuzz.h for the encoding.

#include <cstddef>
#include <cstdint>

#include <measure_polyline_fuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return measure_fuzz::FuzzMeasurePolyline(data, size);
}
