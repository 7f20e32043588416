#include <qvz/gain_offset_parameters.h>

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

    parameters.tempSensFpaHigh[0] = row(
        ".calib.detector.fpaOffset.ds120C_we_ap_fi_le.lagrangeData.0.TSFpaRaw", defaults.tempSensFpaHigh[0]);
    parameters.tempSensFpaHigh[1] = row(
        ".calib.detector.fpaOffset.ds120C_we_ap_fi_le.lagrangeData.1.TSFpaRaw", defaults.tempSensFpaHigh[1]);
    parameters.lagrangeValuesHigh[0] = row(
        ".calib.detector.fpaOffset.ds120C_we_ap_fi_le.lagrangeData.0.value", defaults.lagrangeValuesHigh[0]);
    parameters.lagrangeValuesHigh[1] = row(
        ".calib.detector.fpaOffset.ds120C_we_ap_fi_le.lagrangeData.1.value", defaults.lagrangeValuesHigh[1]);

    parameters.tempSensFpaLow[0] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.0.TSFpaRaw",
                                       defaults.tempSensFpaLow[0]);
    parameters.tempSensFpaLow[1] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.1.TSFpaRaw",
                                       defaults.tempSensFpaLow[1]);
    parameters.tempSensFpaLow[2] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.2.TSFpaRaw",
                                       defaults.tempSensFpaLow[2]);
    parameters.tempSensFpaLow[3] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.3.TSFpaRaw",
                                       defaults.tempSensFpaLow[3]);
    parameters.lagrangeValuesLow[0] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.0.value",
                                          defaults.lagrangeValuesLow[0]);
    parameters.lagrangeValuesLow[1] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.1.value",
                                          defaults.lagrangeValuesLow[1]);
    parameters.lagrangeValuesLow[2] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.2.value",
                                          defaults.lagrangeValuesLow[2]);
    parameters.lagrangeValuesLow[3] = row(".calib.detector.fpaOffset.ds400C_we_ap_fi_le.lagrangeData.3.value",
                                          defaults.lagrangeValuesLow[3]);
}

}  // namespace morva::qvz
