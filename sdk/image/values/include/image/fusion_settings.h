#pragma once
// The settings of each fusion mode and the placement of the visual picture, as plain values.

#include <image/fusion_mode.h>
#include <image/thermal_value.h>
#include <morva/geometry.h>

#include <cstdint>

namespace morva::image {

struct WyrSettings {
    double alpha = 0.0;  // strength of the visual detail, 0.0-100.0
    friend bool operator==(const WyrSettings&, const WyrSettings&) = default;
};

struct PipSettings {
    morva::Rectangle area;  // infrared pixels
    ColorMode colorMode = ColorMode::color;
    friend bool operator==(const PipSettings&, const PipSettings&) = default;
};

struct VisualOnlySettings {
    ColorMode colorMode = ColorMode::color;
    friend bool operator==(const VisualOnlySettings&, const VisualOnlySettings&) = default;
};

struct BlendingSettings {
    double blend = 0.0;  // 0.0-1.0
    ColorMode colorMode = ColorMode::color;
    friend bool operator==(const BlendingSettings&, const BlendingSettings&) = default;
};

// The interval in which thermal pixels are shown over the visual picture.
struct ThermalFusionSettings {
    ThermalValue minTemperature;
    ThermalValue maxTemperature;
    friend bool operator==(const ThermalFusionSettings&, const ThermalFusionSettings&) = default;
};

// Placement of the visual picture over the thermal one; the image keeps the pans in 16 bits.
struct Transformation {
    std::int32_t xPan = 0;
    std::int32_t yPan = 0;
    float zoomFactor = 0.0f;
    float rotateDeg = 0.0f;
    friend bool operator==(const Transformation&, const Transformation&) = default;
};

}  // namespace morva::image
