#include <qvz/calibration_records.h>

#include <morva/log.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include <fmt/format.h>

namespace morva::qvz {

namespace {

constexpr double kCelsiusOffset = 273.15;

constexpr const char* kBackgroundRow = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.TBg";
constexpr const char* kWindowTransmissionRow = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.tauWin";
constexpr const char* kWindowTemperatureRow = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.TWin";
constexpr const char* kWindowTemperatureFallbackRow = ".calib.window.refT";
constexpr const char* kEmissivityRow = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.emissivity";
constexpr const char* kEmissivityFallbackRow =
    ".calib.extRBFCalc.curData.aProt.ds120C_we_ap_fiNOF_leDQW2.aMpnt.BB8.emissivity";

constexpr image::ThermalValue celsius(double value) {
    return {value, image::TemperatureUnit::Celsius, 1};
}

const CalibResourceNames kHighGainNames{
    .defaultLow = celsius(-20.0),
    .defaultHigh = celsius(120.0),
    .R = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.R",
    .B = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.B",
    .F = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.F",
    .J0 = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J0",
    .J1 = ".calib.extRBF.ds120C_weRB_apNOA_fiNOF_le.J1",
    .RFallback = ".calib.extRBF.ds120C_we_ap_fiNOF_le.R",
    .BFallback = ".calib.extRBF.ds120C_we_ap_fiNOF_le.B",
    .FFallback = ".calib.extRBF.ds120C_we_ap_fiNOF_le.F",
    .J0Fallback = ".calib.extRBF.ds120C_we_ap_fiNOF_le.J0",
    .J1Fallback = ".calib.extRBF.ds120C_we_ap_fiNOF_le.J1",
    .TMax = ".calib.ccase.0.TMax",
    .TMin = ".calib.ccase.0.TMin",
    .TMaxClip = ".calib.ccase.0.TMaxClip",
    .TMinClip = ".calib.ccase.0.TMinClip",
    .TMaxWarn = ".calib.ccase.0.TMaxWarn",
    .TMinWarn = ".calib.ccase.0.TMinWarn",
    .TRed = ".calib.ccase.0.TRed",
    .TBlue = ".calib.ccase.0.TBlue",
    .precision = ".calib.ccase.0.precision",
};

const CalibResourceNames kLowGainNames{
    .defaultLow = celsius(0.0),
    .defaultHigh = celsius(400.0),
    .R = ".calib.extRBF.ds400C_weRB_apNOA_fiNOF_le.R",
    .B = ".calib.extRBF.ds400C_weRB_apNOA_fiNOF_le.B",
    .F = ".calib.extRBF.ds400C_weRB_apNOA_fiNOF_le.F",
    .J0 = ".calib.extRBF.ds400C_weRB_apNOA_fiNOF_le.J0",
    .J1 = ".calib.extRBF.ds400C_weRB_apNOA_fiNOF_le.J1",
    .RFallback = ".calib.extRBF.ds400C_we_ap_fiNOF_le.R",
    .BFallback = ".calib.extRBF.ds400C_we_ap_fiNOF_le.B",
    .FFallback = ".calib.extRBF.ds400C_we_ap_fiNOF_le.F",
    .J0Fallback = ".calib.extRBF.ds400C_we_ap_fiNOF_le.J0",
    .J1Fallback = ".calib.extRBF.ds400C_we_ap_fiNOF_le.J1",
    .TMax = ".calib.ccase.1.TMax",
    .TMin = ".calib.ccase.1.TMin",
    .TMaxClip = ".calib.ccase.1.TMaxClip",
    .TMinClip = ".calib.ccase.1.TMinClip",
    .TMaxWarn = ".calib.ccase.1.TMaxWarn",
    .TMinWarn = ".calib.ccase.1.TMinWarn",
    .TRed = ".calib.ccase.1.TRed",
    .TBlue = ".calib.ccase.1.TBlue",
    .precision = ".calib.ccase.1.precision",
};

// Checked before any field is written, so a bad name set leaves the record untouched.
void requireNames(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (name == nullptr) {
            throw std::logic_error("Calibration row name must not be null");
        }
    }
}

std::optional<double> doubleRow(const CalibrationDataParser& parser, std::string_view name) {
    return getRowWithFallback<double>(parser, name, name, name);
}

double toKelvin(const image::ThermalValue& temperature) noexcept {
    switch (temperature.unit) {
        case image::TemperatureUnit::Celsius:
            return temperature.value + kCelsiusOffset;
        case image::TemperatureUnit::Fahrenheit:
            return (temperature.value - 32.0) * 5.0 / 9.0 + kCelsiusOffset;
        default:
            return temperature.value;
    }
}

// -trunc(J0), or nothing when the value has no 32-bit form (not finite or too large).
std::optional<std::int32_t> signalOffset(const CalibrationDataParser& parser,
                                         const CalibResourceNames& names) {
    const std::optional<float> j0 = getRowWithFallback(parser, names.J0, names.J0Fallback, names.J0Fallback);
    if (!j0) {
        return std::nullopt;
    }
    // Below 2^31 in magnitude the truncated value and its negation both fit.
    if (!(std::fabs(*j0) < 2147483648.0f)) {
        log::warn("Calibration J0 {} is out of range; offset kept", *j0);
        return std::nullopt;
    }
    return -static_cast<std::int32_t>(*j0);
}

// 1 / J1, or nothing when that is not a finite number (a J1 of 0 would give an infinite gain).
std::optional<float> signalGain(const CalibrationDataParser& parser, const CalibResourceNames& names) {
    const std::optional<float> j1 = getRowWithFallback(parser, names.J1, names.J1Fallback, names.J1Fallback);
    if (!j1) {
        return std::nullopt;
    }
    if (*j1 == 0.0f || !std::isfinite(1.0f / *j1)) {
        log::warn("Calibration J1 {} gives no finite gain; gain kept", *j1);
        return std::nullopt;
    }
    return 1.0f / *j1;
}

}  // namespace

const CalibResourceNames& calibResourceNames(GainMode mode) {
    switch (mode) {
        case GainMode::high:
            return kHighGainNames;
        case GainMode::low:
            return kLowGainNames;
    }
    throw std::invalid_argument("Unsupported gain mode");
}

void parseCalibInfo(TEMP_CALIB_T& calib, const CalibrationDataParser& parser,
                    const CalibResourceNames& names) {
    requireNames({names.R, names.RFallback, names.B, names.BFallback, names.F, names.FFallback, names.TMax,
                  names.TMin, names.TMaxClip, names.TMinClip, names.TMaxWarn, names.TMinWarn, names.TRed,
                  names.TBlue, names.precision});
    if (const auto r = getRowWithFallback(parser, names.R, names.RFallback, names.RFallback)) {
        calib.R = *r;
    }
    if (const auto b = getRowWithFallback(parser, names.B, names.BFallback, names.BFallback)) {
        calib.B = *b;
    }
    if (const auto f = getRowWithFallback(parser, names.F, names.FFallback, names.FFallback)) {
        calib.F = *f;
    }

    // Limits are kelvin in the calibration text as in the record.
    const auto limit = [&parser](const char* name) { return getRowWithFallback(parser, name, name, name); };
    if (const auto value = limit(names.TMax)) {
        calib.TMax = *value;
    }
    if (const auto value = limit(names.TMin)) {
        calib.TMin = *value;
    }
    if (const auto value = limit(names.TMaxClip)) {
        calib.TMaxClip = *value;
    }
    if (const auto value = limit(names.TMinClip)) {
        calib.TMinClip = *value;
    }
    if (const auto value = limit(names.TMaxWarn)) {
        calib.TMaxWarn = *value;
    }
    if (const auto value = limit(names.TMinWarn)) {
        calib.TMinWarn = *value;
    }
    if (const auto value = limit(names.TRed)) {
        calib.TRed = *value;
    }
    if (const auto value = limit(names.TBlue)) {
        calib.TBlue = *value;
    }

    if (const CalibValue* precision = parser.getRowValue(names.precision)) {
        if (const std::int32_t* digits = std::get_if<std::int32_t>(precision)) {
            calib.presPrec = static_cast<std::int16_t>(*digits);
        }
    }
}

void parseObjectParameters(OBJECT_PAR_T& object, const CalibrationDataParser& parser) {
    if (const std::optional<double> background = doubleRow(parser, kBackgroundRow)) {
        object.ambTemp = static_cast<float>(*background + kCelsiusOffset);
    }
    if (object.ambTemp < 295.0f) {
        object.ambTemp = 295.15f;
    }

    if (const auto transmission = getRowWithFallback(parser, kWindowTransmissionRow, kWindowTransmissionRow,
                                                     kWindowTransmissionRow)) {
        object.extOptTransm = *transmission;
    }

    if (const auto window = getRowWithFallback(parser, kWindowTemperatureRow, kWindowTemperatureFallbackRow,
                                               kWindowTemperatureFallbackRow)) {
        object.extOptTemp = *window;
    }
    if (object.extOptTemp < 273.0f) {
        object.extOptTemp = static_cast<float>(object.extOptTemp + kCelsiusOffset);
    }

    // The last fallback is the row with the empty name, which no calibration file can hold.
    if (const auto emissivity = getRowWithFallback(parser, kEmissivityRow, kEmissivityFallbackRow, "")) {
        object.emissivity = *emissivity;
    }
}

void parseAdjustParams(ADJUST_PAR_T& adjust, const CalibrationDataParser& parser,
                       const CalibResourceNames& names) {
    requireNames({names.J0, names.J0Fallback, names.J1, names.J1Fallback});
    if (const std::optional<std::int32_t> offset = signalOffset(parser, names)) {
        adjust.normOffset = *offset;
    }
    if (const std::optional<float> gain = signalGain(parser, names)) {
        adjust.normGain = *gain;
    }
}

void parseDistrData(DISTR_DATA_T& distr, const CalibrationDataParser& parser,
                    const CalibResourceNames& names) {
    requireNames({names.J0, names.J0Fallback, names.J1, names.J1Fallback});
    if (const std::optional<std::int32_t> offset = signalOffset(parser, names)) {
        distr.curGlobalOffset = *offset;
    }
    if (const std::optional<float> gain = signalGain(parser, names)) {
        distr.curGlobalGain = *gain;
    }
}

void parseCalibParameters(CALIB_INFO_T& info, const CalibrationDataParser& /*parser*/) {
    info.lensHFoVOrientation = 0;
}

void setDefaultCalibClipping(TEMP_CALIB_T& calib, const CalibResourceNames& names) {
    const auto high = static_cast<float>(toKelvin(names.defaultHigh));
    const auto low = static_cast<float>(toKelvin(names.defaultLow));
    calib.TMax = high;
    calib.TMaxClip = high;
    calib.TMaxWarn = high;
    calib.TRed = high;
    calib.TMin = low;
    calib.TMinClip = low;
    calib.TMinWarn = low;
    calib.TBlue = low;
}

void setDefaultHighCalibClipping(TEMP_CALIB_T& calib) {
    calib.TMax = 393.15f;
    calib.TMin = 233.15f;
    calib.TMaxClip = 453.15f;
    calib.TMinClip = 223.15f;
    calib.TMaxWarn = 423.15f;
    calib.TMinWarn = 228.15f;
    calib.TRed = 473.15f;
    calib.TBlue = 218.15f;
}

std::string to_string(const TEMP_CALIB_T& calib) {
    // Copies: fmt must not bind references to members of a packed record.
    const float R = calib.R, B = calib.B, F = calib.F;
    const float alpha1 = calib.alpha1, alpha2 = calib.alpha2, beta1 = calib.beta1, beta2 = calib.beta2;
    const float X = calib.X;
    const float TMax = calib.TMax, TMin = calib.TMin, TMaxClip = calib.TMaxClip, TMinClip = calib.TMinClip;
    const float TMaxWarn = calib.TMaxWarn, TMinWarn = calib.TMinWarn, TRed = calib.TRed, TBlue = calib.TBlue;
    const std::int16_t precision = calib.presPrec;
    return fmt::format(
        "R: {:.2f}, B: {:.2f}, F: {:.2f}, alpha1: {:.2f}, alpha2: {:.2f}, beta1: {:.2f}, beta2: {:.2f}, "
        "X: {:.2f}, TMax: {:.2f}, TMin: {:.2f}, TMaxClip: {:.2f}, TMinClip: {:.2f}, TMaxWarn: {:.2f}, "
        "TMinWarn: {:.2f}, TRed: {:.2f}, TBlue: {:.2f}, precision: {}",
        R, B, F, alpha1, alpha2, beta1, beta2, X, TMax, TMin, TMaxClip, TMinClip, TMaxWarn, TMinWarn, TRed,
        TBlue, precision);
}

}  // namespace morva::qvz
