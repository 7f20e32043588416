#include <image/thermal_value.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string_view>

namespace morva::image {

// The C record {double value; int32 unit; int32 state} is converted member-wise, so keep the same shape.
static_assert(sizeof(TemperatureUnit) == 4);
static_assert(offsetof(ThermalValue, value) == 0);
static_assert(offsetof(ThermalValue, unit) == 8);
static_assert(offsetof(ThermalValue, state) == 12);
static_assert(sizeof(ThermalValue) == 16);
static_assert(offsetof(ThermalDelta, unit) == 8 && offsetof(ThermalDelta, state) == 12);
static_assert(sizeof(ThermalDelta) == 16);

namespace {

constexpr double zeroCelsiusInKelvin = 273.15;

// Indexed by the state; state 1 (valid) is written without its symbol.
constexpr std::string_view stateSymbols = "U=><O*~d";

std::ostream& writeFixed(std::ostream& out, double value, std::string_view letter) {
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(1);
    return out << value << letter;
}

std::ostream& writeInUnit(std::ostream& out, double value, TemperatureUnit unit) {
    switch (unit) {
        case TemperatureUnit::Celsius:
            return out << Celsius{value};
        case TemperatureUnit::Fahrenheit:
            return out << Fahrenheit{value};
        case TemperatureUnit::Kelvin:
            return out << Kelvin{value};
    }
    return writeFixed(out, value, {});
}

// Steps shared by values and differences: the symbol, then (unless undefined) the converted number.
template <typename Convert>
std::string format(double value, TemperatureUnit from, std::int32_t state, TemperatureUnit to,
                   Convert convert) {
    std::ostringstream out;
    const bool hasSymbol = state >= 0 && static_cast<std::size_t>(state) < stateSymbols.size();
    if (hasSymbol && state != validState) {
        out << stateSymbols[static_cast<std::size_t>(state)];
        if (state == undefinedState) {
            return out.str();
        }
    }
    writeInUnit(out, convert(value, from, to), to);
    return out.str();
}

}  // namespace

double convertTemperature(double value, TemperatureUnit from, TemperatureUnit to) noexcept {
    switch (to) {
        case TemperatureUnit::Fahrenheit:
            if (from == TemperatureUnit::Celsius) {
                return value * 9 / 5 + 32;
            }
            if (from == TemperatureUnit::Kelvin) {
                return (value - zeroCelsiusInKelvin) * 9 / 5 + 32;
            }
            return value;
        case TemperatureUnit::Kelvin:
            if (from == TemperatureUnit::Celsius) {
                return value + zeroCelsiusInKelvin;
            }
            if (from == TemperatureUnit::Fahrenheit) {
                return (value - 32) * 5 / 9 + zeroCelsiusInKelvin;
            }
            return value;
        case TemperatureUnit::Celsius:
            if (from == TemperatureUnit::Fahrenheit) {
                return (value - 32) * 5 / 9;
            }
            if (from == TemperatureUnit::Kelvin) {
                return value - zeroCelsiusInKelvin;
            }
            return value;
    }
    return value;
}

double convertTemperatureDifference(double value, TemperatureUnit from, TemperatureUnit to) noexcept {
    switch (to) {
        case TemperatureUnit::Fahrenheit:
            if (from == TemperatureUnit::Celsius || from == TemperatureUnit::Kelvin) {
                return value * 9 / 5;
            }
            return value;
        case TemperatureUnit::Kelvin:
        case TemperatureUnit::Celsius:
            if (from == TemperatureUnit::Fahrenheit) {
                return value * 5 / 9;
            }
            return value;
    }
    return value;
}

std::ostream& operator<<(std::ostream& out, Kelvin value) {
    return writeFixed(out, value.value, "K");
}
std::ostream& operator<<(std::ostream& out, Celsius value) {
    return writeFixed(out, value.value, "C");
}
std::ostream& operator<<(std::ostream& out, Fahrenheit value) {
    return writeFixed(out, value.value, "F");
}

std::string formatValue(const ThermalValue& value, TemperatureUnit unit) {
    return format(value.value, value.unit, value.state, unit, convertTemperature);
}
std::string formatValue(const ThermalValue& value) {
    return formatValue(value, value.unit);
}
std::string formatValue(const ThermalDelta& value, TemperatureUnit unit) {
    return format(value.value, value.unit, value.state, unit, convertTemperatureDifference);
}
std::string formatValue(const ThermalDelta& value) {
    return formatValue(value, value.unit);
}
std::ostream& operator<<(std::ostream& out, const ThermalValue& value) {
    return out << formatValue(value);
}
std::ostream& operator<<(std::ostream& out, const ThermalDelta& value) {
    return out << formatValue(value);
}

std::int32_t getStatusStateFromSymbol(char symbol) noexcept {
    switch (symbol) {
        case '=':
            return 1;
        case '>':
            return 2;
        case '<':
            return 3;
        case 'O':
            return 4;
        case '~':
            return 6;
        default:
            return 0;
    }
}

}  // namespace morva::image
