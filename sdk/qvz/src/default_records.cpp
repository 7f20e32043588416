#include <qvz/default_records.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>

#include <qvz/calibration_records.h>
#include <qvz/record_helpers.h>

namespace morva::qvz {

namespace {

constexpr std::uint16_t kPaletteColors = 224;
constexpr std::uint16_t kByteOrderMarker = 0x0035;

template <std::size_t N>
void copyText(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

void setDefaultObjectParameters(OBJECT_PAR_T& object) {
    object.emissivity = 1.0f;
    object.objectDistance = 1.0f;
    object.ambTemp = 295.15f;
    object.atmTemp = 293.15f;
    object.extOptTemp = 298.15f;
    object.extOptTransm = 1.0f;
    object.estAtmTransm = 0.0f;
    object.relHum = 0.5f;
    object.convCoeff = 6.0f;
}

void setDefaultCalibration(TEMP_CALIB_T& calib) {
    calib.typeOfPixelValues = 1;
    calib.R = 184300.0f;
    calib.B = 1436.5f;
    calib.F = 1.0f;
    calib.alpha1 = 0.006569f;
    calib.alpha2 = 0.01262f;
    calib.beta1 = -0.002276f;
    calib.beta2 = -0.006677f;
    calib.X = 1.9f;
    setDefaultHighCalibClipping(calib);
    calib.presPrec = 1;
}

void setDefaultAdjustAndPresentation(ADJUST_PAR_T& adjust, PRES_PAR_T& presentation) {
    adjust.normOffset = -3000;
    adjust.normGain = 0.0125f;
    adjust.ipixUnderflow = 4;
    adjust.ipixOverflow = 65535;
    adjust.typeOfLcorr = 0;
    adjust.typeOfLatchMode = 0;

    // The middle and the width of the signal range between the under- and overflow markers.
    const std::int32_t lowest = adjust.ipixUnderflow + 1;
    const std::int32_t highest = adjust.ipixOverflow - 1;
    presentation.level = (lowest + highest) >> 1;
    presentation.span = highest - lowest;
    presentation.useHistogram = 1;
}

void setDefaultDistribution(DISTR_DATA_T& distr) {
    copyText(distr.imgName, "Logo Image");
    distr.distrLive = 1;
    distr.distrRecalled = 0;
    distr.curGlobalOffset = -3000;
    distr.curGlobalGain = 0.0125f;
    distr.regulMethodMask = 1;
    distr.focusDistance = 2.0f;
}

}  // namespace

BASIC_IMAGE_DATA_T createDefaultBasicData(Size sensorSize) {
    BASIC_IMAGE_DATA_T basic;
    std::memset(&basic, 0, sizeof basic);

    basic.geometricInfo.pixelSize = 2;
    setGeometricSize(basic.geometricInfo, sensorSize);
    basic.geometricInfo.detectorDeep = 2;
    basic.geometricInfo.minMeasRadius = 3;

    setDefaultObjectParameters(basic.objectParams);
    setDefaultCalibration(basic.calibParams);
    copyText(basic.calibInfo.cameraName, "Logo image");
    copyText(basic.calibInfo.lensSn, "No Lens");
    setDefaultAdjustAndPresentation(basic.adjustParams, basic.presentParams);
    basic.displayParams.zoomFactor = 1.0f;
    setImageTimeInfo(basic.imageInfo, std::chrono::system_clock::now(), std::chrono::minutes{0});
    setDefaultDistribution(basic.distrData);
    return basic;
}

FUSION_DATA_T createDefaultFusionData(const BASIC_IMAGE_DATA_T& basic) {
    FUSION_DATA_T fusion;
    std::memset(&fusion, 0, sizeof fusion);
    fusion.zoomFactor = 1.0f;
    fusion.blend = 0.5f;
    fusion.fusionMode = 3;
    fusion.hcfAlpha = 2.0f;
    fusion.lastFusionX = basic.geometricInfo.lastValidX;
    fusion.lastFusionY = basic.geometricInfo.lastValidY;
    return fusion;
}

std::pair<PALETTE_DATA_T*, std::unique_ptr<char[]>> createDefaultPalette() {
    const std::size_t size = records::PaletteDataSize(kPaletteColors);
    auto bytes = std::make_unique<char[]>(size);  // zeroed

    PALETTE_DATA_T header;
    std::memset(&header, 0, sizeof header);
    header.noOfColors = kPaletteColors;
    header.aboveSpanColorY = 212;
    header.aboveSpanColorCr = 144;
    header.aboveSpanColorCb = 89;
    header.belowSpanColorY = 26;
    header.belowSpanColorCr = 121;
    header.belowSpanColorCb = 172;
    header.overflowColorY = 67;
    header.overflowColorCr = 216;
    header.overflowColorCb = 98;
    header.underflowColorY = 16;
    header.underflowColorCr = 128;
    header.underflowColorCb = 128;
    header.isotherm1ColorY = 100;
    header.isotherm1ColorCr = 32;
    header.isotherm1ColorCb = 32;
    header.isotherm2ColorY = 100;
    header.isotherm2ColorCr = 216;
    header.isotherm2ColorCb = 98;
    header.swapPattern = kByteOrderMarker;
    header.useUnderOverflow = 3;
    copyText(header.filename, "default");
    copyText(header.description, "default");
    auto* record = new (bytes.get()) PALETTE_DATA_T(header);

    // Y from 16 to 235 (video range), neutral chroma.
    char* colors = bytes.get() + records::kPaletteHeaderSize;
    for (int i = 0; i < kPaletteColors; ++i) {
        colors[3 * i] = static_cast<char>(16 + i * 55 / 56);
        colors[3 * i + 1] = static_cast<char>(128);
        colors[3 * i + 2] = static_cast<char>(128);
    }
    return {record, std::move(bytes)};
}

}  // namespace morva::qvz
