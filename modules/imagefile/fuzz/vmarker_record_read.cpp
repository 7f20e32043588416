// Bytes as a visual-marker record read into the marker part of a small image, then written back and read
// again. See fuzz/support/vmarker_record_fuzz.h for the encoding.

#include <cstddef>
#include <cstdint>

#include <vmarker_record_fuzz.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vmarker_fuzz::FuzzVMarkerRecordRead(data, size);
}
