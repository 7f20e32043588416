#pragma once
// Coefficients of the focal-plane-array gain and offset correction of phone-attached cameras, read from
// calibration text for both gain ranges.

#include <array>

#include <qvz/calibration_data_parser.h>

namespace morva::qvz {

// 22 floats; the member initialisers are the values used when a row is missing.
struct GainOffsetParameters {
    float p0High = 0.00873434f;
    float p1High = 1.414211e-20f;
    float p2High = 0.5f;
    float p3High = 0.0f;
    float p0Low = 0.00873434f;
    float p1Low = 1.414211e-20f;
    float p2Low = 0.5f;
    float p3Low = 0.0f;
    float tempFpa = 313.15f;  // kelvin
    std::array<float, 2> tempSensFpaHigh{28250.0f, 33650.0f};
    std::array<float, 2> lagrangeValuesHigh{0.0f, 0.0f};
    float tempSensFpaValue = 0.0f;  // the live sensor reading; set by the caller, never parsed
    std::array<float, 4> tempSensFpaLow{27300.0f, 29300.0f, 31300.0f, 33700.0f};
    std::array<float, 4> lagrangeValuesLow{0.0f, 517.0f, 1142.0f, 2027.0f};
};

// Every member but tempSensFpaValue from the double row of its name, or its default. tempFpa is read
// under the empty name, which no calibration file can hold, so it keeps 313.15 unless a caller set
// such a row.
void parseGainOffsetParameters(GainOffsetParameters& parameters, const CalibrationDataParser& parser);

}  // namespace morva::qvz
