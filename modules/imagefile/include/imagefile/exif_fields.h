#pragma once
// Texts of EXIF record fields that the system-image parts make and read back: the date-time text and the
// image identifier.

#include <cstddef>
#include <ctime>

#include <vexo/result_codes.h>

namespace VEXO {

// The local calendar time of seconds since 1970 as "yyyy:mm:dd hh:mm:ss" (EXIF date-times are local time).
// ERR_OUT_OF_RANGE, text untouched, for a time that cannot be broken down or lies outside the years 0-9999.
RESULT FormatExifDateTime(std::time_t seconds, char (&text)[20]);

// Reads such a text back as local time: the instant FormatExifDateTime was given, in the same time zone. (In
// the hour that repeats when clocks go back the text alone cannot tell which instant was meant.) At most size
// bytes are looked at. A leap second (":60") counts as the first second of the next minute. ERR_BAD_DATA,
// seconds untouched, for a text that is not a valid date-time or that would roll past the year 9999.
RESULT ParseExifDateTime(const char* text, std::size_t size, std::time_t& seconds);

// A new image identifier: 32 upper-case hexadecimal digits and a zero, from four 32-bit numbers of a
// per-thread generator seeded from std::random_device, so that threads and processes do not repeat each
// other's ids.
void MakeImageUniqueID(char (&id)[33]);

}  // namespace VEXO
