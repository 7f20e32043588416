#include <qvz/fusion_calibration.h>

#include <morva/log.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include <fmt/format.h>

#include <qvz/calibration_records.h>

namespace morva::qvz {

namespace {

// The generic-lens row first, then the two lens-specific ones.
struct FusionRowNames {
    std::string_view generic;
    std::string_view exLens;
    std::string_view lens;
};

constexpr FusionRowNames kC0X{".calib.visual.fusion.le.C0X", ".calib.visual.fusion.leExDQW2.C0X",
                              ".calib.visual.fusion.leDQW2.C0X"};
constexpr FusionRowNames kC1X{".calib.visual.fusion.le.C1X", ".calib.visual.fusion.leExDQW2.C1X",
                              ".calib.visual.fusion.leDQW2.C1X"};
constexpr FusionRowNames kC0Y{".calib.visual.fusion.le.C0Y", ".calib.visual.fusion.leExDQW2.C0Y",
                              ".calib.visual.fusion.leDQW2.C0Y"};
constexpr FusionRowNames kC1Y{".calib.visual.fusion.le.C1Y", ".calib.visual.fusion.leExDQW2.C1Y",
                              ".calib.visual.fusion.leDQW2.C1Y"};
constexpr FusionRowNames kFixFusionDistance{".calib.visual.fusion.le.fixFusionDistance",
                                            ".calib.visual.fusion.leExDQW2.fixFusionDistance",
                                            ".calib.visual.fusion.leDQW2.fixFusionDistance"};
constexpr FusionRowNames kRotAngle{".calib.visual.fusion.le.rotAngle",
                                   ".calib.visual.fusion.leExDQW2.rotAngle",
                                   ".calib.visual.fusion.leDQW2.rotAngle"};
constexpr FusionRowNames kMagnQuote{".calib.visual.fusion.le.magnQuote",
                                    ".calib.visual.fusion.leExDQW2.magnQuote",
                                    ".calib.visual.fusion.leDQW2.magnQuote"};

// Coefficients stored with a distance below 1 belong to the other axis and a 640-pixel scale.
constexpr double kLayoutScale = 1440.0;
constexpr double kLayoutBase = 640.0;
constexpr double kDefaultFusionDistance = 3.0;

template <typename T>
std::optional<T> fusionRow(const CalibrationDataParser& parser, const FusionRowNames& names) {
    return getRowWithFallback<T>(parser, names.generic, names.exLens, names.lens);
}

// C0 / distance + C1 truncated toward zero, when that has a 32-bit form.
std::optional<std::int32_t> panValue(double c0, double c1, double distance) {
    const double pan = c0 / distance + c1;
    if (!(std::fabs(pan) < 2147483648.0)) {  // also false for a NaN
        return std::nullopt;
    }
    return static_cast<std::int32_t>(pan);
}

}  // namespace

FusionCalibration parseFusionCalibration(const CalibrationDataParser& parser) {
    FusionCalibration calibration;
    calibration.C0X = fusionRow<double>(parser, kC0X).value_or(calibration.C0X);
    calibration.C1X = fusionRow<double>(parser, kC1X).value_or(calibration.C1X);
    calibration.C0Y = fusionRow<double>(parser, kC0Y).value_or(calibration.C0Y);
    calibration.C1Y = fusionRow<double>(parser, kC1Y).value_or(calibration.C1Y);
    calibration.fixFusionDistance =
        fusionRow<double>(parser, kFixFusionDistance).value_or(calibration.fixFusionDistance);

    if (calibration.fixFusionDistance < 1.0) {
        const FusionCalibration old = calibration;
        calibration.C0X = old.C0Y * kLayoutScale / kLayoutBase;
        calibration.C0Y = -old.C0X * kLayoutScale / kLayoutBase;
        calibration.C1X = old.C1Y * kLayoutScale / kLayoutBase;
        calibration.C1Y = -old.C1X * kLayoutScale / kLayoutBase;
        calibration.fixFusionDistance = kDefaultFusionDistance;
    }
    return calibration;
}

std::ostream& operator<<(std::ostream& out, const FusionCalibration& calibration) {
    return out << fmt::format("C0X {:.2f}, C1X {:.2f}, C0Y {:.2f}, C1Y {:.2f}, Fix fusion distance {:.2f}",
                              calibration.C0X, calibration.C1X, calibration.C0Y, calibration.C1Y,
                              calibration.fixFusionDistance);
}

void parseFusionData(FUSION_DATA_T& fusion, const CalibrationDataParser& parser) {
    if (const std::optional<float> rotation = fusionRow<float>(parser, kRotAngle)) {
        fusion.rotateDeg = *rotation;
    }
    if (const std::optional<float> zoom = fusionRow<float>(parser, kMagnQuote)) {
        fusion.zoomFactor = *zoom;
    }
}

bool calculatePanning(FUSION_DATA_T& fusion, const FusionCalibration& calibration) {
    const double distance = calibration.fixFusionDistance;
    if (distance == 0.0) {
        log::warn("Fusion distance 0: pan values kept");
        return false;
    }
    const std::optional<std::int32_t> x = panValue(calibration.C0X, calibration.C1X, distance);
    const std::optional<std::int32_t> y = panValue(calibration.C0Y, calibration.C1Y, distance);
    if (!x || !y) {
        log::warn("Fusion pan values out of range at distance {}: kept", distance);
        return false;
    }
    // The record holds the low 16 bits.
    fusion.xpanVal = static_cast<std::int16_t>(*x);
    fusion.ypanVal = static_cast<std::int16_t>(*y);
    return true;
}

}  // namespace morva::qvz
