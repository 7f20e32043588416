#pragma once
// Small helpers on container records: the geometry size, the image time stamp, the byte-order walker
// and the container header test.

#include <chrono>
#include <cstdint>

#include <imagefile/geometric_info.h>
#include <imagefile/records/basic_image_data.h>
#include <morva/geometry.h>
#include <morva/span.h>

namespace morva::qvz {

// Sets imageWidth, imageHeight and the valid area to the whole image; no other field changes. A side
// below 1 throws std::invalid_argument "Size dimensions must be greater than 0", one above 65535
// "Size dimensions must not exceed USHRT_MAX (65535)".
void setGeometricSize(GEOMETRIC_INFO_T& geometry, Size size);

// imageTime (whole seconds since 1970, low 32 bits), imageMilliTime (milliseconds within that second) and
// timeZoneBias (minus the offset); other fields stay.
void setImageTimeInfo(IMAGEINFO_T& info, std::chrono::system_clock::time_point time,
                      std::chrono::minutes timeZoneOffset);

// Byte-order descriptors of 16-bit entries: -2 reverses the next 4 bytes, -1 the next 2, n > 0 skips n
// bytes, 0 ends the list.
inline constexpr std::int16_t swapInfoVexoFileHeader[] = {-2, 16, -2, -2, -2, -2, -1, -1, -1,
                                                          -1, -1, -1, -1, -1, -2, -2, -2, 0};
inline constexpr std::int16_t swapInfoVexoFileIndex[] = {-1, -1, -2, -2, -2, -2, -2, -2, -2, 0};
// The header list that leaves the magic as it is stored.
inline constexpr std::int16_t swapInfoVexoFileHeaderKeepMagic[] = {4,  16, -2, -2, -2, -2, -1, -1, -1,
                                                                   -1, -1, -1, -1, -1, -2, -2, -2, 0};

// Reverses numbers in place as the descriptor says. A descriptor that would reach past the bytes throws
// std::out_of_range and changes nothing.
void swapStruct(WritableBytes bytes, const std::int16_t* descriptor);

// True when the pointer is set and the first four bytes, as stored, are "QVZ\0" (either byte order).
bool isHeaderQvz(const void* header) noexcept;

}  // namespace morva::qvz
