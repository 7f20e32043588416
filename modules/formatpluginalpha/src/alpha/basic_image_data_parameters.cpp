// The basic-data facet: object, calibration, adjust and range parameters. Every argument is checked before
// the first field changes, so a refusal leaves the image and the temperature table as they were.

#include <formats/alpha/basic_image_data.h>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace morva::formats::alpha {

namespace {

// Keys of the object parameters in the image information.
constexpr int kEmissivity = 11;
constexpr int kReflectedTemperature = 12;
constexpr int kObjectDistance = 13;
constexpr int kRelativeHumidity = 14;
constexpr int kAtmosphericTemperature = 15;
constexpr int kAtmosphericTransmission = 16;
constexpr int kOpticsTemperature = 17;
constexpr int kOpticsTransmission = 18;

// The record keeps single precision: a number that becomes infinite there is no more finite.
bool isStorable(double value) {
    return std::isfinite(value) && std::isfinite(static_cast<float>(value));
}

void require(bool condition, const char* message) {
    if (!condition) {
        throw std::invalid_argument(message);
    }
}

// Image is SysImg or const SysImg.
template <typename Image>
auto& calibration(Image& image) {
    auto* calib = image.getCalibParameters();
    if (calib == nullptr) {
        throw std::logic_error("No calibration parameters found");
    }
    return *calib;
}

template <typename Image>
auto& adjustment(Image& image) {
    auto* adjust = image.getAdjustParameters();
    if (adjust == nullptr) {
        throw std::logic_error("No adjust parameters found");
    }
    return *adjust;
}

// The range fields of the calibration record with their counterparts, in the record's order.
template <typename Calib, typename Range>
auto rangeFields(Calib& calib, Range& range) {
    return std::array{
        std::pair{&calib.TMin, &range.tMin},         std::pair{&calib.TMax, &range.tMax},
        std::pair{&calib.TMinWarn, &range.tMinWarn}, std::pair{&calib.TMaxWarn, &range.tMaxWarn},
        std::pair{&calib.TBlue, &range.tBlue},       std::pair{&calib.TRed, &range.tRed},
        std::pair{&calib.TMinClip, &range.tMinClip}, std::pair{&calib.TMaxClip, &range.tMaxClip}};
}

}  // namespace

image::ThermalValue BasicImageData::getAbsoluteInfo(int key) const {
    return fromKelvin({image().getNumericImageInfo(key), image::TemperatureUnit::Kelvin, image::validState});
}

void BasicImageData::setAbsoluteInfo(int key, const image::ThermalValue& value, const char* message) {
    const double kelvin = toKelvin(value);
    require(isStorable(kelvin) && static_cast<float>(kelvin) > 0.0f, message);
    image().setNumericImageInfo(key, kelvin);
    markDirty();
}

double BasicImageData::getEmissivity() const {
    return image().getNumericImageInfo(kEmissivity);
}

void BasicImageData::setEmissivity(double emissivity) {
    require(emissivity > 0.0 && emissivity <= 1.0 && static_cast<float>(emissivity) > 0.0f,
            "Emissivity must be in the range (0.0, 1.0]");
    image().setEmissivity(static_cast<float>(emissivity));
    markDirty();
}

image::ThermalValue BasicImageData::getReflTemp() const {
    return getAbsoluteInfo(kReflectedTemperature);
}

void BasicImageData::setReflTemp(const image::ThermalValue& value) {
    setAbsoluteInfo(kReflectedTemperature, value, "Reflected temperature must be larger than absolute zero");
}

double BasicImageData::getObjectDistancs() const {
    return image::convertDistance(image::DistanceUnit::meter, image().getNumericImageInfo(kObjectDistance),
                                  getDistanceUnit());
}

void BasicImageData::setObjectDistancs(double distance) {
    const char* message = "Distance must be a positive number";
    require(distance > 0.0 && isStorable(distance), message);
    const double metres = image::convertDistance(getDistanceUnit(), distance, image::DistanceUnit::meter);
    require(static_cast<float>(metres) > 0.0f, message);
    image().setNumericImageInfo(kObjectDistance, metres);
    markDirty();
}

double BasicImageData::getRelativeHumidity() const {
    return image().getNumericImageInfo(kRelativeHumidity) * 100.0;
}

void BasicImageData::setRelativeHumidity(double humidity) {
    require(humidity >= 0.0 && humidity <= 100.0, "Relative humidity must be in range 0-100");
    image().setNumericImageInfo(kRelativeHumidity, humidity / 100.0);
    markDirty();
}

image::ThermalValue BasicImageData::getAtmosphericTemp() const {
    return getAbsoluteInfo(kAtmosphericTemperature);
}

void BasicImageData::setAtmosphericTemp(const image::ThermalValue& value) {
    setAbsoluteInfo(kAtmosphericTemperature, value,
                    "Atmospheric temperature must be larger than absolute zero");
}

double BasicImageData::getFtransm() const {
    return image().getNumericImageInfo(kAtmosphericTransmission);
}

void BasicImageData::setFtransm(double transmission) {
    require(transmission >= 0.0 && transmission <= 1.0, "Transmission must be in range 0-1");
    image().setNumericImageInfo(kAtmosphericTransmission, transmission);
    markDirty();
}

image::ThermalValue BasicImageData::getOptTemp() const {
    return getAbsoluteInfo(kOpticsTemperature);
}

void BasicImageData::setOptTemp(const image::ThermalValue& value) {
    setAbsoluteInfo(kOpticsTemperature, value, "Optics temperature must be larger than absolute zero");
}

double BasicImageData::getOptTransm() const {
    return image().getNumericImageInfo(kOpticsTransmission);
}

void BasicImageData::setOptTransm(double transmission) {
    require(transmission >= 0.0 && transmission <= 1.0, "Transmission must be in range 0-1");
    image().setNumericImageInfo(kOpticsTransmission, transmission);
    markDirty();
}

CalibParameters BasicImageData::getCalibParameters() const {
    const auto& calib = calibration(std::as_const(image()));
    return {calib.R, calib.B, calib.F};
}

void BasicImageData::setCalibParameters(const CalibParameters& parameters) {
    auto& calib = calibration(image());
    require(isStorable(parameters.R) && isStorable(parameters.B) && isStorable(parameters.F),
            "Calibration parameters must be finite numbers");
    calib.R = parameters.R;
    calib.B = parameters.B;
    calib.F = parameters.F;
    image().forceMeasureConvInit();
    image().recalcMeasure();
    markDirty();
}

AdjustParameters BasicImageData::getAdjustParameters() const {
    const auto& adjust = adjustment(std::as_const(image()));
    return {adjust.normOffset, adjust.normGain};
}

void BasicImageData::setAdjustParameters(const AdjustParameters& parameters) {
    auto& adjust = adjustment(image());
    require(std::in_range<std::int32_t>(parameters.normOffset), "Normalisation offset must fit in 32 bits");
    require(isStorable(parameters.normGain), "Normalisation gain must be a finite number");
    adjust.normOffset = static_cast<std::int32_t>(parameters.normOffset);
    adjust.normGain = parameters.normGain;
    image().forceMeasureConvInit();
    image().recalcMeasure();
    markDirty();
}

image::RangeParameters BasicImageData::getRangeParameters() const {
    const auto& calib = calibration(std::as_const(image()));
    image::RangeParameters range;
    for (const auto& [field, value] : rangeFields(calib, range)) {
        *value = fromKelvin({*field, image::TemperatureUnit::Kelvin, image::validState});
    }
    range.tSpanMinAuto = calib.TSpanMinAuto;
    range.tSpanMin = calib.TSpanMin;
    return range;
}

void BasicImageData::setRangeParameters(const image::RangeParameters& parameters) {
    auto& calib = calibration(image());
    const char* message = "Range parameters must be finite numbers";
    std::array<float, 8> kelvins{};
    const auto fields = rangeFields(calib, parameters);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const double kelvin = toKelvin(*fields[i].second);
        require(isStorable(kelvin), message);
        kelvins[i] = static_cast<float>(kelvin);
    }
    require(std::isfinite(parameters.tSpanMinAuto) && std::isfinite(parameters.tSpanMin), message);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *fields[i].first = kelvins[i];
    }
    calib.TSpanMin = parameters.tSpanMin;
    calib.TSpanMinAuto = parameters.tSpanMinAuto;
    image().forceMeasureConvInit();
    image().forceRecalc();
    markDirty();
}

bool BasicImageData::recalc() {
    image().updateMeasureRect();
    image().recalcMeasure();
    return true;
}

}  // namespace morva::formats::alpha
