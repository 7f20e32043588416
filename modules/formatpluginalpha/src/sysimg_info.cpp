// SysImg image information: camera, object parameters, creation date, compass, GPS, gas quantification,
// voice annotation and display settings, between the image records and the SDK's value types.
// Texts are read within their fixed fields (a full field has no terminator), and numbers are checked
// against the width of the field they go into before anything is stored.

#include <formats/alpha/sysimg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <imagefile/system_image/basic_image_data.h>
#include <imagefile/system_image/gps_data.h>
#include <imagefile/system_image/gq_meta_data.h>
#include <imagefile/system_image/jpeg_meta_data.h>
#include <imagefile/system_image/pixel_data.h>
#include <imagefile/system_image/voicecomment_data.h>
#include <morva/date_time.h>
#include <morva/log.h>

namespace morva::formats::alpha {

namespace {

using std::chrono::duration_cast;
using std::chrono::floor;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

constexpr std::uint32_t kMinValidImageTime = 10000000;
constexpr std::uint32_t kLatestTimeOfDay = 240000;
constexpr int kMaxVoiceFormat = 3;
constexpr unsigned kVoiceHeaderSize = 8;

// The text of a fixed field: up to its first zero byte, never past its end.
template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
    return {field, ::strnlen(field, N)};
}

// Copies at most N - 1 characters so the last byte of the field stays 0.
template <std::size_t N>
void putTerminated(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Copies at most N characters: a full field has no terminator.
template <std::size_t N>
void putUnterminated(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N));
}

// The value as the integer field type, or std::invalid_argument naming the field (NaN included).
template <typename Field>
Field narrow(double value, const char* field) {
    const double whole = std::trunc(value);
    if (!(whole >= static_cast<double>(std::numeric_limits<Field>::min()) &&
          whole <= static_cast<double>(std::numeric_limits<Field>::max()))) {
        throw std::invalid_argument(fmt::format("Value out of range for {}", field));
    }
    return static_cast<Field>(whole);
}

std::int16_t inRangeOrZero(std::int32_t value, std::int32_t low, std::int32_t high) {
    return static_cast<std::int16_t>(value < low || value > high ? 0 : value);
}

double toKelvin(const image::ThermalValue& value) {
    return image::convertTemperature(value.value, value.unit, image::TemperatureUnit::Kelvin);
}

image::ThermalValue kelvinValue(double kelvin) {
    return {kelvin, image::TemperatureUnit::Kelvin, image::validState};
}

image::GasLeakType leakTypeOf(std::string_view text) {
    if (text == "point") {
        return image::GasLeakType::point;
    }
    return text == "diffused" ? image::GasLeakType::diffused : image::GasLeakType::unknown;
}

image::GasWindSpeed windSpeedOf(std::string_view text) {
    if (text == "calm") {
        return image::GasWindSpeed::calm;
    }
    if (text == "normal") {
        return image::GasWindSpeed::normal;
    }
    return text == "high" ? image::GasWindSpeed::high : image::GasWindSpeed::unknown;
}

// Stored flip codes swap the meaning of 1 and 2 against FlipType.
FlipType flipOf(std::int16_t stored) {
    switch (stored) {
        case 1:
            return FlipType::horizontal;
        case 2:
            return FlipType::vertical;
        case 3:
            return FlipType::verticalHorizontal;
        default:
            return FlipType::none;
    }
}

std::int16_t storedFlip(FlipType flip) {
    switch (flip) {
        case FlipType::horizontal:
            return 1;
        case FlipType::vertical:
            return 2;
        case FlipType::verticalHorizontal:
            return 3;
        default:
            return 0;
    }
}

// Seconds of the day in the HHMMSS form.
seconds timeOfDay(std::uint32_t stamp) {
    return seconds((stamp / 10000) * 3600 + (stamp / 100 % 100) * 60 + stamp % 100);
}

// The UTC midnight of a "yyyy:mm:dd" text (a trailing space allowed), when it is one.
std::optional<dateTime::Seconds> datumMidnight(std::string_view text) {
    if (text.size() == 11 && text.back() == ' ') {
        text.remove_suffix(1);
    }
    const auto digits = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() != 10 || text[4] != ':' || text[7] != ':') {
        return std::nullopt;
    }
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0) {
        return std::nullopt;
    }
    try {
        return dateTime::fromUtcTm(dateTime::createTm(year, month, day));
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<image::CameraInformation> SysImg::getCameraInformation() const {
    const auto* basic = basicPart();
    if (basic == nullptr) {
        return std::nullopt;
    }
    const auto& calib = *basic->GetCalibInfo();
    const auto& params = *basic->GetCalibParameters();
    image::CameraInformation info;
    info.filter = fieldText(calib.filtDescr);
    info.lens = fieldText(calib.lensDescr);
    info.modelName = fieldText(calib.cameraName);
    info.serialNumber = fieldText(calib.cameraSn);
    info.programVersion = fieldText(calib.cameraProgver);
    info.articleNumber = fieldText(calib.cameraArtn);
    info.calibrationTitle = fieldText(calib.calibTitle);
    info.lensSerialNumber = fieldText(calib.lensSn);
    info.arcFileVersion = fieldText(calib.arcVer);
    info.arcDateTime = fieldText(calib.arcDate);
    info.arcSignature = fieldText(calib.arcSign);
    info.countryCode = fieldText(calib.countryCode);
    info.rangeMin = kelvinValue(params.TMin);
    info.rangeMax = kelvinValue(params.TMax);
    info.horizontalFoV = calib.lensFovPresent;
    info.focalLength = static_cast<float>(calib.lensFocLenTenths / 10.0);
    return info;
}

std::error_code SysImg::setCameraInformation(const image::CameraInformation& info) {
    auto* basic = basicPart();
    if (basic == nullptr) {
        return make_error_code(VEXO::ERR_NOT_FOUND);
    }
    const auto focalTenths =
        narrow<std::uint16_t>(static_cast<double>(info.focalLength) * 10.0, "lensFocLenTenths");
    auto& calib = *basic->GetCalibInfo();
    putTerminated(calib.filtDescr, info.filter);
    putTerminated(calib.lensDescr, info.lens);
    putTerminated(calib.cameraName, info.modelName);
    putTerminated(calib.cameraSn, info.serialNumber);
    putTerminated(calib.cameraProgver, info.programVersion);
    putTerminated(calib.cameraArtn, info.articleNumber);
    putTerminated(calib.calibTitle, info.calibrationTitle);
    putTerminated(calib.lensSn, info.lensSerialNumber);
    putTerminated(calib.arcVer, info.arcFileVersion);
    putTerminated(calib.arcDate, info.arcDateTime);
    putTerminated(calib.arcSign, info.arcSignature);
    putTerminated(calib.countryCode, info.countryCode);
    auto& params = *basic->GetCalibParameters();
    params.TMin = static_cast<float>(toKelvin(info.rangeMin));
    params.TMax = static_cast<float>(toKelvin(info.rangeMax));
    calib.lensFovPresent = info.horizontalFoV;
    calib.lensFocLenTenths = focalTenths;
    return {};
}

double SysImg::getNumericImageInfo(int key) const {
    const auto* data = getBasicImageData();
    if (data == nullptr) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const auto& object = data->objectParams;
    switch (key) {
        case 11:
            return object.emissivity;
        case 12:
            return object.ambTemp;
        case 13:
            return object.objectDistance;
        case 14:
            return object.relHum;
        case 15:
            return object.atmTemp;
        case 16:
            if (const auto* conv = basicPart()->GetMeasureConv()) {
                return conv->GetUsedAtmTao();
            }
            return object.estAtmTransm;
        case 17:
            return object.extOptTemp;
        case 18:
            return object.extOptTransm;
        case 33:
            return data->distrData.imageFreq;
        default:
            return std::numeric_limits<double>::quiet_NaN();
    }
}

void SysImg::setNumericImageInfo(int key, double value) {
    auto* data = getBasicImageData();
    if (data == nullptr) {
        throw std::logic_error("No basic image data");
    }
    auto& object = data->objectParams;
    const auto single = static_cast<float>(value);
    switch (key) {
        case 11:
            object.emissivity = single;
            break;
        case 12:
            object.ambTemp = single;
            break;
        case 13:
            object.objectDistance = single;
            break;
        case 14:
            object.relHum = single;
            break;
        case 15:
            object.atmTemp = single;
            break;
        case 16:
            object.estAtmTransm = single;
            break;
        case 17:
            object.extOptTemp = single;
            break;
        case 18:
            if (!(value >= 0.0 && value <= 1.0)) {
                throw std::invalid_argument("Transmission must be in range 0-1");
            }
            object.extOptTransm = single;
            break;
        case 33:
            data->distrData.imageFreq = narrow<std::uint16_t>(value, "imageFreq");
            break;
        default:
            break;
    }
    basicPart()->RecalcLatchMode(1, CSystemImagePart::LATCH_LEVEL_SPAN_STORED,
                                 CSystemImagePart::LOCK_NOTIFY_NONE);
    recalcMeasure();
}

SysImg::CreationDate SysImg::getImageCreationDateInfo() const {
    if (const auto* data = getBasicImageData();
        data != nullptr && data->imageInfo.imageTime > kMinValidImageTime) {
        const auto& info = data->imageInfo;
        return {TimePoint(seconds(info.imageTime) + milliseconds(info.imageMilliTime)),
                std::chrono::minutes(-info.timeZoneBias)};
    }
    const auto* jpeg = dynamic_cast<const CJPEGMetaData*>(part(SYSIMG_JPEG_META_DATA));
    if (jpeg != nullptr && jpeg->IsInserted() && jpeg->GetJpegMetaData()->imageTime > kMinValidImageTime) {
        return {TimePoint(seconds(jpeg->GetJpegMetaData()->imageTime)), std::nullopt};
    }
    return {};
}

std::error_code SysImg::setImageCreationDateInfo(TimePoint time, std::chrono::minutes offset) {
    auto* data = getBasicImageData();
    if (data == nullptr) {
        return make_error_code(VEXO::ERR_NOT_FOUND);
    }
    const auto bias = narrow<std::int16_t>(-static_cast<double>(offset.count()), "timeZoneBias");
    const auto whole = floor<seconds>(time);
    auto& info = data->imageInfo;
    info.imageTime = static_cast<std::uint32_t>(whole.time_since_epoch().count());
    info.imageMilliTime = static_cast<std::uint32_t>(duration_cast<milliseconds>(time - whole).count());
    info.timeZoneBias = bias;
    return {};
}

std::optional<image::CompassInformation> SysImg::getCompassInformation() const {
    const auto* basic = basicPart();
    if (basic == nullptr) {
        return std::nullopt;
    }
    const auto& info = *basic->GetImageInfo();
    return image::CompassInformation{
        inRangeOrZero(info.compassDeg, -1, 359), inRangeOrZero(info.rollDeg, -180, 180),
        inRangeOrZero(info.pitchDeg, -90, 90), inRangeOrZero(info.tiltDeg, -1, 360)};
}

std::error_code SysImg::setCompassInformation(const image::CompassInformation& compass) {
    auto* basic = basicPart();
    if (basic == nullptr) {
        return make_error_code(VEXO::ERR_NOT_FOUND);
    }
    auto& info = *basic->GetImageInfo();
    info.compassDeg = inRangeOrZero(compass.degrees, -1, 359);
    info.rollDeg = inRangeOrZero(compass.roll, -180, 180);
    info.pitchDeg = inRangeOrZero(compass.pitch, -90, 90);
    info.tiltDeg = inRangeOrZero(compass.tilt, -1, 360);
    return {};
}

std::optional<image::GpsInformation> SysImg::getGpsInformation() const {
    const auto* gpsPart = dynamic_cast<const CGpsData*>(part(SYSIMG_GPS_DATA));
    if (gpsPart == nullptr || !gpsPart->IsInserted()) {
        return std::nullopt;
    }
    const auto& record = *gpsPart->GetGpsData();
    image::GpsInformation gps;
    gps.isValid = record.dataValid != 0;
    gps.latitudeRef = fieldText(record.latitudeRef);
    gps.longitudeRef = fieldText(record.longitudeRef);
    gps.altitudeRef = record.altitudeRef != 0;
    gps.latitude = record.latitude;
    gps.longitude = record.longitude;
    gps.altitude = record.altitude;
    gps.dop = record.DOP;
    gps.satellites = fieldText(record.satellites);
    gps.mapDatum = fieldText(record.mapDatum);
    const auto stamp = record.timeStamp;
    if (const auto midnight = datumMidnight(fieldText(record.datumStamp))) {
        gps.timestamp = *midnight + timeOfDay(stamp);
    } else if (stamp == 0) {
        gps.timestamp = {};
    } else if (stamp < kLatestTimeOfDay) {
        const auto created = getImageCreationDateInfo().time;
        gps.timestamp = floor<std::chrono::days>(created) + timeOfDay(stamp);
    } else {
        gps.timestamp = TimePoint(seconds(stamp));
    }
    return gps;
}

std::error_code SysImg::setGpsInformation(const image::GpsInformation& gps) {
    auto* gpsPart = dynamic_cast<CGpsData*>(part(SYSIMG_GPS_DATA));
    if (gpsPart == nullptr || !gpsPart->IsInserted()) {
        return make_error_code(VEXO::ERR_NOT_FOUND);
    }
    // Broken down first: a time the calendar cannot hold throws before the record changes.
    const auto utc = dateTime::toUtcTm(floor<seconds>(gps.timestamp));
    const auto datum = fmt::format("{:%Y:%m:%d}", utc);

    GPS_DATA_T record{};
    record.latitude = record.longitude = record.destLatitude = record.destLongitude = -1.0;
    record.altitude = record.DOP = record.speed = record.track = record.imgDirection = -1.0f;
    record.destBearing = record.destDistance = -1.0f;
    putUnterminated(record.mapDatum, "WGS84");
    record.swapPattern = 53;

    putUnterminated(record.latitudeRef, gps.latitudeRef);
    putUnterminated(record.longitudeRef, gps.longitudeRef);
    record.altitudeRef = gps.altitudeRef ? 1 : 0;
    record.latitude = gps.latitude;
    record.longitude = gps.longitude;
    record.altitude = gps.altitude;
    record.timeStamp = static_cast<std::uint32_t>(utc.tm_hour * 10000 + utc.tm_min * 100 + utc.tm_sec);
    putUnterminated(record.datumStamp, datum);
    putUnterminated(record.satellites, gps.satellites);
    if (!gps.mapDatum.empty()) {
        putUnterminated(record.mapDatum, gps.mapDatum);
    }
    record.DOP = gps.dop;
    const auto inRange = [](double degrees) { return degrees >= -180.0 && degrees <= 180.0; };
    record.dataValid = inRange(gps.latitude) && inRange(gps.longitude) ? 1 : 0;
    *gpsPart->GetGpsData() = record;
    return {};
}

std::optional<image::GasQuantificationInput> SysImg::getGasQuantificationInputParameters() const {
    const auto* input = dynamic_cast<const CGQInputMetaData*>(part(SYSIMG_GQ_INPUT_META_DATA));
    if (input == nullptr || !input->IsInserted() || input->GetInputData().dataValid == 0) {
        return std::nullopt;
    }
    const auto& record = input->GetInputData();
    image::GasQuantificationInput gas;
    gas.ambTemp = record.ambTemp;
    gas.deltaT = record.deltaT;
    gas.gas = fieldText(record.gas);
    gas.leakType = leakTypeOf(fieldText(record.leakType));
    gas.windSpeed = windSpeedOf(fieldText(record.windSpeed));
    // Stored as a double; a distance no 32-bit integer holds reads as 0.
    const double distance = std::trunc(record.distance);
    gas.distance = distance >= std::numeric_limits<std::int32_t>::min() &&
                           distance <= std::numeric_limits<std::int32_t>::max()
                       ? static_cast<std::int32_t>(distance)
                       : 0;
    gas.emissive = record.emissive != 0;
    return gas;
}

std::optional<image::GasQuantificationResult> SysImg::getGasQuantificationResult() const {
    const auto* result = dynamic_cast<const CGQResultMetaData*>(part(SYSIMG_GQ_RESULT_META_DATA));
    if (result == nullptr || !result->IsInserted()) {
        return std::nullopt;
    }
    const auto& record = result->GetResultData();
    if (record.flow_ccMin <= 0.0 && record.concentration_PPMm <= 0.0) {
        return image::GasQuantificationResult{-1.0, -1.0};
    }
    return image::GasQuantificationResult{record.flow_ccMin, record.concentration_PPMm};
}

bool SysImg::hasVoiceAnnotation() const {
    const auto* voice = part(SYSIMG_VOICE_COMMENT_DATA);
    return voice != nullptr && voice->IsInserted();
}

std::optional<image::VoiceAnnotation> SysImg::getVoiceAnnotation() const {
    const auto* voice = part(SYSIMG_VOICE_COMMENT_DATA);
    if (voice == nullptr || voice->GetDataBlockBasePtr() == nullptr ||
        voice->GetDataBlockSize() <= kVoiceHeaderSize) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const unsigned char*>(voice->GetDataBlockBasePtr());
    VOICE_COMMENT_HDR_T header;
    std::memcpy(&header, bytes, sizeof(header));
    image::VoiceAnnotation annotation;
    annotation.format =
        static_cast<image::VoiceAnnotationFormat>(std::min<int>(header.format, kMaxVoiceFormat));
    annotation.data.assign(bytes + kVoiceHeaderSize, bytes + voice->GetDataBlockSize());
    return annotation;
}

void SysImg::setVoiceAnnotationData(span<const unsigned char> bytes, image::VoiceAnnotationFormat format) {
    const auto code = static_cast<std::int32_t>(format);
    if (code < 0) {
        throw std::invalid_argument("Value out of range for format");
    }
    auto* voice = dynamic_cast<CVoiceCommentData*>(part(SYSIMG_VOICE_COMMENT_DATA));
    const auto result =
        voice == nullptr ? VEXO::ERR_UNINITIALIZED
                         : voice->SetAnnotation(bytes.data(), bytes.size(),
                                                static_cast<std::uint16_t>(std::min(code, kMaxVoiceFormat)));
    if (result != VEXO::RES_OK) {
        throw std::runtime_error(fmt::format("voiceCommentData->InsertDataBlock returned error {}", result));
    }
}

std::optional<image::DisplaySettings> SysImg::getDisplaySettings() const {
    const auto* data = getBasicImageData();
    if (data == nullptr) {
        return std::nullopt;
    }
    const auto& display = data->displayParams;
    return image::DisplaySettings{display.zoomFactor, display.xpanVal, display.ypanVal,
                                  flipOf(display.flipVal)};
}

void SysImg::setDisplaySettings(const image::DisplaySettings& settings) {
    auto* data = getBasicImageData();
    if (data == nullptr) {
        log::warn("No basic image data");
        return;
    }
    if (!(settings.zoomFactor >= 1.0f)) {
        throw std::invalid_argument("Zoom factor must be 1 or greater");
    }
    if (settings.zoomFactor == 1.0f && (settings.panX != 0 || settings.panY != 0)) {
        throw std::invalid_argument(
            "Zoom panning can't be used without setting a zoom factor greater than 1");
    }
    const auto panX = narrow<std::int16_t>(settings.panX, "xpanVal");
    const auto panY = narrow<std::int16_t>(settings.panY, "ypanVal");
    if (const auto* pixels = getGeometricInfo()) {
        const double zoom = settings.zoomFactor;
        const auto maxX = static_cast<long>((pixels->imageWidth - pixels->imageWidth / zoom) * 0.5);
        const auto maxY = static_cast<long>((pixels->imageHeight - pixels->imageHeight / zoom) * 0.5);
        if (std::abs(static_cast<long>(settings.panX)) > maxX ||
            std::abs(static_cast<long>(settings.panY)) > maxY) {
            log::warn("Panning is too large: panX {} and panY {}", settings.panX, settings.panY);
        }
    }
    auto& display = data->displayParams;
    display.zoomFactor = settings.zoomFactor;
    display.xpanVal = panX;
    display.ypanVal = panY;
    display.flipVal = storedFlip(settings.flip);
}

}  // namespace morva::formats::alpha
