#pragma once
// The radiometric sub-records of BASIC_IMAGE_DATA_T filled from a camera's calibration text: Planck
// constants, range limits, object and window parameters and the signal normalisation. A row that is
// absent, or not of the expected type, leaves its field as the caller had it; nothing is reported.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <image/thermal_value.h>
#include <imagefile/records/basic_image_data.h>
#include <qvz/calibration_data_parser.h>
#include <qvz/gain_mode.h>

namespace morva::qvz {

// Which calibration rows apply: the range limits and the row names of one measurement range. Every name
// must be set; a null name makes the functions below throw std::logic_error before they change anything.
struct CalibResourceNames {
    image::ThermalValue defaultLow;  // value and unit are read, the state is not
    image::ThermalValue defaultHigh;
    const char* R = nullptr;
    const char* B = nullptr;
    const char* F = nullptr;
    const char* J0 = nullptr;  // signal offset
    const char* J1 = nullptr;  // signal gain divisor
    const char* RFallback = nullptr;
    const char* BFallback = nullptr;
    const char* FFallback = nullptr;
    const char* J0Fallback = nullptr;
    const char* J1Fallback = nullptr;
    const char* TMax = nullptr;
    const char* TMin = nullptr;
    const char* TMaxClip = nullptr;
    const char* TMinClip = nullptr;
    const char* TMaxWarn = nullptr;
    const char* TMinWarn = nullptr;
    const char* TRed = nullptr;
    const char* TBlue = nullptr;
    const char* precision = nullptr;
};

// The name set of a gain mode: high gain -20 to 120 C, low gain 0 to 400 C. Any other mode throws
// std::invalid_argument "Unsupported gain mode".
const CalibResourceNames& calibResourceNames(GainMode mode);

// The value of the first of the three rows that exists and holds a double, as T (float narrows); empty when
// none does. A row of another type counts as absent. With only two names, pass the second one twice.
template <typename T = float>
requires(std::is_same_v<T, float> ||
         std::is_same_v<T, double>) std::optional<T> getRowWithFallback(const CalibrationDataParser& parser,
                                                                        std::string_view first,
                                                                        std::string_view second,
                                                                        std::string_view third) {
    for (const std::string_view name : {first, second, third}) {
        if (const CalibValue* value = parser.getRowValue(name)) {
            if (const double* number = std::get_if<double>(value)) {
                return static_cast<T>(*number);
            }
        }
    }
    return std::nullopt;
}

// R, B, F (with fallbacks), the eight range limits (kelvin, taken as they stand) and presPrec (int32 row).
void parseCalibInfo(TEMP_CALIB_T& calib, const CalibrationDataParser& parser,
                    const CalibResourceNames& names);

// Ambient temperature (row in C, raised to at least 295.15 K), window transmission, window temperature
// (a value below 273 is taken as C) and emissivity.
void parseObjectParameters(OBJECT_PAR_T& object, const CalibrationDataParser& parser);

// normOffset = -trunc(J0), normGain = 1 / J1. A J0 outside the 32-bit range, or a J1 whose reciprocal is
// not finite (0 among them), leaves the field unchanged.
void parseAdjustParams(ADJUST_PAR_T& adjust, const CalibrationDataParser& parser,
                       const CalibResourceNames& names);

// The same two values into curGlobalOffset and curGlobalGain, under the same rules.
void parseDistrData(DISTR_DATA_T& distr, const CalibrationDataParser& parser,
                    const CalibResourceNames& names);

// Sets lensHFoVOrientation to 0; reads no row.
void parseCalibParameters(CALIB_INFO_T& info, const CalibrationDataParser& parser);

// The name set's limits in kelvin: high into TMax, TMaxClip, TMaxWarn, TRed; low into TMin, TMinClip,
// TMinWarn, TBlue.
void setDefaultCalibClipping(TEMP_CALIB_T& calib, const CalibResourceNames& names);

// The fixed limits of the high-gain range, in kelvin.
void setDefaultHighCalibClipping(TEMP_CALIB_T& calib);

// One line for logs: the Planck constants, the limits and the precision.
std::string to_string(const TEMP_CALIB_T& calib);

}  // namespace morva::qvz
