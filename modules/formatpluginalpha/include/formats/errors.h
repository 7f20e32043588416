#pragma once
// The format layer's own failures: the "VEXO format" category.

#include <system_error>

namespace morva::formats {

enum class errc {
    noFrames = 1,            // the source reports zero frames
    invalidFileFormat = 2,   // not an image container
    invalidPixelFormat = 3,  // pixels offered in a pixel type the image cannot take
    invalidPixelData = 4,    // infrared pixels that do not decode
};

const std::error_category& error_category() noexcept;
std::error_code make_error_code(errc code) noexcept;
std::error_condition make_error_condition(errc code) noexcept;

}  // namespace morva::formats

template <>
struct std::is_error_code_enum<morva::formats::errc> : std::true_type {};
