// The basic-data facet: units, raw signal and temperature, the temperature table and the statistics.

#include <formats/alpha/basic_image_data.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <formats/alpha/units.h>

namespace morva::formats::alpha {

namespace {

constexpr int kSignals = 65536;

bool isTemperatureUnit(image::TemperatureUnit unit) {
    return unit == image::TemperatureUnit::Celsius || unit == image::TemperatureUnit::Fahrenheit ||
           unit == image::TemperatureUnit::Kelvin;
}

std::uint16_t clampSignal(long signal) {
    return static_cast<std::uint16_t>(std::clamp<long>(signal, 0, kSignals - 1));
}

}  // namespace

ColorSpaceType fromDrzColorSpace(COLOR_SPACE_T space) {
    switch (space) {
        case COLOR_SPACE_YCBCR601:
            return ColorSpaceType::ycbcr601;
        case COLOR_SPACE_RGB:
            return ColorSpaceType::rgb;
        case COLOR_SPACE_HSV:
            return ColorSpaceType::hsv;
        case COLOR_SPACE_YCBCR_JFIF:
            return ColorSpaceType::ycbcrJfif;
        case COLOR_SPACE_RGBA:
            return ColorSpaceType::rgba;
        case COLOR_SPACE_UNDEFINED:
            return ColorSpaceType::undefined;
    }
    throw std::invalid_argument("Invalid color space");
}

COLOR_SPACE_T toDrzColorSpace(ColorSpaceType space) {
    switch (space) {
        case ColorSpaceType::ycbcr601:
            return COLOR_SPACE_YCBCR601;
        case ColorSpaceType::ycbcrJfif:
            return COLOR_SPACE_YCBCR_JFIF;
        case ColorSpaceType::rgb:
            return COLOR_SPACE_RGB;
        case ColorSpaceType::rgba:
            return COLOR_SPACE_RGBA;
        case ColorSpaceType::hsv:
            return COLOR_SPACE_HSV;
        case ColorSpaceType::undefined:
        case ColorSpaceType::bgr:
        case ColorSpaceType::bgra:
        case ColorSpaceType::gray:
        case ColorSpaceType::yuy2:
        case ColorSpaceType::uyvy:
        case ColorSpaceType::yuvI420:
        case ColorSpaceType::yv12:
        case ColorSpaceType::nv12:
            return COLOR_SPACE_UNDEFINED;
    }
    throw std::invalid_argument("Invalid color space");
}

BasicImageData::BasicImageData(SysImg& image) : mImage(image) {}

BasicImageData::~BasicImageData() = default;

double BasicImageData::toKelvin(const image::ThermalValue& value) {
    if (!isTemperatureUnit(value.unit)) {
        throw std::invalid_argument("Invalid temperature unit");
    }
    return image::convertTemperature(value.value, value.unit, image::TemperatureUnit::Kelvin);
}

image::ThermalValue BasicImageData::fromKelvin(image::ThermalValue kelvin) const {
    return {image::convertTemperature(kelvin.value, kelvin.unit, mTemperatureUnit), mTemperatureUnit,
            kelvin.state};
}

image::TemperatureUnit BasicImageData::getTemperatureUnit() const {
    return mTemperatureUnit;
}

void BasicImageData::setTemperatureUnit(image::TemperatureUnit unit) {
    if (!isTemperatureUnit(unit)) {
        throw std::invalid_argument("Invalid temperature unit");
    }
    mTemperatureUnit = unit;
    mDirty = true;
}

image::DistanceUnit BasicImageData::getDistanceUnit() const {
    return mDistanceUnit;
}

void BasicImageData::setDistanceUnit(image::DistanceUnit unit) {
    if (unit != image::DistanceUnit::meter && unit != image::DistanceUnit::feet) {
        throw std::invalid_argument("Invalid distance unit");
    }
    mDistanceUnit = unit;
}

std::uint16_t BasicImageData::tempToImage(const image::ThermalValue& value) const {
    const double kelvin = toKelvin(value);
    if (!std::isfinite(kelvin)) {
        throw std::invalid_argument("Temperature must be a finite number");
    }
    return clampSignal(mImage.tempToImage(kelvin));
}

image::ThermalValue BasicImageData::imageToTemp(long signal) const {
    return fromKelvin(mImage.imageToTemp(signal));
}

const filterChain::CPUBuffer& BasicImageData::getTemperatureLut(bool force) {
    if (!mTemperatureLut) {
        mTemperatureLut =
            std::make_unique<filterChain::CPUBuffer>(kSignals, 1, filterChain::PixelType::f32c1);
    } else if (!mDirty && !force) {
        return *mTemperatureLut;
    }
    auto* table = mTemperatureLut->getData();
    // In chunks: the image looks its converter up once per chunk, not once per signal.
    std::array<image::ThermalValue, 1024> chunk;
    for (int first = 0; first < kSignals; first += static_cast<int>(chunk.size())) {
        mImage.imageToTemp(first, chunk);
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const auto temperature = static_cast<float>(fromKelvin(chunk[i]).value);
            std::memcpy(table + (first + i) * sizeof(float), &temperature, sizeof(float));
        }
    }
    mDirty = false;
    return *mTemperatureLut;
}

image::ImageStatistics BasicImageData::getImageStatistics() const {
    return mImage.getImageStatistics(morvaToDrzTemperature(mTemperatureUnit));
}

void BasicImageData::getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut,
                                   int count) const {
    const auto statistics = mImage.getImageStatistics(VEXO::CTemperature::TEMP_UNIT_KELVIN);
    getSpanColors(out, lut, count, clampSignal(mImage.tempToImage(statistics.min.value)),
                  clampSignal(mImage.tempToImage(statistics.max.value)));
}

void BasicImageData::getSpanColors(filterChain::CPUBuffer& out, const filterChain::ColorLut& lut, int count,
                                   std::uint16_t low, std::uint16_t high) const {
    lut.getSpanColors(out, count, low, high);
}

}  // namespace morva::formats::alpha
