// The basic-data facet: what it only forwards to the image. Records the image lacks read as their defaults
// (a frame has a basic-data facet only when the image has basic data); refusals become exceptions.

#include <formats/alpha/basic_image_data.h>

#include <string>
#include <system_error>

namespace morva::formats::alpha {

namespace {

void throwIfFailed(std::error_code code, const char* what) {
    if (code) {
        throw std::system_error(code, what);
    }
}

}  // namespace

bool BasicImageData::hasVoiceAnnotation() const {
    return image().hasVoiceAnnotation();
}

std::optional<image::VoiceAnnotation> BasicImageData::getVoiceAnnotation() const {
    return image().getVoiceAnnotation();
}

void BasicImageData::setVoiceAnnotationData(span<const std::uint8_t> data,
                                            image::VoiceAnnotationFormat format) {
    image().setVoiceAnnotationData(data, format);
}

std::string BasicImageData::getTextComment() const {
    return image().getTextComment();
}

void BasicImageData::setTextComment(std::string_view comment) {
    image().setTextComment(comment);
}

std::vector<TextAnnotation> BasicImageData::getTextAnnotations() const {
    return image().getTextAnnotations();
}

void BasicImageData::setTextAnnotations(span<const TextAnnotation> annotations) {
    image().setTextAnnotations(annotations);
}

image::CompassInformation BasicImageData::getCompassInformation() const {
    return image().getCompassInformation().value_or(image::CompassInformation{});
}

void BasicImageData::setCompassInformation(const image::CompassInformation& compass) {
    throwIfFailed(image().setCompassInformation(compass), "setCompassInformation");
}

image::GpsInformation BasicImageData::getGpsInformation() const {
    return image().getGpsInformation().value_or(image::GpsInformation{});
}

void BasicImageData::setGpsInformation(const image::GpsInformation& gps) {
    throwIfFailed(image().setGpsInformation(gps), "setGpsInformation");
}

image::GasQuantificationInput BasicImageData::getGasQuantificationInput() const {
    return image().getGasQuantificationInputParameters().value_or(image::GasQuantificationInput{});
}

image::GasQuantificationResult BasicImageData::getGasQuantificationResult() const {
    return image().getGasQuantificationResult().value_or(image::GasQuantificationResult{});
}

image::CameraInformation BasicImageData::getCameraInformation() const {
    return image().getCameraInformation().value_or(image::CameraInformation{});
}

void BasicImageData::setCameraInformation(const image::CameraInformation& camera) {
    throwIfFailed(image().setCameraInformation(camera), "setCameraInformation");
}

ImageTimePoint BasicImageData::getImageCreationTimePoint() const {
    return image().getImageCreationDateInfo().time;
}

std::optional<int> BasicImageData::getImageCreationTimeZoneOffset() const {
    const auto offset = image().getImageCreationDateInfo().offset;
    if (!offset) {
        return std::nullopt;
    }
    return static_cast<int>(offset->count());
}

void BasicImageData::setImageCreationDateInfo(ImageTimePoint time, std::optional<int> offsetMinutes) {
    throwIfFailed(image().setImageCreationDateInfo(time, std::chrono::minutes(offsetMinutes.value_or(0))),
                  "setImageCreationDateInfo");
}

image::DisplaySettings BasicImageData::getDisplaySettings() const {
    return image().getDisplaySettings().value_or(image::DisplaySettings{});
}

void BasicImageData::setDisplaySettings(const image::DisplaySettings& settings) {
    image().setDisplaySettings(settings);
}

int BasicImageData::getMinSpotRadius() const {
    return image().getMinSpotRadius();
}

}  // namespace morva::formats::alpha
