#include <qvz/gain_offset_parameters.h>

#include <array>
#include <string>
#include <string_view>

namespace morva::qvz {

namespace {

float doubleRowOr(const CalibrationDataParser& parser, std::string_view name, float fallback) {
    if (const CalibValue* value = parser.getRowValue(name)) {
        if (const double* number = std::get_if<double>(value)) {
            return static_cast<float>(*number);
        }
    }
    return fallback;
}

// Point i of an offset table: "<table>.lagrangeData.<i>.TSFpaRaw" and "<table>.lagrangeData.<i>.value".
template <std::size_t N>
void readLagrangePoints(const CalibrationDataParser& parser, std::string_view table,
                        std::array<float, N>& sensor, std::array<float, N>& values,
                        const std::array<float, N>& sensorDefaults,
                        const std::array<float, N>& valueDefaults) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::string point = std::string(table) + ".lagrangeData." + std::to_string(i);
        sensor[i] = doubleRowOr(parser, point + ".TSFpaRaw", sensorDefaults[i]);
        values[i] = doubleRowOr(parser, point + ".value", valueDefaults[i]);
    }
}

}  // namespace

void parseGainOffsetParameters(GainOffsetParameters& parameters, const CalibrationDataParser& parser) {
    const GainOffsetParameters defaults;
    const auto row = [&parser](std::string_view name, float fallback) {
        return doubleRowOr(parser, name, fallback);
    };

    parameters.p0High = row(".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P0", defaults.p0High);
    parameters.p1High = row(".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P1", defaults.p1High);
    parameters.p2High = row(".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P2", defaults.p2High);
    parameters.p3High = row(".calib.detector.fpaGain.ds120C_we_ap_fi_le.expFunc.P3", defaults.p3High);
    parameters.p0Low = row(".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P0", defaults.p0Low);
    parameters.p1Low = row(".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P1", defaults.p1Low);
    parameters.p2Low = row(".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P2", defaults.p2Low);
    parameters.p3Low = row(".calib.detector.fpaGain.ds400C_we_ap_fi_le.expFunc.P3", defaults.p3Low);
    parameters.tempFpa = row("", defaults.tempFpa);

    readLagrangePoints(parser, ".calib.detector.fpaOffset.ds120C_we_ap_fi_le", parameters.tempSensFpaHigh,
                       parameters.lagrangeValuesHigh, defaults.tempSensFpaHigh, defaults.lagrangeValuesHigh);
    readLagrangePoints(parser, ".calib.detector.fpaOffset.ds400C_we_ap_fi_le", parameters.tempSensFpaLow,
                       parameters.lagrangeValuesLow, defaults.tempSensFpaLow, defaults.lagrangeValuesLow);
}

}  // namespace morva::qvz
