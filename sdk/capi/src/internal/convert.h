#pragma once
// Conversions between the C interface's value structures and the core's values. wrap makes the C form,
// unwrap the core form; both copy field by field.
//
// Every wrap overload ends in a defaulted Adl parameter: the callback adapters call wrap(value, Adl{}), so
// argument-dependent lookup finds overloads that other headers declare after the adapters' definition.

#include <tkv/tkv.h>
#include "internal/frame.h"

#include <image/thermal_value.h>
#include <morva/color.h>
#include <morva/geometry.h>

#include <cstdint>
#include <string>
#include <system_error>

namespace tkv::internal {

struct Adl {};

// The code and the address of its category, unchanged.
inline TKV_Error_ wrap(const std::error_code& code, Adl = {}) noexcept {
    return {static_cast<std::int32_t>(code.value()), &code.category()};
}
// A null category throws std::invalid_argument "input is null".
inline std::error_code unwrap(const TKV_Error_& error) {
    return {error.code, deref(static_cast<const std::error_category*>(error.category))};
}

inline TKV_Point_ wrap(const morva::Point& point, Adl = {}) noexcept {
    return {point.x, point.y};
}
inline morva::Point unwrap(const TKV_Point_& point) noexcept {
    return {point.x, point.y};
}

inline TKV_Rectangle_ wrap(const morva::Rectangle& rectangle, Adl = {}) noexcept {
    return {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}
inline morva::Rectangle unwrap(const TKV_Rectangle_& rectangle) noexcept {
    return {rectangle.x, rectangle.y, rectangle.width, rectangle.height};
}

inline TKV_Circle_ wrap(const morva::Circle& circle, Adl = {}) noexcept {
    return {circle.x, circle.y, circle.radius};
}
inline morva::Circle unwrap(const TKV_Circle_& circle) noexcept {
    return {circle.x, circle.y, circle.radius};
}

// The core keeps the orientation in 8 bits: wrap widens it, unwrap keeps the low 8 bits.
inline TKV_Line_ wrap(const morva::Line& line, Adl = {}) noexcept {
    return {line.position, line.vertical};
}
inline morva::Line unwrap(const TKV_Line_& line) noexcept {
    return {line.position, static_cast<std::uint8_t>(static_cast<std::uint32_t>(line.vertical) & 0xffu)};
}

inline TKV_Ycbcr_ wrap(const morva::Ycbcr& color, Adl = {}) noexcept {
    return {color.y, color.cb, color.cr};
}
inline morva::Ycbcr unwrap(const TKV_Ycbcr_& color) noexcept {
    return {color.y, color.cb, color.cr};
}

// Units and states cross as plain integers, unchecked: the C++ layer treats unknown units as it does its own.
inline TKV_ThermalValue_ wrap(const morva::image::ThermalValue& value, Adl = {}) noexcept {
    return {value.value, static_cast<std::int32_t>(value.unit), value.state};
}
inline morva::image::ThermalValue unwrap(const TKV_ThermalValue_& value) noexcept {
    return {value.value, static_cast<morva::image::TemperatureUnit>(value.unit), value.state};
}

inline TKV_ThermalDelta_ wrap(const morva::image::ThermalDelta& delta, Adl = {}) noexcept {
    return {delta.value, static_cast<std::int32_t>(delta.unit), delta.state};
}
inline morva::image::ThermalDelta unwrap(const TKV_ThermalDelta_& delta) noexcept {
    return {delta.value, static_cast<morva::image::TemperatureUnit>(delta.unit), delta.state};
}

// A copy of text, or of fallback when text is null.
inline std::string toStringOrDefault(const char* text, const std::string& fallback) {
    return text ? std::string(text) : fallback;
}

}  // namespace tkv::internal
