#pragma once
// The atmospheric transmission model: distance, humidity and air temperature of the object record with the
// five model constants of the calibration record. Always in 0.4..1.

#include <imagefile/records/basic_image_data.h>

namespace VEXO {

// A negative or NaN distance counts as no path, a negative or NaN humidity as dry air.
double AtmosphericTransmission(const OBJECT_PAR_T& object, const TEMP_CALIB_T& calib);

}  // namespace VEXO
