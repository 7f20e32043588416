#pragma once
// Alignment of the visual picture to the thermal one, read from calibration text: the pan terms, which
// depend on the object distance, and the rotation and scale of the fusion record.

#include <iosfwd>

#include <imagefile/records/fusion_data.h>
#include <qvz/calibration_data_parser.h>

namespace morva::qvz {

// Pan value = C0 / fixFusionDistance + C1, per axis, in thermal pixels.
struct FusionCalibration {
    double C0X = 0.0;
    double C0Y = 0.0;
    double C1X = 0.0;
    double C1Y = 0.0;
    double fixFusionDistance = 3.0;
};

// Each value from the first double row of its generic-lens and two lens-specific names; absent values
// keep the defaults above. A distance below 1 marks coefficients of the other axis at a 640-pixel scale:
// they are exchanged between the axes, scaled by 1440 / 640, and the distance becomes 3.
FusionCalibration parseFusionCalibration(const CalibrationDataParser& parser);

// "C0X {:.2f}, C1X {:.2f}, C0Y {:.2f}, C1Y {:.2f}, Fix fusion distance {:.2f}".
std::ostream& operator<<(std::ostream& out, const FusionCalibration& calibration);

// rotateDeg and zoomFactor from their rows; a field without a double row keeps its value.
void parseFusionData(FUSION_DATA_T& fusion, const CalibrationDataParser& parser);

// Sets xpanVal and ypanVal (truncated toward zero, low 16 bits). When the distance is 0 or either sum is
// not a finite number within the 32-bit range, both pan values are left unchanged and the result is false.
bool calculatePanning(FUSION_DATA_T& fusion, const FusionCalibration& calibration);

}  // namespace morva::qvz
