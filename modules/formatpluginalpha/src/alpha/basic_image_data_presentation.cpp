// The basic-data facet: underflow and overflow, the scale, level and span, colour slots, colour
// distribution and the sketch. None of these changes the temperature table.

#include <formats/alpha/basic_image_data.h>

#include <system_error>
#include <utility>

namespace morva::formats::alpha {

image::ThermalValue BasicImageData::getUnderflow() const {
    return imageToTemp(image().getUnderflow());
}

image::ThermalValue BasicImageData::getOverflow() const {
    return imageToTemp(image().getOverflow());
}

std::uint16_t BasicImageData::getSignalUnderflow() const {
    return image().getUnderflow();
}

std::uint16_t BasicImageData::getSignalOverflow() const {
    return image().getOverflow();
}

void BasicImageData::setScale(const image::ThermalValue& min, const image::ThermalValue& max) {
    image().setPaletteTemperatureSpan(min, max);
}

image::ThermalValue BasicImageData::getScaleMin() const {
    return fromKelvin(image().getSpanTemperatureMinValue());
}

image::ThermalValue BasicImageData::getScaleMax() const {
    return fromKelvin(image().getSpanTemperatureMaxValue());
}

std::uint16_t BasicImageData::getScaleMaxSignalValue() const {
    return image().getSpanSignalMaxValue();
}

std::uint16_t BasicImageData::getScaleMinSignalValue() const {
    return image().getSpanSignalMinValue();
}

void BasicImageData::setLevelSpan(int level, int span) {
    if (const auto result = image().setLevelSpan(level, span); result != VEXO::RES_OK) {
        throw std::system_error(make_error_code(result), "setLevelSpan");
    }
}

void BasicImageData::getLevelSpan(int& level, int& span) const {
    image().getLevelSpan(level, span);
}

span<const std::uint8_t> BasicImageData::getColorSlots() const {
    return image().getColorSlots();
}

void BasicImageData::setColorSlots(span<const std::uint8_t> slots) {
    image().setColorSlots(slots);
}

void BasicImageData::setColorDistributionSettings(const ColorDistributionSettings& settings) {
    image().setColorDistributionSettings(settings);
}

ColorDistributionSettings BasicImageData::getColorDistributionSettings() const {
    return image().getColorDistributionSettings();
}

filterChain::CPUBuffer BasicImageData::getSketch() const {
    auto sketch = image().getSketchOverlay(false);
    return sketch ? std::move(*sketch) : filterChain::CPUBuffer();
}

void BasicImageData::addSketch(const filterChain::CPUBuffer& sketch) {
    if (const auto code = image().addSketchOverlay(sketch, false)) {
        throw std::system_error(code, "addSketch");
    }
}

}  // namespace morva::formats::alpha
