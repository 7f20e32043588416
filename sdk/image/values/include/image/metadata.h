#pragma once
// Metadata an image carries besides its pixels: position, heading, gas-leak quantification, display state
// and a voice recording. Temperatures inside these records are plain Kelvin numbers.

#include <morva/geometry.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace morva::image {

struct GpsInformation {
    bool isValid = false;
    float dop = 0.0f;  // dilution of precision
    float altitude = 0.0f;
    bool altitudeRef = false;  // the altitude reference flag as stored
    double latitude = 0.0;
    std::string latitudeRef;  // "N" or "S" as stored; only its first character crosses the C interface
    double longitude = 0.0;
    std::string longitudeRef;
    std::string mapDatum;
    std::string satellites;
    std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds> timestamp{};
    friend bool operator==(const GpsInformation&, const GpsInformation&) = default;
};

// Degrees; the image keeps values outside heading -1..359, roll -180..180, pitch -90..90 and tilt -1..360
// as 0.
struct CompassInformation {
    std::int32_t degrees = 0;  // heading
    std::int32_t roll = 0;
    std::int32_t pitch = 0;
    std::int32_t tilt = 0;
    friend bool operator==(const CompassInformation&, const CompassInformation&) = default;
};

// Stored as texts in the image; texts it does not know read as unknown.
enum class GasLeakType : std::int32_t { unknown = -1, point = 0, diffused = 1 };
enum class GasWindSpeed : std::int32_t { unknown = -1, calm = 0, normal = 1, high = 2 };

struct GasQuantificationInput {
    double ambTemp = 0.0;  // Kelvin
    std::string gas;
    GasLeakType leakType = GasLeakType::unknown;
    GasWindSpeed windSpeed = GasWindSpeed::unknown;
    std::int32_t distance = 0;
    double deltaT = 0.0;  // Kelvin
    bool emissive = false;
    friend bool operator==(const GasQuantificationInput&, const GasQuantificationInput&) = default;
};

struct GasQuantificationResult {
    double flow = 0.0;           // cubic centimetres per minute
    double concentration = 0.0;  // parts per million times metre
    friend bool operator==(const GasQuantificationResult&, const GasQuantificationResult&) = default;
};

// How the image was shown: zoom, pan (infrared pixels) and flip.
struct DisplaySettings {
    float zoomFactor = 1.0f;
    std::int32_t panX = 0;
    std::int32_t panY = 0;
    morva::FlipType flip = morva::FlipType::none;
    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

// The recording's format code as the image stores it (0-3); the SDK passes it through without reading it.
enum class VoiceAnnotationFormat : std::int32_t {};

struct VoiceAnnotation {
    VoiceAnnotationFormat format{};
    std::vector<std::uint8_t> data;
    friend bool operator==(const VoiceAnnotation&, const VoiceAnnotation&) = default;
};

}  // namespace morva::image
