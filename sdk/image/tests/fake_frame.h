#pragma once
// A frame with nothing but basic data, whose basic data keeps only its colour distribution; every other
// facet operation returns an empty value.

#include <formats/basic_data.h>
#include <formats/frame.h>
#include <formats/sensor_poll.h>

#include <filter_chain/buffer.h>

namespace morva::image::testing {

class FakeBasicData final : public formats::BasicData {
public:
    void setColorDistributionSettings(const ColorDistributionSettings& settings) override {
        stored = settings;
        ++stores;
    }
    ColorDistributionSettings getColorDistributionSettings() const override { return stored; }

    ColorDistributionSettings stored;
    int stores = 0;

    // Nothing below is used.
    const filterChain::CPUBuffer& getTemperatureLut(bool) override { return lut_; }
    double getEmissivity() const override { return {}; }
    void setEmissivity(double) override {}
    image::ThermalValue getReflTemp() const override { return {}; }
    void setReflTemp(const image::ThermalValue&) override {}
    double getObjectDistancs() const override { return {}; }
    void setObjectDistancs(double) override {}
    double getRelativeHumidity() const override { return {}; }
    void setRelativeHumidity(double) override {}
    image::ThermalValue getAtmosphericTemp() const override { return {}; }
    void setAtmosphericTemp(const image::ThermalValue&) override {}
    double getFtransm() const override { return {}; }
    void setFtransm(double) override {}
    image::ThermalValue getOptTemp() const override { return {}; }
    void setOptTemp(const image::ThermalValue&) override {}
    double getOptTransm() const override { return {}; }
    void setOptTransm(double) override {}
    image::ThermalValue getUnderflow() const override { return {}; }
    image::ThermalValue getOverflow() const override { return {}; }
    std::uint16_t getSignalUnderflow() const override { return {}; }
    std::uint16_t getSignalOverflow() const override { return {}; }
    bool hasVoiceAnnotation() const override { return {}; }
    std::optional<image::VoiceAnnotation> getVoiceAnnotation() const override { return {}; }
    void setVoiceAnnotationData(span<const std::uint8_t>, image::VoiceAnnotationFormat) override {}
    std::string getTextComment() const override { return {}; }
    void setTextComment(std::string_view) override {}
    std::vector<formats::TextAnnotation> getTextAnnotations() const override { return {}; }
    void setTextAnnotations(span<const formats::TextAnnotation>) override {}
    image::CompassInformation getCompassInformation() const override { return {}; }
    void setCompassInformation(const image::CompassInformation&) override {}
    image::GpsInformation getGpsInformation() const override { return {}; }
    void setGpsInformation(const image::GpsInformation&) override {}
    image::GasQuantificationInput getGasQuantificationInput() const override { return {}; }
    image::GasQuantificationResult getGasQuantificationResult() const override { return {}; }
    image::CameraInformation getCameraInformation() const override { return {}; }
    void setCameraInformation(const image::CameraInformation&) override {}
    formats::ImageTimePoint getImageCreationTimePoint() const override { return {}; }
    std::optional<int> getImageCreationTimeZoneOffset() const override { return {}; }
    void setImageCreationDateInfo(formats::ImageTimePoint, std::optional<int>) override {}
    void setScale(const image::ThermalValue&, const image::ThermalValue&) override {}
    image::ThermalValue getScaleMin() const override { return {}; }
    image::ThermalValue getScaleMax() const override { return {}; }
    std::uint16_t getScaleMaxSignalValue() const override { return {}; }
    std::uint16_t getScaleMinSignalValue() const override { return {}; }
    void getSpanColors(filterChain::CPUBuffer&, const filterChain::ColorLut&, int) const override {}
    void getSpanColors(filterChain::CPUBuffer&, const filterChain::ColorLut&, int, std::uint16_t,
                       std::uint16_t) const override {}
    image::ImageStatistics getImageStatistics() const override { return {}; }
    std::uint16_t tempToImage(const image::ThermalValue&) const override { return {}; }
    image::ThermalValue imageToTemp(long) const override { return {}; }
    image::TemperatureUnit getTemperatureUnit() const override { return {}; }
    void setTemperatureUnit(image::TemperatureUnit) override {}
    image::DistanceUnit getDistanceUnit() const override { return {}; }
    void setDistanceUnit(image::DistanceUnit) override {}
    formats::ColorLutResult createColorLut(bool, std::unique_ptr<filterChain::ColorLut>&&,
                                           formats::HistogramFunction) const override {
        return {};
    }
    bool recalc() override { return {}; }
    void setLevelSpan(int, int) override {}
    void getLevelSpan(int&, int&) const override {}
    span<const std::uint8_t> getColorSlots() const override { return {}; }
    void setColorSlots(span<const std::uint8_t>) override {}
    CalibParameters getCalibParameters() const override { return {}; }
    void setCalibParameters(const CalibParameters&) override {}
    AdjustParameters getAdjustParameters() const override { return {}; }
    void setAdjustParameters(const AdjustParameters&) override {}
    image::RangeParameters getRangeParameters() const override { return {}; }
    void setRangeParameters(const image::RangeParameters&) override {}
    image::DisplaySettings getDisplaySettings() const override { return {}; }
    void setDisplaySettings(const image::DisplaySettings&) override {}
    filterChain::CPUBuffer getSketch() const override { return {}; }
    void addSketch(const filterChain::CPUBuffer&) override {}
    int getMinSpotRadius() const override { return {}; }

private:
    filterChain::CPUBuffer lut_;
};

// Basic data null: a frame without any.
class FakeFrame final : public formats::Frame {
public:
    explicit FakeFrame(formats::BasicData* basic) noexcept : basic_(basic) {}

    formats::BasicData* getBasicData() override { return basic_; }
    const formats::BasicData* getBasicData() const override { return basic_; }

    // Nothing below is used.
    formats::Measurement* getMeasurement() override { return {}; }
    const formats::Measurement* getMeasurement() const override { return {}; }
    formats::Pixeldata* getPixeldata() override { return {}; }
    const formats::Pixeldata* getPixeldata() const override { return {}; }
    formats::Palettedata* getPalettedata() override { return {}; }
    const formats::Palettedata* getPalettedata() const override { return {}; }
    std::vector<kelmora::SensorPoll> getExtSensors() const override { return {}; }
    formats::Fusiondata* getFusionData() override { return {}; }
    const formats::Fusiondata* getFusionData() const override { return {}; }
    formats::Isotherms* getIsotherms() override { return {}; }
    const formats::Isotherms* getIsotherms() const override { return {}; }
    std::error_code save(const std::filesystem::path&, const filterChain::Buffer&,
                         image::FileFormat) override {
        return {};
    }
    std::error_code saveTo(std::ostream&, const filterChain::Buffer&, image::FileFormat) override {
        return {};
    }
    std::error_code saveTo(std::vector<char>&, const filterChain::Buffer&, image::FileFormat) override {
        return {};
    }

private:
    formats::BasicData* basic_;
};

}  // namespace morva::image::testing
