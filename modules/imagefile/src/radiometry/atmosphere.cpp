#include "atmosphere.h"

#include <algorithm>
#include <cmath>

#include <imagefile/radiometry/temperature.h>

namespace VEXO {

namespace {

constexpr double kMinTransmission = 0.4;
constexpr double kMaxHumidityTerm = 6.2365;
constexpr double kFarDistance = 1000.0;  // square root of the distance that tells a rising model apart

// Saturation term of the humidity over -30..90 degrees Celsius; held at its end values outside.
double SaturationExponent(double celsius) {
    if (celsius >= -30.0 && celsius <= 90.0) {
        const double t2 = celsius * celsius;
        return 1.5587 + 0.06939 * celsius - 0.00027816 * t2 + 0.00000068455 * (t2 * celsius);
    }
    return celsius > 90.0 ? 6.049740949999999 : -0.7918268499999997;
}

}  // namespace

double AtmosphericTransmission(const OBJECT_PAR_T& object, const TEMP_CALIB_T& calib) {
    const double celsius = CTemperature(object.atmTemp).Value(CTemperature::TEMP_UNIT_CELSIUS);
    const double water = std::exp(SaturationExponent(celsius)) * object.relHum;
    const double h = water > 0.0 ? std::min(std::sqrt(water), kMaxHumidityTerm) : 0.0;
    const float distance = object.objectDistance > 0.0f ? object.objectDistance : 0.0f;
    const double d = std::sqrt(distance);
    const double a = calib.alpha1 + calib.beta1 * h;
    const double b = calib.alpha2 + calib.beta2 * h;
    const double x = calib.X;
    const auto model = [&](double root) { return x * std::exp(-root * a) + (1.0 - x) * std::exp(-root * b); };

    const double tau = model(d);
    // NaN constants end here too.
    if (!(tau >= kMinTransmission)) {
        return kMinTransmission;
    }
    // Above 1 the model is outside its range: a model that still rises far away is not trusted at all.
    if (tau > 1.0) {
        return model(kFarDistance) > 1.0 ? kMinTransmission : 1.0;
    }
    // Transmission that grows with distance is not physical.
    const double slope = x * a * std::exp(-d * a) + (1.0 - x) * b * std::exp(-d * b);
    if (slope < 0.0 && distance > 0.0f) {
        return kMinTransmission;
    }
    return tau;
}

}  // namespace VEXO
