#include <image/distance_unit.h>

#include <stdexcept>

namespace morva::image {

namespace {
constexpr double feetPerMeter = 3.2808398950131235;
}  // namespace

double convertDistance(DistanceUnit from, double value, DistanceUnit to) {
    if (from == to) {
        return value;
    }
    if (from == DistanceUnit::meter && to == DistanceUnit::feet) {
        return value * feetPerMeter;
    }
    if (from == DistanceUnit::feet && to == DistanceUnit::meter) {
        return value / feetPerMeter;
    }
    throw std::logic_error("Invalid distance unit conversion");
}

}  // namespace morva::image
