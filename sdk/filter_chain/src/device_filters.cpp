#include <filter_chain/device_filters.h>

#include <filter_chain/buffer.h>

namespace morva::filterChain {

bool PreviousInputFormat::isPreviousFormat(const Buffer& input) const {
    return input.getWidth() == previousWidth_ && input.getHeight() == previousHeight_ &&
           input.getPixelType() == previousPixelType_;
}

void PreviousInputFormat::rememberFormat(const Buffer& input) {
    previousWidth_ = input.getWidth();
    previousHeight_ = input.getHeight();
    previousPixelType_ = input.getPixelType();
}

DeviceType CPUFilter::getDeviceType() const {
    return DeviceType::cpu;
}

FilterResult CPUFilter::compile() {
    return {};
}

void CPUFilter::preProcessing(const Buffer& input) {
    if (isPreviousFormat(input)) {
        return;
    }
    reset();
    setDirty(true);
}

void CPUFilter::postProcessing(const Buffer& input) {
    rememberFormat(input);
    setDirty(false);
}

}  // namespace morva::filterChain
