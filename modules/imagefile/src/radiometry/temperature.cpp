#include <imagefile/radiometry/temperature.h>

namespace VEXO {

namespace {

constexpr double kCelsiusZero = 273.15;

// The conversions of one unit, absolute and difference; false for a unit that converts nothing.
bool ToKelvin(CTemperature::TEMP_UNIT_T unit, bool isDiff, double t, double& kelvin) {
    switch (unit) {
        case CTemperature::TEMP_UNIT_KELVIN:
            kelvin = t;
            return true;
        case CTemperature::TEMP_UNIT_CELSIUS:
            kelvin = isDiff ? t : t + kCelsiusZero;
            return true;
        case CTemperature::TEMP_UNIT_FAHRENHEIT:
            kelvin = isDiff ? t * 5.0 / 9.0 : (t - 32.0) * 5.0 / 9.0 + kCelsiusZero;
            return true;
        default:
            return false;
    }
}

double FromKelvin(CTemperature::TEMP_UNIT_T unit, bool isDiff, double k) {
    switch (unit) {
        case CTemperature::TEMP_UNIT_KELVIN:
            return k;
        case CTemperature::TEMP_UNIT_CELSIUS:
            return isDiff ? k : k - kCelsiusZero;
        case CTemperature::TEMP_UNIT_FAHRENHEIT:
            return isDiff ? k * 9.0 / 5.0 : (k - kCelsiusZero) * 9.0 / 5.0 + 32.0;
        default:
            return 0.0;
    }
}

}  // namespace

CTemperature::CTemperature(double value, TEMP_UNIT_T unit) : mUnit(unit) {
    ToKelvin(unit, false, value, mValue);
}

void CTemperature::Set(double value) {
    ToKelvin(mUnit, mIsDiff, value, mValue);
}

double CTemperature::Value(TEMP_UNIT_T unit) const {
    return FromKelvin(unit == TEMP_UNIT_OWN ? mUnit : unit, mIsDiff, mValue);
}

}  // namespace VEXO
