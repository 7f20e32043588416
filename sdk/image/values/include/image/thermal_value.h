#pragma once
// A temperature as the SDK hands it out: a number, the unit it is expressed in and a validity state; a
// temperature difference of the same shape; their text form and the camera's status symbols.
// The C interface mirrors both records member by member, so their layout is fixed.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace morva::image {

enum class TemperatureUnit : std::int32_t { Celsius = 0, Fahrenheit = 1, Kelvin = 2 };

// The two states every layer sets itself; the others come from the camera or the radiometric conversion.
inline constexpr std::int32_t undefinedState = 0;
inline constexpr std::int32_t validState = 1;

struct ThermalValue {
    double value = 0.0;
    TemperatureUnit unit = TemperatureUnit::Celsius;
    // 0 undefined, 1 valid; higher values mark values outside the calibrated range and the like.
    std::int32_t state = 0;
    friend bool operator==(const ThermalValue&, const ThermalValue&) = default;
};

// A temperature difference: a change of unit scales it without an offset.
struct ThermalDelta {
    double value = 0.0;
    TemperatureUnit unit = TemperatureUnit::Celsius;
    std::int32_t state = 0;
    friend bool operator==(const ThermalDelta&, const ThermalDelta&) = default;
};

// A temperature in `to`; units outside the enumeration leave the value as it is. 273.15 and the factors
// 9 and 5 are applied in a fixed order, so results match the stored records to the last bit.
double convertTemperature(double value, TemperatureUnit from, TemperatureUnit to) noexcept;
// A difference in `to`: scaled by 9/5 or 5/9 between Fahrenheit and the other two, never offset.
double convertTemperatureDifference(double value, TemperatureUnit from, TemperatureUnit to) noexcept;

// Tags that write a number with one decimal and the unit's letter ("23.5C"). The stream is left in fixed
// notation with precision 1.
struct Kelvin {
    double value = 0.0;
};
struct Celsius {
    double value = 0.0;
};
struct Fahrenheit {
    double value = 0.0;
};
std::ostream& operator<<(std::ostream& out, Kelvin value);
std::ostream& operator<<(std::ostream& out, Celsius value);
std::ostream& operator<<(std::ostream& out, Fahrenheit value);

// The state's symbol (none for state 1 and for unknown states), then, unless the state is 0, the value in
// `unit` with one decimal and the unit's letter: "23.5C", ">20.0C", "U".
std::string formatValue(const ThermalValue& value, TemperatureUnit unit);
std::string formatValue(const ThermalValue& value);
std::string formatValue(const ThermalDelta& value, TemperatureUnit unit);
std::string formatValue(const ThermalDelta& value);
std::ostream& operator<<(std::ostream& out, const ThermalValue& value);
std::ostream& operator<<(std::ostream& out, const ThermalDelta& value);

// The state of a camera's one-character status: '=' 1, '>' 2, '<' 3, 'O' 4, '~' 6; anything else 0.
std::int32_t getStatusStateFromSymbol(char symbol) noexcept;

}  // namespace morva::image
