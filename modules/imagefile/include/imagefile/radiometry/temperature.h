#pragma once
// A temperature value: always held in Kelvin, with the unit its owner reads and writes it in and a flag for a
// temperature difference (a change of unit scales a difference but does not shift it). A plain copyable
// value: no heap, no failure path.

#include <cstdint>

namespace VEXO {

class CTemperature {
public:
    // Any other value may be stored as a unit; it converts nothing (Set stores nothing, Value answers 0).
    enum TEMP_UNIT_T : std::int32_t {
        TEMP_UNIT_KELVIN = 1,
        TEMP_UNIT_CELSIUS = 2,
        TEMP_UNIT_FAHRENHEIT = 3,
        TEMP_UNIT_OWN = 4,  // only as the argument of Value: the temperature's own unit
    };

    CTemperature(TEMP_UNIT_T unit, bool isDiff) : mUnit(unit), mIsDiff(isDiff) {}
    CTemperature(const CTemperature&) = default;
    // value read in unit (absolute); 0 for a unit that converts nothing.
    CTemperature(double value, TEMP_UNIT_T unit);
    // value in Kelvin.
    explicit CTemperature(double kelvin) : mValue(kelvin) {}

    // Copies value and difference flag; the target keeps its own unit.
    CTemperature& operator=(const CTemperature& other) {
        mValue = other.mValue;
        mIsDiff = other.mIsDiff;
        return *this;
    }
    CTemperature& operator=(const double& kelvin) {
        mValue = kelvin;
        return *this;
    }
    CTemperature& operator=(const float& kelvin) {
        mValue = static_cast<double>(kelvin);
        return *this;
    }

    operator double() const { return mValue; }

    // Reads value in the own unit; with a unit that converts nothing the stored value stays.
    void Set(double value);
    void Set(double value, TEMP_UNIT_T unit) {
        mUnit = unit;
        Set(value);
    }
    // The value in unit (TEMP_UNIT_OWN: the own unit); 0 for a unit that converts nothing.
    double Value(TEMP_UNIT_T unit) const;

    TEMP_UNIT_T GetUnit() const { return mUnit; }
    void SetUnit(TEMP_UNIT_T unit) { mUnit = unit; }
    bool GetIsDiff() const { return mIsDiff; }
    void SetIsDiff(bool isDiff) { mIsDiff = isDiff; }

private:
    double mValue = 0.0;
    TEMP_UNIT_T mUnit = TEMP_UNIT_KELVIN;
    bool mIsDiff = false;
};

}  // namespace VEXO
