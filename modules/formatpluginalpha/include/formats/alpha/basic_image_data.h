#pragma once
// BasicImageData: the basic-data facet of an alpha frame. It keeps the units the client works in, converts
// between them and the Kelvin and metres of the image record, and caches a table of temperatures by raw
// signal. Everything else reads or writes the image through SysImg.
//
// One concern per source file: basic_image_data_conversion.cpp (units, signal and temperature, the
// temperature table, statistics), basic_image_data_parameters.cpp (object, calibration, adjust and range
// parameters), basic_image_data_presentation.cpp, basic_image_data_metadata.cpp (what is only forwarded).
//
// Setters refuse NaN, infinities and numbers the record's single-precision fields cannot hold; a refused
// setter throws std::invalid_argument and leaves the image and the table's dirty flag as they were.
//
// createColorLut joins once the image makes presentation parameters for a colour table and the frame has its
// isotherm facet; until then the class stays abstract.

#include <memory>

#include <formats/alpha/sysimg.h>
#include <formats/basic_data.h>
#include <imagefile/color_space.h>
#include <morva/color.h>

namespace morva::formats::alpha {

// Colour spaces between the image records and the buffers (basic_image_data_conversion.cpp). A record's
// "no colour space" (20) is undefined; spaces without a counterpart become 20. Values outside either
// enumeration throw std::invalid_argument("Invalid color space").
ColorSpaceType fromDrzColorSpace(COLOR_SPACE_T space);
COLOR_SPACE_T toDrzColorSpace(ColorSpaceType space);

class BasicImageData : public BasicData {
public:
    explicit BasicImageData(SysImg& image);
    BasicImageData(const BasicImageData&) = delete;
    BasicImageData& operator=(const BasicImageData&) = delete;
    ~BasicImageData() override;

    // ---- Object parameters (basic_image_data_parameters.cpp) ----
    double getEmissivity() const override;
    // (0, 1].
    void setEmissivity(double emissivity) override;
    image::ThermalValue getReflTemp() const override;
    // Above 0 K, as are the atmospheric and optics temperatures.
    void setReflTemp(const image::ThermalValue& value) override;
    double getObjectDistancs() const override;
    // Positive, in the distance unit.
    void setObjectDistancs(double distance) override;
    // Percent.
    double getRelativeHumidity() const override;
    // 0 to 100.
    void setRelativeHumidity(double humidity) override;
    image::ThermalValue getAtmosphericTemp() const override;
    void setAtmosphericTemp(const image::ThermalValue& value) override;
    // The transmission the converter uses.
    double getFtransm() const override;
    // 0 to 1; 0 lets the converter compute it.
    void setFtransm(double transmission) override;
    image::ThermalValue getOptTemp() const override;
    void setOptTemp(const image::ThermalValue& value) override;
    double getOptTransm() const override;
    // 0 to 1.
    void setOptTransm(double transmission) override;

    // Without a calibration record these four throw std::logic_error("No calibration parameters found").
    CalibParameters getCalibParameters() const override;
    void setCalibParameters(const CalibParameters& parameters) override;
    image::RangeParameters getRangeParameters() const override;
    void setRangeParameters(const image::RangeParameters& parameters) override;
    // Without an adjust record these throw std::logic_error("No adjust parameters found"). The offset must
    // fit the record's 32 bits.
    AdjustParameters getAdjustParameters() const override;
    void setAdjustParameters(const AdjustParameters& parameters) override;
    bool recalc() override;

    // ---- Units, signal and temperature (basic_image_data_conversion.cpp) ----
    image::TemperatureUnit getTemperatureUnit() const override;
    // A unit outside the enumeration throws std::invalid_argument("Invalid temperature unit"), as does a
    // temperature argument in one.
    void setTemperatureUnit(image::TemperatureUnit unit) override;
    image::DistanceUnit getDistanceUnit() const override;
    // A unit outside the enumeration throws std::invalid_argument("Invalid distance unit").
    void setDistanceUnit(image::DistanceUnit unit) override;
    std::uint16_t tempToImage(const image::ThermalValue& value) const override;
    image::ThermalValue imageToTemp(long signal) const override;
    const filterChain::CPUBuffer& getTemperatureLut(bool force) override;
    image::ImageStatistics getImageStatistics() const override;
    void getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut,
                       int count) const override;
    void getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut, int count,
                       std::uint16_t low, std::uint16_t high) const override;

    // ---- Presentation: scale, level and span, colour slots and distribution, sketch
    // (basic_image_data_presentation.cpp) ----
    // The raw limits in the current unit.
    image::ThermalValue getUnderflow() const override;
    image::ThermalValue getOverflow() const override;
    std::uint16_t getSignalUnderflow() const override;
    std::uint16_t getSignalOverflow() const override;
    void setScale(const image::ThermalValue& min, const image::ThermalValue& max) override;
    image::ThermalValue getScaleMin() const override;
    image::ThermalValue getScaleMax() const override;
    std::uint16_t getScaleMaxSignalValue() const override;
    std::uint16_t getScaleMinSignalValue() const override;
    // A failed recomputation of the latch levels throws std::system_error ("VEXO internal").
    void setLevelSpan(int level, int span) override;
    void getLevelSpan(int& level, int& span) const override;
    span<const std::uint8_t> getColorSlots() const override;
    void setColorSlots(span<const std::uint8_t> slots) override;
    void setColorDistributionSettings(const ColorDistributionSettings& settings) override;
    ColorDistributionSettings getColorDistributionSettings() const override;
    // An empty buffer without a sketch.
    filterChain::CPUBuffer getSketch() const override;
    // A sketch the image refuses throws std::system_error.
    void addSketch(const filterChain::CPUBuffer& sketch) override;

    // ---- Forwarded to the image (basic_image_data_metadata.cpp) ----
    // Records the image lacks read as their defaults; a setter the image refuses throws std::system_error.
    bool hasVoiceAnnotation() const override;
    std::optional<image::VoiceAnnotation> getVoiceAnnotation() const override;
    void setVoiceAnnotationData(span<const std::uint8_t> data, image::VoiceAnnotationFormat format) override;
    std::string getTextComment() const override;
    void setTextComment(std::string_view comment) override;
    std::vector<TextAnnotation> getTextAnnotations() const override;
    void setTextAnnotations(span<const TextAnnotation> annotations) override;
    image::CompassInformation getCompassInformation() const override;
    void setCompassInformation(const image::CompassInformation& compass) override;
    image::GpsInformation getGpsInformation() const override;
    void setGpsInformation(const image::GpsInformation& gps) override;
    image::GasQuantificationInput getGasQuantificationInput() const override;
    image::GasQuantificationResult getGasQuantificationResult() const override;
    image::CameraInformation getCameraInformation() const override;
    void setCameraInformation(const image::CameraInformation& camera) override;
    ImageTimePoint getImageCreationTimePoint() const override;
    std::optional<int> getImageCreationTimeZoneOffset() const override;
    // No offset stores 0 minutes.
    void setImageCreationDateInfo(ImageTimePoint time, std::optional<int> offsetMinutes) override;
    image::DisplaySettings getDisplaySettings() const override;
    void setDisplaySettings(const image::DisplaySettings& settings) override;
    int getMinSpotRadius() const override;

protected:
    SysImg& image() const { return mImage; }
    // The temperature table must be computed again.
    void markDirty() { mDirty = true; }
    // A temperature argument in Kelvin; a unit outside the enumeration throws.
    static double toKelvin(const image::ThermalValue& value);
    // A Kelvin value of the image in the current unit.
    image::ThermalValue fromKelvin(image::ThermalValue kelvin) const;

private:
    // An absolute temperature of the image information in the current unit, state 1.
    image::ThermalValue getAbsoluteInfo(int key) const;
    // Stores it in Kelvin; at or below 0 K, or beyond the record's floats, throws with message.
    void setAbsoluteInfo(int key, const image::ThermalValue& value, const char* message);

    SysImg& mImage;
    image::DistanceUnit mDistanceUnit = image::DistanceUnit::meter;
    image::TemperatureUnit mTemperatureUnit = image::TemperatureUnit::Kelvin;
    bool mDirty = true;
    std::unique_ptr<filterChain::CPUBuffer> mTemperatureLut;
};

}  // namespace morva::formats::alpha
