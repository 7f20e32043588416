// The fusion facet: single fields of the fusion record in place, everything else through SysImg.

#include <formats/alpha/fusion_data_internal.h>

#include <stdexcept>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace morva::formats::alpha {

namespace {

// The value as the narrower field type, or std::invalid_argument naming the field.
template <typename Field, typename Value>
Field checkedField(Value value, const char* field) {
    if (!std::in_range<Field>(value)) {
        throw std::invalid_argument(fmt::format("Value out of range for {}", field));
    }
    return static_cast<Field>(value);
}

}  // namespace

std::optional<FusiondataInternal> FusiondataInternal::create(SysImg& image,
                                                             const filterChain::FrameId& frameId) {
    auto* record = image.getFusionData();
    if (!image.isImageFusion() || record == nullptr) {
        return std::nullopt;
    }
    return FusiondataInternal(image, *record, frameId);
}

FusiondataInternal::FusiondataInternal(SysImg& image, FUSION_DATA_T& record,
                                       const filterChain::FrameId& frameId)
    : mImage(&image), mRecord(&record), mFrameId(frameId) {}

float FusiondataInternal::getZoomFactor() const {
    return mRecord->zoomFactor;
}

void FusiondataInternal::setZoomFactor(float zoom) {
    mRecord->zoomFactor = zoom;
}

std::int16_t FusiondataInternal::getXpanVal() const {
    return mRecord->xpanVal;
}

void FusiondataInternal::setXpanVal(std::int16_t pan) {
    mRecord->xpanVal = pan;
}

std::int16_t FusiondataInternal::getYpanVal() const {
    return mRecord->ypanVal;
}

void FusiondataInternal::setYpanVal(std::int16_t pan) {
    mRecord->ypanVal = pan;
}

std::uint16_t FusiondataInternal::getFirstFusionX() const {
    return mRecord->firstFusionX;
}

void FusiondataInternal::setFirstFusionX(std::uint16_t x) {
    mRecord->firstFusionX = x;
}

std::uint16_t FusiondataInternal::getLastFusionX() const {
    return mRecord->lastFusionX;
}

void FusiondataInternal::setLastFusionX(std::uint16_t x) {
    mRecord->lastFusionX = x;
}

std::uint16_t FusiondataInternal::getFirstFusionY() const {
    return mRecord->firstFusionY;
}

void FusiondataInternal::setFirstFusionY(std::uint16_t y) {
    mRecord->firstFusionY = y;
}

std::uint16_t FusiondataInternal::getLastFusionY() const {
    return mRecord->lastFusionY;
}

void FusiondataInternal::setLastFusionY(std::uint16_t y) {
    mRecord->lastFusionY = y;
}

image::ColorMode FusiondataInternal::getColorMode() const {
    switch (mRecord->colorMode) {
        case 0:
            return image::ColorMode::color;
        case 1:
            return image::ColorMode::grayscale;
        default:
            throw std::logic_error("Invalid ColorMode in image");
    }
}

void FusiondataInternal::setColorMode(image::ColorMode mode) {
    if (mode != image::ColorMode::color && mode != image::ColorMode::grayscale) {
        throw std::invalid_argument("Unknown ColorMode");
    }
    mRecord->colorMode = static_cast<std::uint8_t>(mode);
}

std::uint8_t FusiondataInternal::getUseBlending() const {
    return mRecord->useBlending;
}

float FusiondataInternal::getRotateDeg() const {
    return mRecord->rotateDeg;
}

void FusiondataInternal::setRotateDeg(float degrees) {
    mRecord->rotateDeg = degrees;
}

double FusiondataInternal::getBlend() const {
    return mRecord->blend;
}

void FusiondataInternal::setBlend(double blend) {
    // Written so that NaN fails the check too.
    if (!(blend >= 0.0 && blend <= 1.0)) {
        throw std::invalid_argument("Fusion blending must be in range [0.0, 1.0]");
    }
    mRecord->blend = static_cast<float>(blend);
}

long FusiondataInternal::getFusionLevel() const {
    return mRecord->fusionLevel;
}

void FusiondataInternal::setFusionLevel(long level) {
    mRecord->fusionLevel = checkedField<std::int32_t>(level, "fusionLevel");
}

unsigned long FusiondataInternal::getFusionSpan() const {
    return mRecord->fusionSpan;
}

void FusiondataInternal::setFusionSpan(unsigned long span) {
    mRecord->fusionSpan = checkedField<std::uint32_t>(span, "fusionSpan");
}

std::uint8_t FusiondataInternal::getUseLevelSpan() const {
    return mRecord->useLevelSpan;
}

void FusiondataInternal::setUseLevelSpan(std::uint8_t use) {
    mRecord->useLevelSpan = use;
}

std::uint8_t FusiondataInternal::getOriginalMode() const {
    return mRecord->originalMode;
}

std::uint32_t FusiondataInternal::getValidModes() const {
    return mRecord->validModes;
}

float FusiondataInternal::getHcfAlpha() const {
    return mRecord->hcfAlpha;
}

void FusiondataInternal::setHcfAlpha(float alpha) {
    mRecord->hcfAlpha = alpha;
}

void FusiondataInternal::getJpegCompressedVisualPixelData(std::vector<char>& out) const {
    mImage->getJpegCompressedVisualPixelData(out);
}

std::uint8_t* FusiondataInternal::getVisualPixeldata() {
    // The pixels live in the image's visual part, which this non-const facet may change.
    return const_cast<std::uint8_t*>(mImage->getVisualpixels());
}

const std::uint8_t* FusiondataInternal::getVisualPixeldata() const {
    return mImage->getVisualpixels();
}

int FusiondataInternal::getVisualWidth() const {
    return mImage->getVisualWidth();
}

int FusiondataInternal::getVisualHeight() const {
    return mImage->getVisualHeight();
}

int FusiondataInternal::getVisualStride() const {
    return getVisualWidth() * 3;
}

void FusiondataInternal::setFusionMode(image::FusionMode mode) {
    mImage->setFusionMode(mode);
}

image::FusionMode FusiondataInternal::getFusionMode() const {
    return mImage->getFusionMode();
}

void FusiondataInternal::setFusionPictureInPictureArea(const Rectangle& area) {
    mImage->setFusionPIP(area);
}

Rectangle FusiondataInternal::getFusionPictureInPictureArea() const {
    return mImage->getFusionPIP();
}

filterChain::FrameId FusiondataInternal::getFrameId() const {
    return mFrameId;
}

void FusiondataInternal::setVisualData(const filterChain::CPUBufferView& pixels) {
    mFrameId = pixels.getFrameId();
    if (const auto error = mImage->insertDc(pixels)) {
        throw std::system_error(error);
    }
}

void FusiondataInternal::setFrameId(const filterChain::FrameId& frameId) {
    mFrameId = frameId;
}

}  // namespace morva::formats::alpha
