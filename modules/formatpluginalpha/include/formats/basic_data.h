#pragma once
// Radiometric parameters, presentation and metadata of a frame, and the conversion between raw signal and
// temperature. Temperatures cross in the facet's current temperature unit.

#include <image/camera_information.h>
#include <image/color_distribution_settings.h>
#include <image/distance_unit.h>
#include <image/image_statistics.h>
#include <image/metadata.h>
#include <image/range_parameters.h>
#include <image/thermal_value.h>

#include <filter_chain/color_lut.h>
#include <filter_chain/cpu_buffer.h>
#include <morva/span.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morva::formats {

// (pixels, bytes per row, histogram buckets, bucket count, low signal, bucket span, width, height, flag).
// The counters are 32-bit like the library histogram's: one bucket of a 640 x 480 frame may hold 307,200
// pixels, which a 16-bit counter would wrap silently.
using HistogramFunction = void (*)(const std::uint16_t*, int, std::uint32_t*, int, int, int, int, int, bool);

// What createColorLut makes: the signal limits of the span and the table.
struct ColorLutResult {
    std::uint16_t low = 0;
    std::uint16_t high = 0;
    std::unique_ptr<filterChain::ColorLut> lut;
};

using TextAnnotation = std::pair<std::string, std::string>;
using ImageTimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

class BasicData {
public:
    virtual ~BasicData() = default;

    virtual double getEmissivity() const = 0;
    virtual void setEmissivity(double emissivity) = 0;
    virtual image::ThermalValue getReflTemp() const = 0;
    virtual void setReflTemp(const image::ThermalValue& value) = 0;
    virtual double getObjectDistancs() const = 0;
    virtual void setObjectDistancs(double distance) = 0;
    virtual double getRelativeHumidity() const = 0;
    virtual void setRelativeHumidity(double humidity) = 0;
    virtual image::ThermalValue getAtmosphericTemp() const = 0;
    virtual void setAtmosphericTemp(const image::ThermalValue& value) = 0;
    virtual double getFtransm() const = 0;
    virtual void setFtransm(double transmission) = 0;
    virtual image::ThermalValue getOptTemp() const = 0;
    virtual void setOptTemp(const image::ThermalValue& value) = 0;
    virtual double getOptTransm() const = 0;
    virtual void setOptTransm(double transmission) = 0;
    virtual image::ThermalValue getUnderflow() const = 0;
    virtual image::ThermalValue getOverflow() const = 0;
    virtual std::uint16_t getSignalUnderflow() const = 0;
    virtual std::uint16_t getSignalOverflow() const = 0;

    virtual bool hasVoiceAnnotation() const = 0;
    virtual std::optional<image::VoiceAnnotation> getVoiceAnnotation() const = 0;
    virtual void setVoiceAnnotationData(span<const std::uint8_t> data,
                                        image::VoiceAnnotationFormat format) = 0;
    virtual std::string getTextComment() const = 0;
    virtual void setTextComment(std::string_view comment) = 0;
    virtual std::vector<TextAnnotation> getTextAnnotations() const = 0;
    virtual void setTextAnnotations(span<const TextAnnotation> annotations) = 0;
    virtual image::CompassInformation getCompassInformation() const = 0;
    virtual void setCompassInformation(const image::CompassInformation& compass) = 0;
    virtual image::GpsInformation getGpsInformation() const = 0;
    virtual void setGpsInformation(const image::GpsInformation& gps) = 0;
    virtual image::GasQuantificationInput getGasQuantificationInput() const = 0;
    virtual image::GasQuantificationResult getGasQuantificationResult() const = 0;
    virtual image::CameraInformation getCameraInformation() const = 0;
    virtual void setCameraInformation(const image::CameraInformation& camera) = 0;
    virtual ImageTimePoint getImageCreationTimePoint() const = 0;
    // Minutes.
    virtual std::optional<int> getImageCreationTimeZoneOffset() const = 0;
    virtual void setImageCreationDateInfo(ImageTimePoint time, std::optional<int> offsetMinutes) = 0;

    virtual void setScale(const image::ThermalValue& min, const image::ThermalValue& max) = 0;
    virtual image::ThermalValue getScaleMin() const = 0;
    virtual image::ThermalValue getScaleMax() const = 0;
    virtual std::uint16_t getScaleMaxSignalValue() const = 0;
    virtual std::uint16_t getScaleMinSignalValue() const = 0;
    virtual void getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut,
                               int count) const = 0;
    virtual void getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut, int count,
                               std::uint16_t low, std::uint16_t high) const = 0;
    virtual image::ImageStatistics getImageStatistics() const = 0;
    virtual std::uint16_t tempToImage(const image::ThermalValue& value) const = 0;
    virtual image::ThermalValue imageToTemp(long signal) const = 0;
    virtual image::TemperatureUnit getTemperatureUnit() const = 0;
    virtual void setTemperatureUnit(image::TemperatureUnit unit) = 0;
    virtual image::DistanceUnit getDistanceUnit() const = 0;
    virtual void setDistanceUnit(image::DistanceUnit unit) = 0;
    virtual ColorLutResult createColorLut(bool autoSpan, std::unique_ptr<filterChain::ColorLut>&& previous,
                                          HistogramFunction histogram) const = 0;
    virtual bool recalc() = 0;
    virtual void setLevelSpan(int level, int span) = 0;
    virtual void getLevelSpan(int& level, int& span) const = 0;
    virtual span<const std::uint8_t> getColorSlots() const = 0;
    virtual void setColorSlots(span<const std::uint8_t> slots) = 0;
    virtual CalibParameters getCalibParameters() const = 0;
    virtual void setCalibParameters(const CalibParameters& parameters) = 0;
    virtual AdjustParameters getAdjustParameters() const = 0;
    virtual void setAdjustParameters(const AdjustParameters& parameters) = 0;
    virtual image::RangeParameters getRangeParameters() const = 0;
    virtual void setRangeParameters(const image::RangeParameters& parameters) = 0;
    virtual image::DisplaySettings getDisplaySettings() const = 0;
    virtual void setDisplaySettings(const image::DisplaySettings& settings) = 0;
    virtual void setColorDistributionSettings(const ColorDistributionSettings& settings) = 0;
    virtual ColorDistributionSettings getColorDistributionSettings() const = 0;
    // 65,536 temperatures by raw signal, kept until force or a change.
    virtual const filterChain::CPUBuffer& getTemperatureLut(bool force) = 0;
    virtual filterChain::CPUBuffer getSketch() const = 0;
    virtual void addSketch(const filterChain::CPUBuffer& sketch) = 0;
    virtual int getMinSpotRadius() const = 0;
};

}  // namespace morva::formats
