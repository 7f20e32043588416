#pragma once
// The filter that converts images between colour spaces, reduced for now to the pixel layout each colour
// space needs; the filter itself joins later under this name.

#include <filter_chain/enums.h>

namespace morva::filterChain {

class ConversionFilter {
public:
    // The pixel type that holds one pixel of the colour space (planar layouts: of the luma plane). A value
    // that is no colour space throws std::invalid_argument "Invalid ColorSpaceType (<value>)".
    static PixelType getPixelType(ColorSpaceType colorSpace);
};

}  // namespace morva::filterChain
