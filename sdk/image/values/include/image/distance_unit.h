#pragma once
// Units of object distances; the image records keep metres.

#include <cstdint>

namespace morva::image {

enum class DistanceUnit : std::int32_t { meter = 0, feet = 1 };

// The distance in `to`. Equal units return it unchanged; a unit outside the enumeration throws
// std::logic_error "Invalid distance unit conversion".
double convertDistance(DistanceUnit from, double value, DistanceUnit to);

}  // namespace morva::image
