// Runs every record builder over arbitrary calibration text for both gain modes: whatever the numbers,
// nothing may trap (no out-of-range float-to-integer conversion, no division by zero), and the gains and
// offsets that are stored are finite.

#include <qvz/calibration_records.h>
#include <qvz/fusion_calibration.h>
#include <qvz/gain_offset_parameters.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

void buildRecords(const morva::qvz::CalibrationDataParser& parser, morva::qvz::GainMode mode) {
    using namespace morva::qvz;
    const CalibResourceNames& names = calibResourceNames(mode);
    BASIC_IMAGE_DATA_T basic;
    std::memset(&basic, 0, sizeof basic);
    basic.adjustParams.normGain = 1.0f;
    basic.distrData.curGlobalGain = 1.0f;
    setDefaultCalibClipping(basic.calibParams, names);
    parseCalibInfo(basic.calibParams, parser, names);
    parseObjectParameters(basic.objectParams, parser);
    parseAdjustParams(basic.adjustParams, parser, names);
    parseDistrData(basic.distrData, parser, names);
    parseCalibParameters(basic.calibInfo, parser);
    if (!std::isfinite(basic.adjustParams.normGain) || !std::isfinite(basic.distrData.curGlobalGain)) {
        std::abort();
    }
    (void)to_string(basic.calibParams);

    FUSION_DATA_T fusion;
    std::memset(&fusion, 0, sizeof fusion);
    FusionCalibration calibration = parseFusionCalibration(parser);
    parseFusionData(fusion, parser);
    calculatePanning(fusion, calibration);
    calibration.fixFusionDistance = 0.0;
    if (calculatePanning(fusion, calibration)) {
        std::abort();
    }

    GainOffsetParameters parameters;
    parseGainOffsetParameters(parameters, parser);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const morva::qvz::CalibrationDataParser parser(morva::span<const std::uint8_t>(data, size));
        buildRecords(parser, morva::qvz::GainMode::high);
        buildRecords(parser, morva::qvz::GainMode::low);
    } catch (const std::out_of_range&) {
        // A text row too short for its value: the text is refused as a whole.
    }
    return 0;
}
