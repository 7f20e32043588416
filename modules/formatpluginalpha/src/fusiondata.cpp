// Views over a frame's visual pixels: three bytes per pixel in JPEG's YCbCr, tagged with the facet's frame
// id.

#include <formats/fusiondata.h>

namespace morva::formats {

namespace {

template <typename Area, typename Byte>
Area visualArea(Byte* pixels, const Fusiondata& facet) {
    Area area(pixels, facet.getVisualStride(), facet.getVisualWidth(), facet.getVisualHeight(),
              filterChain::PixelType::u8c3);
    area.setColorSpace(ColorSpaceType::ycbcrJfif);
    area.setFrameId(facet.getFrameId());
    return area;
}

}  // namespace

filterChain::CPUBufferView Fusiondata::getVisualData() const {
    return visualArea<filterChain::CPUBufferView>(getVisualPixeldata(), *this);
}

filterChain::CPUBufferSpan Fusiondata::getVisualData() {
    return visualArea<filterChain::CPUBufferSpan>(getVisualPixeldata(), *this);
}

}  // namespace morva::formats
