#pragma once
// Filter-chain values translated into the image-processing engine's. Each is a table look-up; a value
// without a counterpart throws std::invalid_argument rather than falling back to some default.

#include <filter_chain/enums.h>
#include <filter_chain/qel_types.h>

namespace morva::filterChain {

// superFast and highQuality cross over in number. Others: "Unknown FilterProfile".
qel::FilterProfile getQelFilterProfile(FilterProfile profile);
// The element type an engine matrix wraps a buffer of this pixel type with; the channel count is not part
// of it. Others, undefined included: "Unsupported pixel type".
qel::ElementType getQelPixelType(PixelType pixelType);
// Number for number. Others: "Unsupported backprojection mode".
qel::SuperResolutionFilter::BackProjectionMode getQelBackProjectionMode(BackProjectionMode mode);
// Number for number. Others: "Invalid transformation type".
qel::MultiModalRegistrationFilter::ProjectiveDeformation getQelTransformationType(
    ProjectiveTransformationType type);

}  // namespace morva::filterChain
