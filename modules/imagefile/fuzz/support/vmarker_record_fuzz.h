#pragma once
// Fuzzing entry for the visual-marker record: the input is a 16-bit revision (little-endian) and the bytes of
// a record, in either byte order, read into the infrared-marker part of a stand-alone image made afresh for
// each input (four markers of each kind, coordinates bounded by their 16 bits). A record the part accepts is
// written back, read again and written once more: the entry aborts when the part refuses its own record or
// the two writes differ. Returns 0 always, as libFuzzer expects.

#include <cstddef>
#include <cstdint>

namespace vmarker_fuzz {

int FuzzVMarkerRecordRead(const std::uint8_t* data, std::size_t size);

}  // namespace vmarker_fuzz
