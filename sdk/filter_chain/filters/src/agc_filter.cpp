#include <filters/src/agc_filter.h>

#include <filter_chain/pin.h>

namespace morva::filterChain {
namespace {

template <typename T>
void assign(Filter& filter, T& field, T value) {
    if (field != value) {
        field = value;
        filter.setDirty(true);
    }
}

template <typename P>
P* pinNamed(const Filter& filter, const char* name) {
    return dynamic_cast<P*>(filter.getPin(name));
}

}  // namespace

InputPin* AgcFilter::getInputPin() const {
    return pinNamed<InputPin>(*this, inputPinName);
}

InputPin* AgcFilter::getInputFramePin() const {
    return pinNamed<InputPin>(*this, inputFramePinName);
}

OutputPin* AgcFilter::getOutputIrPin() const {
    return pinNamed<OutputPin>(*this, outputIrPinName);
}

OutputPin* AgcFilter::getOutputScalePin() const {
    return pinNamed<OutputPin>(*this, outputScalePinName);
}

OutputPin* AgcFilter::getOutputScaleParamsPin() const {
    return pinNamed<OutputPin>(*this, outputScaleParamsPinName);
}

void AgcFilter::setAgcMode(AgcMode mode) {
    assign(*this, mode_, mode);
}

void AgcFilter::setOutputColorSpace(ColorSpaceType colorSpace) {
    assign(*this, outputColorSpace_, colorSpace);
}

void AgcFilter::setAutoAdjust(bool autoAdjust) {
    assign(*this, autoAdjust_, autoAdjust);
}

void AgcFilter::setIsStreaming(bool streaming) {
    assign(*this, streaming_, streaming);
}

void AgcFilter::setCreateLUT(bool createLut) {
    assign(*this, createLut_, createLut);
}

#define MORVA_AGC_SETTER_(Type, Name, member) \
    void AgcFilter::set##Name(Type value) {   \
        assign(*this, member##_, value);      \
    }
MORVA_AGC_SETTINGS_(MORVA_AGC_SETTER_)
#undef MORVA_AGC_SETTER_

}  // namespace morva::filterChain
