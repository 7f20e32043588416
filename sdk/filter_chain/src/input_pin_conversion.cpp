// How an input pin adapts what it receives: device copies, pixel conversions and forwarding past an inactive
// filter.

#include <stdexcept>

#include <filter_chain/buffer.h>
#include <filter_chain/filter.h>
#include <filter_chain/pin.h>
#include <morva/log.h>

namespace morva::filterChain {

void InputPin::forwardOnInactiveFilterTo(OutputPin* target) {
    if (forwarding_) {
        const std::string text = fmt::format("Pin \"{}\" has already enabled passthrough", getName());
        MORVA_LOG_ERROR("{}", text);
        throw std::logic_error(text);
    }
    if (target != nullptr && target->getFilter() != getFilter()) {
        MORVA_LOG_ERROR("Target pin and forwarding pin must belong to the same filter");
        throw std::invalid_argument("Target pin and forwarding pin must belong to the same filter");
    }
    if (target != nullptr && !checkConnect(*target)) {
        MORVA_LOG_ERROR("Incompatible pins");
        throw std::invalid_argument("Incompatible pins");
    }
    forwarding_ = true;
    forwardTarget_ = target;
}

const Buffer* InputPin::convertBuffer(const Buffer& buffer, DeviceType target, PixelType targetPixels) {
    // An undefined preference leaves the pixels alone, whatever the buffer holds.
    const PixelType sourcePixels =
        targetPixels != PixelType::undefined ? buffer.getPixelType() : PixelType::undefined;
    return convertBuffer(buffer, buffer.getDeviceType(), target, sourcePixels, targetPixels);
}

Buffer* InputPin::convertBuffer(Buffer& buffer, DeviceType target, PixelType targetPixels) {
    // Only the caller's own buffer or a sink's (mutable) buffer comes back.
    return const_cast<Buffer*>(convertBuffer(static_cast<const Buffer&>(buffer), target, targetPixels));
}

const Buffer* InputPin::convertBuffer(const Buffer& buffer, DeviceType source, DeviceType target,
                                      PixelType sourcePixels, PixelType targetPixels) {
    if (source == target && sourcePixels == targetPixels) {
        return &buffer;
    }
    if ((static_cast<std::uint8_t>(source) & static_cast<std::uint8_t>(target)) == 0 &&
        createConversionFilter(source, target) == nullptr) {
        log::error("Failed to create conversion filters");
        return nullptr;
    }
    // No device copy is made by this build (createConversionFilter makes none), so the buffer stays the
    // caller's. A pixel conversion that applies is reported by createPixelConversionFilter, and the
    // buffer goes on unconverted.
    if (sourcePixels != targetPixels) {
        createPixelConversionFilter(sourcePixels, targetPixels, buffer.getDeviceType());
    }
    return &buffer;
}

Buffer* InputPin::convertBuffer(Buffer& buffer, DeviceType source, DeviceType target, PixelType sourcePixels,
                                PixelType targetPixels) {
    return const_cast<Buffer*>(
        convertBuffer(static_cast<const Buffer&>(buffer), source, target, sourcePixels, targetPixels));
}

Filter* InputPin::createConversionFilter(DeviceType /*source*/, DeviceType /*target*/) {
    // Device copies need the buffer conversion filter, which this build does not have yet; the caller
    // reports that no conversion filter could be made.
    return nullptr;
}

Filter* InputPin::createPixelConversionFilter(PixelType source, PixelType target, DeviceType device) {
    const bool convertible = (source == PixelType::u16c1 && target == PixelType::f32c1) ||
                             (source == PixelType::f32c1 && target == PixelType::u16c1);
    if (!convertible) {
        return nullptr;
    }
    // The pixel conversion filter has not landed in this build: the buffer goes on unconverted, and says so.
    log::error("Pixel conversion filter is not available: {} to {} on device {}", static_cast<int>(source),
               static_cast<int>(target), static_cast<int>(device));
    return nullptr;
}

void InputPin::propagateContexts(const Filter& from, Filter& to) {
    if (auto context = from.getGLContext()) {
        to.setGLContext(std::move(context));
    }
    if (auto context = from.getCLContext()) {
        to.setCLContext(std::move(context));
    }
    if (auto engine = from.getCudaEngine()) {
        to.setCudaEngine(std::move(engine));
    }
    if (auto engine = from.getMetalEngine()) {
        to.setMetalEngine(std::move(engine));
    }
    if (auto engine = from.getVulkanEngine()) {
        to.setVulkanEngine(std::move(engine));
    }
}

}  // namespace morva::filterChain
