#pragma once
// Interpolation of list colours between a start and an end entry, shared by the list fixups and the
// conversion.

#include <algorithm>
#include <cstdint>

namespace VEXO::color_table {

// Colour at level between (fromLevel, fromColor) and (toLevel, toColor); the start's colour when both lie at
// one level. Signed, so a falling ramp does not wrap.
inline std::uint32_t ColorAt(std::uint32_t level, std::uint32_t fromLevel, std::uint32_t fromColor,
                             std::uint32_t toLevel, std::uint32_t toColor) {
    if (toLevel == fromLevel) {
        return fromColor;
    }
    const std::int64_t c = std::int64_t{fromColor} + (std::int64_t{toColor} - fromColor) *
                                                         (std::int64_t{level} - fromLevel) /
                                                         (std::int64_t{toLevel} - fromLevel);
    return static_cast<std::uint32_t>(std::max<std::int64_t>(c, 0));
}

}  // namespace VEXO::color_table
