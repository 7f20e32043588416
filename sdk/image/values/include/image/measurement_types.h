#pragma once
// The plain values measurement shapes hand out: which result of a member a difference uses, and the
// physical dimensions of an area shape.

#include <cstdint>

namespace morva::image::measurements {

// `Value` is the single value of a spot or a reference.
enum class DeltaMemberValueType : std::int32_t { Min = 0, Max = 1, Avg = 2, Value = 3 };

// Computed by the image from the object distance and the optics; a kind fills only its own members (a box
// area, width and height, an ellipse area and radii, a line its length). A value-initialised record (all
// zero, not valid) means there are no dimensions.
struct AreaDimensions {
    double area = 0.0;
    double height = 0.0;
    double width = 0.0;
    double length = 0.0;
    double radiusX = 0.0;
    double radiusY = 0.0;
    bool valid = false;
    friend bool operator==(const AreaDimensions&, const AreaDimensions&) = default;
};

}  // namespace morva::image::measurements
