// The 14-bit builder: a frame of pixels only, with the radiometric header made from the caller's settings.

#include <qvz/mono16_frame.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <imagefile/records/basic_image_data.h>
#include <qvz/default_records.h>

#include "camera_frame_assembly.h"

namespace morva::qvz {

namespace {

constexpr char kCreator[] = "Karovant VEXO M";
constexpr std::uint32_t kContainerVersion = 101;
constexpr std::uint32_t kRadiometryVersion = 116;
constexpr std::uint32_t kPixelVersion = 101;
constexpr std::uint64_t kEntryCount = 2;
constexpr std::uint64_t kRadiometryOffset = VEXO::QVZ_INDEX_OFFSET + kEntryCount * VEXO::QVZ_INDEX_ENTRY_SIZE;
constexpr std::uint64_t kPixelBlockOffset = kRadiometryOffset + sizeof(BASIC_IMAGE_DATA_T);
constexpr std::uint64_t kPixelOffset = kPixelBlockOffset + VEXO::kGeometricInfoSize;
constexpr std::uint16_t kOverflow = 16384;

struct LevelSpan {
    std::int32_t level = 65534;
    std::int32_t span = 1;
};

// The middle and width of the values' range, in one pass.
LevelSpan levelAndSpan(const std::uint8_t* words, std::size_t count) {
    if (count == 0) {
        return {};
    }
    std::uint16_t smallest = std::numeric_limits<std::uint16_t>::max();
    std::uint16_t largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = frame::loadAt<std::uint16_t>(words + 2 * i);
        smallest = std::min(smallest, value);
        largest = std::max(largest, value);
    }
    const std::int32_t span = largest - smallest;
    return {smallest + (span >> 1), span};
}

// R from B and F with the gain mode's constants, or the fixed Rthg and J1. A gain or offset that is not a
// finite 32-bit value keeps the default record's.
void applyCalibration(BASIC_IMAGE_DATA_T& record, const CalibrationSettings& settings) {
    TEMP_CALIB_T& calib = record.calibParams;
    ADJUST_PAR_T& adjust = record.adjustParams;
    float gain = 0;
    if (settings.calculateGain) {
        const bool highGain = settings.gainMode == 1;
        const float k = highGain ? 1542.0f : 150.0f;
        const float d = highGain ? 573.0f : 303.0f;
        calib.R = (static_cast<float>(std::exp(static_cast<double>(settings.B / d))) - settings.F) * k;
        gain = 1.0f / (settings.R / calib.R);
    } else {
        calib.R = settings.Rthg;
        gain = 1.0f / settings.J1;
    }
    calib.B = settings.B;
    calib.F = settings.F;
    if (std::isfinite(gain)) {
        adjust.normGain = gain;
    }
    const float offset = std::trunc(-settings.O);
    if (offset >= -2147483648.0f && offset < 2147483648.0f) {
        adjust.normOffset = static_cast<std::int32_t>(offset);
    }

    calib.X = 1.9f;
    calib.alpha1 = 0.006569f;
    calib.alpha2 = 0.01262f;
    calib.beta1 = -0.002276f;
    calib.beta2 = -0.00667f;
    calib.TMax = 5000.0f;
    calib.TMin = 0.0f;
    calib.TMaxClip = 100000.0f;
    calib.TMinClip = 0.000001f;
    calib.TMaxWarn = 100000.0f;
    calib.TMinWarn = 0.000001f;
    calib.TRed = 100000.0f;
    calib.TBlue = 0.000001f;

    OBJECT_PAR_T& object = record.objectParams;
    object.emissivity = 1.0f;
    object.extOptTransm = 1.0f;
    object.estAtmTransm = 1.0f;
    object.ambTemp = settings.reflectedTemperature;
    object.atmTemp = settings.reflectedTemperature;
    object.extOptTemp = settings.reflectedTemperature;
}

BASIC_IMAGE_DATA_T liveRecord(int width, int height, const CalibrationSettings& settings) {
    BASIC_IMAGE_DATA_T record = createDefaultBasicData(Size{width, height});
    DISTR_DATA_T& distr = record.distrData;
    distr.errStatus = 1;
    distr.distrLive = 1;
    std::memset(distr.imgName, 0, sizeof distr.imgName);
    std::memcpy(distr.imgName, "Live", 4);
    record.adjustParams.ipixUnderflow = 0;
    record.adjustParams.ipixOverflow = kOverflow;
    applyCalibration(record, settings);
    return record;
}

tagVEXOFILEHEAD containerHeader() {
    tagVEXOFILEHEAD header{};
    std::memcpy(header.creator, kCreator, sizeof kCreator);
    header.version = kContainerVersion;
    header.indexOffset = VEXO::QVZ_INDEX_OFFSET;
    header.indexEntries = kEntryCount;
    header.nextIndexId = kEntryCount + 1;
    return header;
}

tagVEXOFILEINDEX entry(std::uint16_t mainTag, std::uint16_t subTag, std::uint32_t version,
                       std::uint64_t offset, std::uint64_t size) {
    tagVEXOFILEINDEX index{};
    index.mainTag = mainTag;
    index.subTag = subTag;
    index.version = version;
    index.dataOffset = static_cast<std::uint32_t>(offset);
    index.dataSize = static_cast<std::uint32_t>(size);
    return index;
}

}  // namespace

QvzFrameResult createQvzFromMono14Uncompressed(Bytes frame, int width, int height,
                                               CalibrationSettings& settings,
                                               std::vector<std::uint8_t> buffer) {
    const GEOMETRIC_INFO_T geometry = frame::frameGeometry(width, height);
    const std::uint64_t pixelCount = std::uint64_t{geometry.imageWidth} * geometry.imageHeight;
    if (frame.size() < 2 * pixelCount) {
        buffer.clear();
        return {QvzFrameStatus::frameTooShort, std::move(buffer)};
    }
    if (kPixelOffset + frame.size() > frame::kMaxContainerSize) {
        throw std::invalid_argument("Container size must not exceed INT32_MAX (2147483647)");
    }

    BASIC_IMAGE_DATA_T record = liveRecord(width, height, settings);
    if (settings.calculateLevelSpan || settings.level == 0) {
        const LevelSpan computed = levelAndSpan(frame.data(), static_cast<std::size_t>(pixelCount));
        settings.level = computed.level;
        settings.span = computed.span;
    }
    record.presentParams.level = settings.level;
    record.presentParams.span = settings.span;

    buffer.resize(static_cast<std::size_t>(kPixelOffset + frame.size()));
    std::uint8_t* out = buffer.data();
    frame::storeHeaderBigEndian(containerHeader(), out);
    frame::storeEntryBigEndian(
        entry(QVZ_TAG_BASIC_IMAGE_DATA, 0, kRadiometryVersion, kRadiometryOffset, sizeof record),
        out + VEXO::QVZ_INDEX_OFFSET);
    frame::storeEntryBigEndian(entry(QVZ_TAG_IR_PIXELS, nativePixelFormat, kPixelVersion, kPixelBlockOffset,
                                     frame.size() + VEXO::kGeometricInfoSize),
                               out + VEXO::QVZ_INDEX_OFFSET + VEXO::QVZ_INDEX_ENTRY_SIZE);
    std::memcpy(out + kRadiometryOffset, &record, sizeof record);
    std::memcpy(out + kPixelBlockOffset, &record.geometricInfo, sizeof record.geometricInfo);
    std::memcpy(out + kPixelOffset, frame.data(), frame.size());
    return {QvzFrameStatus::ok, std::move(buffer)};
}

}  // namespace morva::qvz
