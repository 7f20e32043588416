#pragma once
// How an image is written: passed unchanged to the format layer's save operations.

#include <cstdint>

namespace morva::image {

enum class FileFormat : std::int32_t {
    jpeg = 0,  // the radiometric container inside a JPEG whose picture is the rendered image
    qvz = 1,   // the plain radiometric container, no picture
};

}  // namespace morva::image
