#pragma once
// The calibration records the thermal parameters pass: the Planck-type constants, the signal
// normalisation and the temperature ranges of the calibration.

#include <image/thermal_value.h>

#include <cstdint>

namespace morva {

struct CalibParameters {
    float R = 0.0f;
    float B = 0.0f;
    float F = 0.0f;
    friend bool operator==(const CalibParameters&, const CalibParameters&) = default;
};

struct AdjustParameters {
    std::int64_t normOffset = 0;  // the image keeps the low 32 bits
    float normGain = 0.0f;
    friend bool operator==(const AdjustParameters&, const AdjustParameters&) = default;
};

}  // namespace morva

namespace morva::image {

// Temperatures in the image's unit (state 1 when read); the two span minimums pass unconverted.
struct RangeParameters {
    ThermalValue tMin;
    ThermalValue tMax;
    ThermalValue tMinWarn;
    ThermalValue tMaxWarn;
    ThermalValue tBlue;
    ThermalValue tRed;
    ThermalValue tMinClip;
    ThermalValue tMaxClip;
    float tSpanMinAuto = 0.0f;
    float tSpanMin = 0.0f;
    friend bool operator==(const RangeParameters&, const RangeParameters&) = default;
};

}  // namespace morva::image
