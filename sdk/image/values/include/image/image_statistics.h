#pragma once
// Whole-image statistics, in the image's temperature unit.

#include <image/thermal_value.h>
#include <morva/geometry.h>

namespace morva::image {

struct ImageStatistics {
    ThermalValue min;
    ThermalValue max;
    ThermalValue average;
    ThermalDelta standardDeviation;
    morva::Point hotSpot;
    morva::Point coldSpot;
    friend bool operator==(const ImageStatistics&, const ImageStatistics&) = default;
};

}  // namespace morva::image
