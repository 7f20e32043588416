#pragma once
// The camera that took an image, as its calibration record names it.

#include <image/thermal_value.h>

#include <cstdint>
#include <string>

namespace morva::image {

struct CameraInformation {
    std::string filter;
    std::string lens;
    std::string modelName;
    std::string serialNumber;
    std::string programVersion;
    std::string articleNumber;
    std::string calibrationTitle;
    std::string lensSerialNumber;
    std::string arcFileVersion;
    std::string arcDateTime;
    std::string arcSignature;
    std::string countryCode;
    // The calibrated temperature range.
    ThermalValue rangeMin;
    ThermalValue rangeMax;
    std::uint16_t horizontalFoV = 0;  // degrees
    float focalLength = 0.0f;
    friend bool operator==(const CameraInformation&, const CameraInformation&) = default;
};

}  // namespace morva::image
